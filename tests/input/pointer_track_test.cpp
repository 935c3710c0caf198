/*
 * Turns pointer tracks written as YAML into timed down, move and up events, then replays them into
 * an InputState and checks what each frame shows. Parsing yields either a track or a FileError
 * that gives file, line and field; a player takes the track from there. Points are fractions of
 * the screen, and the size set with setScreenSize scales them to pixels. Playback tests call
 * beginFrame and then advanceTo for a frame, since button edges last one frame and beginFrame
 * clears them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/input/pointer_track.h"

namespace rf {
namespace {

struct BadTrack {
  const char* name;
  const char* yaml;
  int line;
  const char* field;  // expected FileError::field
};

class PointerTrackErrors : public ::testing::TestWithParam<BadTrack> {};

TEST_P(PointerTrackErrors, NameFileLineAndField) {
  const BadTrack& c = GetParam();
  FileError err;
  auto track = PointerTrack::parse(c.yaml, "input.yaml", &err);
  ASSERT_FALSE(track.has_value());
  EXPECT_EQ(err.file, "input.yaml");
  EXPECT_EQ(err.line, c.line) << err.str();
  EXPECT_EQ(err.field, c.field) << err.str();
  EXPECT_FALSE(err.message.empty());
  const std::string text = err.str();
  EXPECT_NE(text.find("input.yaml:" + std::to_string(c.line) + ":"), std::string::npos) << text;
  // A syntax error belongs to no field. Searching for an empty string succeeds in any text, so the
  // check is left out then.
  if (*c.field) EXPECT_NE(text.find(c.field), std::string::npos) << text;
}

const BadTrack kBadTracks[] = {
    {"ShortPoint", "- { t: 0.5, down: [0.5] }\n", 1, "track[0].down"},
    {"TimeNotNumber", "- { t: 0.5, down: [0.5, 0.5] }\n- { t: soon, up: true }\n", 2, "track[1].t"},
    {"NegativeTime", "- { t: -1, down: [0.5, 0.5] }\n", 1, "track[0].t"},
    {"TimeGoesBack", "- { t: 0.5, down: [0.5, 0.5] }\n- { t: 0.4, move: [0.6, 0.5] }\n", 2, "track[1].t"},
    {"MissingTime", "- { t: 0.1, down: [0.5, 0.5] }\n- { move: [0.6, 0.5] }\n", 2, "track[1].t"},
    {"UnknownField", "- { t: 0.1, drag: [0.1, 0.2] }\n", 1, "track[0].drag"},
    {"OffScreen", "- { t: 0.1, down: [0.5, 1.5] }\n", 1, "track[0].down"},
    {"CoordinateNotNumber", "- { t: 0.1, down: [left, 0.5] }\n", 1, "track[0].down"},
    {"NoAction", "- { t: 0.1 }\n", 1, "track[0]"},
    {"TwoActions", "- { t: 0.1, down: [0.5, 0.5], up: true }\n", 1, "track[0]"},
    {"UpFalse", "- { t: 0.1, down: [0.5, 0.5] }\n- { t: 0.2, up: false }\n", 2, "track[1].up"},
    {"UpWhileUp", "- { t: 0.1, move: [0.5, 0.5] }\n- { t: 0.2, up: true }\n", 2, "track[1].up"},
    {"DownWhileDown", "- { t: 0.1, down: [0.5, 0.5] }\n- { t: 0.2, down: [0.5, 0.5] }\n", 2, "track[1].down"},
    {"EntryNotMap", "- { t: 0.1, down: [0.5, 0.5] }\n- 0.2\n", 2, "track[1]"},
    {"NotAList", "t: 0.1\n", 1, "solution"},
    {"SceneSolution",
     "scene: level001\nobjects: []\nsolution:\n  - { t: 0.5, down: [0.5, 0.45] }\n"
     "  - { t: 0.8, move: [0.85] }\n",
     5, "solution[1].move"},
    {"SyntaxError", "- { t: 0.5, down: [0.5, 0.5 }\n", 1, ""},
    // Faster than a finger: 0.35 of the screen height in 20 ms is 17.5 heights a second.
    {"TooFast", "- { t: 0.5, down: [0.5, 0.4] }\n- { t: 1.6, move: [0.5, 0.75] }\n- { t: 1.62, move: [0.5, 0.4] }\n",
     3, "track[2].move"},
    {"JumpInNoTime", "- { t: 0.5, down: [0.5, 0.4] }\n- { t: 0.5, up: [0.6, 0.4] }\n", 2, "track[1].up"},
    {"TeleportAfterLift",
     "- { t: 0.5, down: [0.5, 0.1] }\n- { t: 0.6, up: true }\n- { t: 0.65, down: [0.5, 0.9] }\n", 3,
     "track[2].down"},
};

// The name becomes part of the test's name, so it has to be unique within the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, PointerTrackErrors, ::testing::ValuesIn(kBadTracks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerTrack, ParsesSceneSolutionAndComments) {
  FileError err;
  // Coordinates of exactly 0 and 1 are on the screen. The last sweep runs from corner to corner,
  // about 1.15 heights in 0.2 s, which is 5.7 a second and within the limit of 8.
  auto track = PointerTrack::parse(
      "scene: level001\n"
      "solution:                       # the winning track\n"
      "  - { t: 0.5, down: [0.50, 0.45] }   # normalised\n"
      "  - { t: 0.8, move: [0.85, 0.60] }\n"
      "  - { t: 1.1, up: true }\n"
      "  - { t: 1.5, down: [0, 1] }\n"
      "  - { t: 1.7, up: [1, 0] }\n",
      "level001.yaml", &err);
  ASSERT_TRUE(track.has_value()) << err.str();
  // Stops the test on a wrong count, because the checks below index up to e[4].
  ASSERT_EQ(track->events().size(), 5u);
  const auto& e = track->events();
  EXPECT_EQ(e[0].kind, PointerTrackEvent::Kind::Down);
  EXPECT_FLOAT_EQ(e[0].point.y, 0.45f);
  EXPECT_EQ(e[1].kind, PointerTrackEvent::Kind::Move);
  EXPECT_EQ(e[2].kind, PointerTrackEvent::Kind::Up);
  // An up written as true carries no point, while one written with coordinates does; both forms
  // are valid.
  EXPECT_FALSE(e[2].hasPoint);
  EXPECT_TRUE(e[4].hasPoint);
  EXPECT_EQ(e[3].line, 6);
  // The duration is the time of the last event, counted from 0 and not from the first press at
  // 0.5.
  EXPECT_DOUBLE_EQ(track->duration(), 1.7);
}

TEST(PointerTrack, LoadFileNamesPathAndMissingFile) {
  const std::string path = ::testing::TempDir() + "rf_track_test.yaml";
  {
    // The scope closes the stream, so the text is in the file before loadFile reads it.
    std::ofstream out(path);
    out << "- { t: 0.5, down: [0.5, 0.5] }\n- { t: 0.6, move: [2, 0.5] }\n";
  }
  FileError err;
  EXPECT_FALSE(PointerTrack::loadFile(path, &err).has_value());
  EXPECT_EQ(err.file, path);
  EXPECT_EQ(err.line, 2);
  EXPECT_EQ(err.field, "track[1].move");
  std::remove(path.c_str());

  EXPECT_FALSE(PointerTrack::loadFile(path, &err).has_value());
  EXPECT_EQ(err.file, path);
}

// Speeds are measured in screen heights on the portrait reference screen: a full-width
// sweep is 0.5625 heights, so 75 ms for it is a finger's pace; a full-height one is not.
TEST(PointerTrack, HumanSpeedIsMeasuredInScreenHeights) {
  FileError err;
  // 0.5625 / 0.075 is 7.5 heights a second, just under the limit.
  EXPECT_TRUE(PointerTrack::parse("- { t: 0, down: [0, 0.5] }\n- { t: 0.075, move: [1, 0.5] }\n", "t.yaml", &err))
      << err.str();
  // The limit itself is allowed. 1 / 0.125 is exact in binary, so rounding cannot push it above 8.
  EXPECT_TRUE(PointerTrack::parse("- { t: 0, down: [0.5, 0] }\n- { t: 0.125, up: [0.5, 1] }\n", "t.yaml", &err))
      << "exactly 8 heights a second: " << err.str();
  // The same 75 ms that passed sideways fails from top to bottom: 1 / 0.075 is 13.3, which the
  // message gives as 13.
  EXPECT_FALSE(PointerTrack::parse("- { t: 0, down: [0.5, 0] }\n- { t: 0.075, move: [0.5, 1] }\n", "t.yaml", &err));
  EXPECT_NE(err.message.find("13 per second"), std::string::npos) << err.str();
  EXPECT_NE(err.message.find("at most 8"), std::string::npos) << err.str();
}

// --input reads only regular files, and only up to 1 MiB: /dev/zero, a FIFO or a folder
// get a plain error instead of a read that never ends.
TEST(PointerTrack, LoadFileRefusesWhatIsNotARegularFileOfSaneSize) {
  const std::string dir = ::testing::TempDir() + "rf_track_kinds";
  // A run that was cut short may have left the folder behind, and mkfifo fails if its path already
  // exists.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // No one opens the writing end, so an ordinary blocking open for reading would hang here. The
  // kind of file has to be known before that.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir + "/big.yaml";
  {
    std::ofstream out(big);
    // Each line is 32 bytes with its newline, and the <= adds one line beyond the limit: 32769
    // lines make 1048608 bytes, 32 more than 1 MiB.
    for (size_t n = 0; n <= kMaxTrackFileBytes; n += 32) out << "# a comment of thirty-two bytes\n";
  }
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {{"/dev/zero", "not a regular file"},
               {fifo, "not a regular file"},
               {dir, "is a folder"},
               {big, "larger than 1 MiB"}};
  for (const Case& c : cases) {
    FileError err;
    EXPECT_FALSE(PointerTrack::loadFile(c.path, &err).has_value()) << c.path;
    EXPECT_EQ(err.file, c.path);
    EXPECT_NE(err.message.find(c.says), std::string::npos) << err.str();
  }
  std::filesystem::remove_all(dir);
}

// Steps a player on a 60 Hz clock and records what the state shows each frame.
TEST(PointerTrackPlayer, DrivesPrimaryPointerFrameByFrame) {
  FileError err;
  auto track = PointerTrack::parse(
      "- { t: 0.5, down: [0.50, 0.45] }\n"
      "- { t: 0.8, move: [0.85, 0.60] }\n"
      "- { t: 1.1, up: true }\n",
      "t.yaml", &err);
  ASSERT_TRUE(track) << err.str();

  InputState state;
  // At this size x 0.50 is pixel 270 and y 0.45 is pixel 432.
  state.setScreenSize(540, 960);
  PointerTrackPlayer player;
  player.start(*track);

  int downFrames = 0, upFrames = 0, heldFrames = 0;
  int downFrame = -1, upFrame = -1;
  // Frame 90 is 1.5 s, well past the last event at 1.1 s, so the player can report that it has
  // finished.
  for (int frame = 0; frame <= 90; ++frame) {
    // Has to come before advanceTo: called after it, it would clear this frame's edges before they
    // are checked.
    state.beginFrame();
    // The time is worked out from the frame number and not summed up, so frame 30 is exactly 0.5
    // and no rounding error can delay the press to frame 31.
    player.advanceTo(frame / 60.0, state);
    if (state.buttonDown(0)) {
      ++downFrames;
      downFrame = frame;
      EXPECT_FLOAT_EQ(state.pointerPosition().x, 270.0f);
      EXPECT_FLOAT_EQ(state.pointerPosition().y, 0.45f * 960.0f);
    }
    if (state.buttonHeld(0)) ++heldFrames;
    if (state.buttonUp(0)) {
      ++upFrames;
      upFrame = frame;
      EXPECT_FLOAT_EQ(state.pointerPosition().x, 0.85f * 540.0f);  // up keeps the last point
    }
  }
  EXPECT_EQ(downFrames, 1);
  EXPECT_EQ(upFrames, 1);
  EXPECT_EQ(downFrame, 30);
  // 66 / 60.0 gives the same double as the 1.1 in the track, so the release is not a frame late.
  EXPECT_EQ(upFrame, 66);
  // The press frame counts as held and the release frame does not: frames 30 to 65 are 36 frames,
  // the same as 66 - 30.
  EXPECT_EQ(heldFrames, upFrame - downFrame);
  EXPECT_TRUE(player.finished());
}

// A held finger slides between points; a lifted one does not move toward the next press.
TEST(PointerTrackPlayer, HeldPointerGlidesToTheNextPoint) {
  PointerTrack track({{0.5, PointerTrackEvent::Kind::Down, {0.5f, 0.2f}, true, 1},
                      {1.0, PointerTrackEvent::Kind::Move, {0.5f, 0.8f}, true, 2},
                      {1.5, PointerTrackEvent::Kind::Move, {0.5f, 0.8f}, true, 3},
                      {2.0, PointerTrackEvent::Kind::Up, {0.5f, 0.8f}, true, 4},
                      {3.0, PointerTrackEvent::Kind::Down, {0.1f, 0.1f}, true, 5}});
  InputState state;
  state.setScreenSize(100, 100);
  PointerTrackPlayer player;
  player.start(track);
  // At 0.75 s the finger is halfway between y 20 and 80, so at 50. Two equal points hold it at 80
  // until 1.5 s. The step to 2.5 s passes two events in one call; the finger is up by then, so y
  // stays at 80, where gliding toward the press at 3.0 s would give 45.
  const struct {
    double t;
    float y;
  } cases[] = {{0.5, 20}, {0.75, 50}, {1.0, 80}, {1.25, 80}, {2.5, 80}};
  for (const auto& c : cases) {
    state.beginFrame();
    player.advanceTo(c.t, state);
    EXPECT_NEAR(state.pointerPosition().y, c.y, 1e-3) << "t " << c.t;
  }
}

// Press and release at 10 and 12 ms both fall into the first frame of 16.7 ms. Half the width in 2
// ms is faster than parse accepts, so the events go straight to the constructor.
TEST(PointerTrackPlayer, TapInsideOneFrameShowsBothEdges) {
  PointerTrack track({{0.010, PointerTrackEvent::Kind::Down, {0.25f, 0.5f}, true, 1},
                      {0.012, PointerTrackEvent::Kind::Up, {0.75f, 0.5f}, true, 2}});
  InputState state;
  state.setScreenSize(100, 200);
  PointerTrackPlayer player;
  player.start(track);
  state.beginFrame();
  player.advanceTo(1.0 / 60.0, state);
  EXPECT_TRUE(state.buttonDown(0));
  EXPECT_TRUE(state.buttonUp(0));
  EXPECT_FALSE(state.buttonHeld(0));
  // After both events the position is that of the later one, 0.75 of 100 pixels.
  EXPECT_FLOAT_EQ(state.pointerPosition().x, 75.0f);
  // No advanceTo follows: beginFrame alone must drop both edges.
  state.beginFrame();
  EXPECT_FALSE(state.buttonDown(0));
  EXPECT_FALSE(state.buttonUp(0));
}

}  // namespace
}  // namespace rf
