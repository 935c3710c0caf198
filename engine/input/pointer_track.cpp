/*
 * Reads pointer tracks from YAML and replays them into an InputState. Loading runs from loadFile()
 * through parse() to detail::parsePointerTrack(), which checks the entries in order and stops at
 * the first error, reporting its place in the text. A parsed track therefore reaches the player
 * with times that do not go back and with downs and ups that alternate. Points stay normalised
 * until playback, when they are scaled by the screen size of that moment.
 */
#include "engine/input/pointer_track.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/input/detail/pointer_track_yaml.h"
#include "engine/io/detail/yaml_load.h"
#include "engine/io/text_file.h"

namespace rf {

namespace detail {
namespace {

// Borrows the file name and the error slot, so it must not outlive the parse call that made it.
// The error slot may be null.
struct Ctx {
  std::string_view file;
  FileError* error;

  // The result is always false, so a check can report and fail in one return statement.
  bool fail(const YAML::Node& at, std::string field, std::string message) const {
    if (error) {
      error->file = std::string(file);
      // Mark() throws on an undefined node, so such a node gets the null mark instead.
      const YAML::Mark m = at.IsDefined() ? at.Mark() : YAML::Mark::null_mark();
      error->line = m.line >= 0 ? m.line + 1 : 0;
      error->column = m.column >= 0 ? m.column + 1 : 0;
      error->field = std::move(field);
      error->message = std::move(message);
    }
    return false;
  }
};

// When y is bad, x has already been written, so out must not be used after a false result.
bool readPoint(const Ctx& ctx, const YAML::Node& node, const std::string& field, glm::vec2& out) {
  if (!node.IsSequence() || node.size() != 2) return ctx.fail(node, field, "expected a point [x, y]");
  for (size_t i = 0; i < 2; ++i) {
    double v = 0.0;
    // YAML can spell NaN and infinity; NaN would pass the range test below, since both comparisons
    // are false for it.
    if (!node[i].IsScalar() || !YAML::convert<double>::decode(node[i], v) || !std::isfinite(v))
      return ctx.fail(node[i], field, "expected a number");
    if (v < 0.0 || v > 1.0)
      return ctx.fail(node[i], field,
                      fmt::format("{} is outside the screen; points are normalised to [0, 1]", v));
    out[static_cast<int>(i)] = static_cast<float>(v);
  }
  return true;
}

const char* actionKey(PointerTrackEvent::Kind k) {
  return k == PointerTrackEvent::Kind::Down ? "down" : k == PointerTrackEvent::Kind::Move ? "move" : "up";
}

// The step from the previous point to this event's point is one a finger can make.
bool humanSpeed(const Ctx& ctx, const YAML::Node& entry, const std::string& at, glm::vec2 from,
                double fromT, const PointerTrackEvent& ev) {
  // x is a share of the width and y of the height; scaling dx by the aspect measures both in
  // screen heights.
  const double dx = (static_cast<double>(ev.point.x) - from.x) * kReferenceAspect;
  const double dy = static_cast<double>(ev.point.y) - from.y;
  const double dist = std::sqrt(dx * dx + dy * dy);
  const double dt = ev.t - fromT;
  // The small allowance absorbs rounding. With dt = 0 it is all that is left, so two points at the
  // same time must practically coincide.
  if (dist <= kMaxPointerSpeed * dt + 1e-6) return true;
  const char* key = actionKey(ev.kind);
  // The message also names the shortest time that would do, dist / kMaxPointerSpeed. A dt of 0
  // prints an infinite speed instead of dividing by zero.
  return ctx.fail(entry[key], at + "." + key,
                  fmt::format("the pointer moves {:.3f} screen heights in {:.3f} s ({:.0f} per second); a "
                              "finger manages at most {:.0f} per second, so spread the move over {:.3f} s "
                              "or more",
                              dist, dt, dt > 0 ? dist / dt : HUGE_VAL, kMaxPointerSpeed,
                              dist / kMaxPointerSpeed));
}

}  // namespace

std::optional<PointerTrack> parsePointerTrack(const YAML::Node& list, std::string_view fileName,
                                              std::string_view fieldPrefix, FileError* error) {
  Ctx ctx{fileName, error};
  const std::string prefix(fieldPrefix);
  if (!list.IsSequence()) {
    ctx.fail(list, prefix, "expected a list of { t, down | move | up } entries");
    return std::nullopt;
  }

  std::vector<PointerTrackEvent> events;
  events.reserve(list.size());
  // These variables carry the track's state from one entry to the next; each entry is checked
  // against them before it updates them.
  double lastT = 0.0;
  bool isDown = false;
  bool havePoint = false;
  glm::vec2 lastPoint{0.0f};
  double lastPointT = 0.0;

  for (size_t i = 0; i < list.size(); ++i) {
    const YAML::Node entry = list[i];
    // Names the entry in messages: the third one under "solution" is solution[2], and its fields
    // add ".t" or ".down".
    const std::string at = fmt::format("{}[{}]", prefix, i);
    if (!entry.IsMap()) {
      ctx.fail(entry, at, "expected a map like { t: 0.5, down: [0.5, 0.5] }");
      return std::nullopt;
    }

    PointerTrackEvent ev;
    ev.line = entry.Mark().line + 1;
    bool haveT = false;
    // Counted because a second action in the same entry would overwrite the first one's kind and
    // point.
    int actions = 0;

    // Fields may come in any order, so checks that need both the time and the action wait until
    // after this loop.
    for (const auto& kv : entry) {
      std::string key;
      if (!kv.first.IsScalar() || !YAML::convert<std::string>::decode(kv.first, key)) {
        ctx.fail(kv.first, at, "expected a field name");
        return std::nullopt;
      }
      const std::string field = at + "." + key;
      const YAML::Node& value = kv.second;

      if (key == "t") {
        double t = 0.0;
        if (!value.IsScalar() || !YAML::convert<double>::decode(value, t) || !std::isfinite(t)) {
          ctx.fail(value, field, "expected a time in seconds");
          return std::nullopt;
        }
        if (t < 0.0) {
          ctx.fail(value, field, "time must not be negative");
          return std::nullopt;
        }
        ev.t = t;
        haveT = true;
      } else if (key == "down" || key == "move") {
        ev.kind = key == "down" ? PointerTrackEvent::Kind::Down : PointerTrackEvent::Kind::Move;
        if (!readPoint(ctx, value, field, ev.point)) return std::nullopt;
        ev.hasPoint = true;
        ++actions;
      } else if (key == "up") {
        ev.kind = PointerTrackEvent::Kind::Up;
        bool flag = false;
        // "up" takes either true or a point. Whatever does not decode as a boolean goes to
        // readPoint(), which reports it if it is no point either.
        if (value.IsScalar() && YAML::convert<bool>::decode(value, flag)) {
          if (!flag) {
            ctx.fail(value, field, "expected true or a point [x, y]");
            return std::nullopt;
          }
          ev.hasPoint = false;
        } else {
          if (!readPoint(ctx, value, field, ev.point)) return std::nullopt;
          ev.hasPoint = true;
        }
        ++actions;
      } else {
        ctx.fail(kv.first, field, "unknown field (expected t, down, move or up)");
        return std::nullopt;
      }
    }

    if (!haveT) {
      ctx.fail(entry, at + ".t", "missing time");
      return std::nullopt;
    }
    if (actions != 1) {
      ctx.fail(entry, at,
               actions == 0 ? "needs one of down, move or up" : "has more than one of down, move and up");
      return std::nullopt;
    }
    // Equal times are accepted, and such events keep their order in the list.
    if (ev.t < lastT) {
      ctx.fail(entry[std::string("t")], at + ".t",
               fmt::format("time {} is before the previous entry's {}", ev.t, lastT));
      return std::nullopt;
    }
    if (ev.kind == PointerTrackEvent::Kind::Down && isDown) {
      ctx.fail(entry[std::string("down")], at + ".down", "pointer is already down");
      return std::nullopt;
    }
    if (ev.kind == PointerTrackEvent::Kind::Up && !isDown) {
      ctx.fail(entry[std::string("up")], at + ".up", "pointer is not down");
      return std::nullopt;
    }
    // The speed limit also covers the way from an up to the next down. With a down at 1.0, a bare
    // up at 3.0 and a down elsewhere at 3.5, that jump has 0.5 s, not 2.5 s. The first point has
    // nothing to be compared with.
    if (ev.hasPoint) {
      if (havePoint && !humanSpeed(ctx, entry, at, lastPoint, lastPointT, ev)) return std::nullopt;
      havePoint = true;
      lastPoint = ev.point;
      lastPointT = ev.t;
    } else if (havePoint) {
      lastPointT = ev.t;  // lifted where it was: the finger stayed there until now
    }
    if (ev.kind == PointerTrackEvent::Kind::Down) isDown = true;
    if (ev.kind == PointerTrackEvent::Kind::Up) isDown = false;
    lastT = ev.t;
    events.push_back(ev);
  }
  // The list may end with the pointer still down; playback then leaves the button held.
  return PointerTrack(std::move(events));
}

}  // namespace detail

std::optional<PointerTrack> PointerTrack::parse(std::string_view yamlText, std::string_view fileName,
                                                FileError* error) {
  YAML::Node root;
  std::vector<FileError> errors;
  if (!detail::loadYaml(std::string(yamlText), std::string(fileName), root, errors)) {
    // Relies on loadYaml() adding at least one error whenever it fails.
    if (error) *error = errors.front();
    return std::nullopt;
  }

  // Turns yaml-cpp exceptions into a FileError. parsePointerTrack() has no handler of its own, so
  // code calling it directly has to expect them.
  try {
    if (root.IsMap()) {
      // Other keys in the map are not looked at, so a larger file can be loaded just for its
      // solution.
      const YAML::Node solution = root["solution"];
      if (!solution.IsDefined()) {
        if (error) {
          *error = FileError{std::string(fileName), root.Mark().line + 1, root.Mark().column + 1, "solution",
                             "expected a track list, or a map with a solution: list"};
        }
        return std::nullopt;
      }
      return detail::parsePointerTrack(solution, fileName, "solution", error);
    }
    if (root.IsNull()) return PointerTrack();  // an empty file is an empty track
    return detail::parsePointerTrack(root, fileName, "track", error);
  } catch (const YAML::Exception& e) {
    if (error) {
      *error = FileError{std::string(fileName), e.mark.line + 1, e.mark.column + 1, "", e.msg};
    }
    return std::nullopt;
  }
}

std::optional<PointerTrack> PointerTrack::loadFile(const std::string& path, FileError* error) {
  // An --input of /dev/zero, a FIFO or a folder is refused here rather than read forever.
  std::string text, why;
  if (!readDataFile(path, text, why, kMaxTrackFileBytes)) {
    // Line and column 0 mean that the error has no position in the text.
    if (error) *error = FileError{path, 0, 0, "", why};
    return std::nullopt;
  }
  return parse(text, path, error);
}

// Only rewinds the event index. The caller owns the clock and must restart it from 0 as well.
void PointerTrackPlayer::start(PointerTrack track) {
  track_ = std::move(track);
  next_ = 0;
  active_ = true;
}

// Does not touch any InputState, so a button the track was holding stays held.
void PointerTrackPlayer::stop() {
  active_ = false;
  next_ = 0;
}

// time counts from the start of the track, not from the last call. Events already applied are not
// undone if it goes back, because next_ only moves forward here.
void PointerTrackPlayer::advanceTo(double time, InputState& state) {
  if (!active_) return;
  const glm::vec2 screen(static_cast<float>(state.screenWidth()), static_cast<float>(state.screenHeight()));
  const auto& events = track_.events();
  // Applies everything that is due, so a slow frame skips nothing: events at 0.10 and 0.12 both
  // land in a call with 0.15. kDueEpsilon lets rounding in the summed time fall slightly short.
  while (next_ < events.size() && events[next_].t <= time + kDueEpsilon) {
    const PointerTrackEvent& ev = events[next_++];
    const glm::vec2 px = ev.point * screen;
    switch (ev.kind) {
      case PointerTrackEvent::Kind::Down:
        state.pressButton(0, px);
        break;
      case PointerTrackEvent::Kind::Move:
        state.movePointer(px);
        break;
      case PointerTrackEvent::Kind::Up:
        // A bare up has no point of its own, so the pointer is released where it is.
        state.releaseButton(0, ev.hasPoint ? px : state.pointerPosition());
        break;
    }
  }
  // A held finger glides from the point it last reached to the next one, as a real
  // finger does, instead of jumping there when that point's time comes.
  if (next_ == 0 || next_ >= events.size() || !state.buttonHeld(0)) return;
  const PointerTrackEvent& from = events[next_ - 1];
  const PointerTrackEvent& to = events[next_];
  // No glide after a lift, towards a bare up, which has no target, or towards a new press.
  if (from.kind == PointerTrackEvent::Kind::Up || !to.hasPoint || to.kind == PointerTrackEvent::Kind::Down) return;
  const double span = to.t - from.t;
  // Guards the division below against events that share a time.
  if (span <= 0.0) return;
  // From x = 0.2 at 1.0 s to x = 0.6 at 2.0 s, time 1.25 gives k = 0.25 and x = 0.3, or 162 px on
  // a 540 px screen. The clamp matters when kDueEpsilon applied the earlier event slightly ahead
  // of its time, which would make k negative.
  const float k = static_cast<float>(std::clamp((time - from.t) / span, 0.0, 1.0));
  state.movePointer((from.point + (to.point - from.point) * k) * screen);
}

}  // namespace rf
