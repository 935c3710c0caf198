#pragma once
// Feeds the engine's input: live SDL events in the window, or a scripted pointer track
// (an --input file or a level's stored solution) replayed on the engine clock.
#include <string>

namespace rf {

class Engine;

class TrackDriver {
 public:
  TrackDriver(Engine& engine, void* sdlWindow, bool live);
  // False with a file:line message when the track does not parse.
  bool playFile(const std::string& path, std::string& error);
  bool playText(const std::string& yaml, const std::string& sourceName);

 private:
  Engine& engine_;
};

}  // namespace rf
