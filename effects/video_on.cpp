/*
 * Activates an object once and stores a flag, which is set even when video is unset.
 */
#include "effects/video_on.h"

#include "engine/io/prefs.h"

void videoOn::start() {
  if (rf::Prefs::getInt(kKey, 0) != 0) return;
  if (video) video->setActive(true);
  rf::Prefs::setInt(kKey, 1);
}
