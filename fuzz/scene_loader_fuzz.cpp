// libFuzzer target: any bytes, read as the game reads a scene file (parsed, resolved
// against the registered types and prefabs, built into a scratch scene and dropped),
// and as a pointer track and an animator. The only acceptable outcomes are a built
// scene or a list of errors: no crash, no sanitizer report, no runaway memory or time.
//
// Seed it with the shipped files (README: "Fuzzing").

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/anim_assets.h"
#include "engine/app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/pointer_track.h"
#include "engine/io/paths.h"
#include "engine/io/scene_file.h"
#include "game/register_types.h"

namespace {

rf::Engine& setUp() {
  static rf::Engine* engine = [] {
    rf::log::setLevel("off");
    rf::registerEngineTypes();
    game::registerTypes();
    rf::setAssetRoot(RAGFLING_SOURCE_DIR "/assets");  // prefabs and clips the input names
    return new rf::Engine;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rf::Engine& engine = setUp();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::vector<rf::FileError> errors;
    rf::Scene scratch("fuzz", -3);
    engine.holdLifecycle();
    rf::buildSceneText(text, "fuzz.yaml", scratch, errors);
    engine.releaseLifecycle({});
  }
  rf::FileError error;
  rf::PointerTrack::parse(text, "fuzz.yaml", &error);
  std::vector<rf::FileError> errors;
  rf::parseAnimatorController(text, "fuzz.yaml", errors);
  return 0;
}
