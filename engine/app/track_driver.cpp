/*
 * Chooses where the input system gets its pointer from. Both play calls parse the whole track
 * first and hand it over only on success, so a bad track never reaches the input system.
 */
#include "engine/app/track_driver.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/input/pointer_track.h"

namespace rf {

TrackDriver::TrackDriver(Engine& engine, void* /*sdlWindow*/, bool live) : engine_(engine) {
  engine_.system<InputSystem>().setLive(live);
}

bool TrackDriver::playFile(const std::string& path, std::string& error) {
  FileError e;
  auto track = PointerTrack::loadFile(path, &e);
  if (!track) {
    error = e.str();
    return false;
  }
  engine_.system<InputSystem>().playTrack(std::move(*track));
  return true;
}

// Has no error output, so a parse failure goes to the log.
bool TrackDriver::playText(const std::string& yaml, const std::string& sourceName) {
  FileError e;
  auto track = PointerTrack::parse(yaml, sourceName, &e);
  if (!track) {
    log::error("{}", e.str());
    return false;
  }
  engine_.system<InputSystem>().playTrack(std::move(*track));
  return true;
}

}  // namespace rf
