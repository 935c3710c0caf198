/*
 * Moves an enabled arrow forward by speed times frame time, and registers the oven switch's
 * references for reflection.
 */
#include "hazards/props_woken.h"

#include "engine/core/time.h"
#include "ragdoll/break_ragdoll_makeredd_zo.h"

void ovenscript::reflect(rf::TypeBuilder<ovenscript>& t) {
  t.field("script", &ovenscript::script)
      .field("light", &ovenscript::light)
      .field("ovenSound", &ovenscript::ovenSound);
}

void moveforward::update() { transform().translate(rf::vec3(0, 0, speed * rf::Time::deltaTime())); }
