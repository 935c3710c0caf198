#pragma once
// A scripted pointer track: the `solution:` list of a scene, or an --input file.
//
//   - { t: 0.5, down: [0.50, 0.45] }   # normalised screen point, origin bottom-left
//   - { t: 0.8, move: [0.85, 0.60] }
//   - { t: 1.1, up: true }             # or up: [x, y] to lift somewhere else
//
// t is seconds since the track started, never decreasing. Points are in [0, 1]. While
// pressed, the pointer glides in a straight line from one point to the next, reaching
// each at its t: to hold still, repeat the point.
// A down while already down, or an up while not down, is an error, and so is a pointer
// faster than a finger: more than kMaxPointerSpeed screen heights per second between
// any two consecutive points (x is measured in heights of the 540 x 960 portrait screen
// the levels are made for, so a sideways sweep counts as far as it looks).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_state.h"
#include "engine/io/file_error.h"

namespace rf {

struct PointerTrackEvent {
  enum class Kind : uint8_t { Down, Move, Up };
  double t = 0.0;
  Kind kind = Kind::Move;
  glm::vec2 point{0.0f};  // normalised; for Up only when hasPoint
  bool hasPoint = true;
  int line = 0;  // source line, for messages
};

// Fastest a finger moves on the screen, in screen heights per second.
inline constexpr double kMaxPointerSpeed = 8.0;
// Width over height of the reference portrait screen the speed is measured on.
inline constexpr double kReferenceAspect = 540.0 / 960.0;

// A track file larger than this is not a track a person recorded.
inline constexpr std::size_t kMaxTrackFileBytes = 1u << 20;

class PointerTrack {
 public:
  PointerTrack() = default;
  explicit PointerTrack(std::vector<PointerTrackEvent> events) : events_(std::move(events)) {}

  // Parses YAML text: a top-level list, or a map holding a `solution:` list (a scene
  // file). fileName is only used in messages. On failure returns nullopt and fills *error.
  static std::optional<PointerTrack> parse(std::string_view yamlText, std::string_view fileName,
                                           FileError* error);
  // Regular files of at most kMaxTrackFileBytes only.
  static std::optional<PointerTrack> loadFile(const std::string& path, FileError* error);

  const std::vector<PointerTrackEvent>& events() const { return events_; }
  bool empty() const { return events_.empty(); }
  double duration() const { return events_.empty() ? 0.0 : events_.back().t; }

 private:
  std::vector<PointerTrackEvent> events_;
};

// Plays a track into an InputState: each call applies, in order, every event not yet
// applied whose t is at or before the given track time (within kDueEpsilon, since a
// clock summed from frame steps falls short of whole times: 30 steps of 1/60 s are
// 0.49999999999999994 s, and an event at 0.5 s belongs to frame 30), then places a held
// pointer on the way to the next point.
class PointerTrackPlayer {
 public:
  void start(PointerTrack track);
  void stop();
  bool active() const { return active_; }
  bool finished() const { return active_ && next_ >= track_.events().size(); }
  const PointerTrack& track() const { return track_; }

  static constexpr double kDueEpsilon = 1e-6;
  // time: seconds since the track started. Points are scaled by the state's screen size.
  void advanceTo(double time, InputState& state);

 private:
  PointerTrack track_;
  size_t next_ = 0;
  bool active_ = false;
};

}  // namespace rf
