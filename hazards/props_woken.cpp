#include "hazards/props_woken.h"

// `script` joins the scene fields once the tint volume's code is in the build.
void ovenscript::reflect(rf::TypeBuilder<ovenscript>& t) {
  t.field("light", &ovenscript::light).field("ovenSound", &ovenscript::ovenSound);
}
