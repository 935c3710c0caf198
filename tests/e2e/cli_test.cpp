/*
 * Runs the built game and its tool as separate processes and judges them by exit code, by text in
 * their output and, where files are expected, by what is on disk afterwards. Tests that need
 * folders make temporary ones and pass them on the command line, so no test depends on what
 * another left behind. Where a machine may lack offscreen GL, the test looks for that particular
 * failure first and skips; other failures still count.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/run_binary.h"

namespace {

// Creates the parent folders first, since ofstream makes none. The temporary stream closes within
// the statement, so a process started afterwards reads the whole text.
void write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(Cli, HeadlessRunLogsTheSceneLoadsAndExitsCleanly) {
  e2e::TempDir data;
  auto r = e2e::run("ragfling", "--headless --seconds 5 --data-dir '" + data.path.string() + "'");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("scene loaded: splash"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scene loaded: Gameplay"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(data.path / "prefs.sqlite"));
}

// SDL_VIDEODRIVER=offscreen without --headless: the windowed game in a window never shown.
TEST(Cli, TheOffscreenDriverRunsTheWindowedGame) {
  e2e::TempDir data;
  auto r = e2e::run("ragfling", "--frames 20 --data-dir '" + data.path.string() + "'");
  // Both the code and the message must match before skipping; an exit with 1 for another reason
  // goes on to fail the check below.
  if (r.exitCode == 1 && r.out.find("could not open a window") != std::string::npos)
    GTEST_SKIP() << "no offscreen GL on this machine";
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out.find("No display found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("render: GL"), std::string::npos) << "drawn with GL\n" << r.out;
}

TEST(Cli, HeadlessScreenshotsAreWrittenOrTheRunFails) {
  e2e::TempDir data, out;
  auto r = e2e::run("ragfling", "--headless --seconds 2 --screenshot-dir '" + (out.path / "shots").string() +
                                    "' --data-dir '" + data.path.string() + "'");
  // Exit code 2 is also what an unusable screenshot folder gives further down, so the message is
  // needed to tell the two apart.
  if (r.exitCode == 2 && r.out.find("no offscreen OpenGL") != std::string::npos)
    GTEST_SKIP() << "no offscreen GL on this machine";
  ASSERT_EQ(r.exitCode, 0) << r.out;
  int pngs = 0;
  // Files of 1000 bytes or less are not counted, so an empty or cut-off image also breaks the
  // match with the game's own tally below. With two images that tally must read "2 saved, 2 frames
  // drawn".
  for (const auto& f : std::filesystem::directory_iterator(out.path / "shots"))
    if (f.path().extension() == ".png" && f.file_size() > 1000) ++pngs;
  EXPECT_GE(pngs, 2) << "the splash and the first level";
  EXPECT_NE(r.out.find("screenshots: " + std::to_string(pngs) + " saved, " + std::to_string(pngs) + " frames drawn"),
            std::string::npos)
      << "headless, only the frames that are saved are drawn\n"
      << r.out;

  // A regular file stands where the parent folder should be, so "file/shots" cannot be created
  // whatever the user's permissions are.
  write(out.path / "file", "not a folder");
  auto bad =
      e2e::run("ragfling", "--headless --seconds 1 --screenshot-dir '" + (out.path / "file/shots").string() +
                               "' --data-dir '" + data.path.string() + "'");
  EXPECT_EQ(bad.exitCode, 2) << bad.out;
  EXPECT_NE(bad.out.find("--screenshot-dir"), std::string::npos) << bad.out;
}

TEST(Cli, BadInputIsRefusedWithAMessage) {
  auto help = e2e::run("ragfling", "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--autoplay"), std::string::npos);
  struct Bad {
    const char* args;
    const char* says;
  } cases[] = {{"--headless --window banana", "--window"},
               {"--headless --seconds -1", "--seconds: expects a number of seconds >= 0, got '-1'"},
               {"--headless --autoplay --levels 0", "--levels: expects a count >= 1, got '0'"}};
  for (const Bad& c : cases) {
    auto bad = e2e::run("ragfling", c.args);
    EXPECT_NE(bad.exitCode, 0) << c.args;
    EXPECT_NE(bad.out.find(c.says), std::string::npos) << bad.out;
  }
}

TEST(Cli, WindowSizesAndDataFoldersThatCannotWorkAreRefused) {
  e2e::TempDir dir;
  const std::string file = (dir.path / "prefs").string();
  write(file, "a file, not a folder");
  // Ends in an open quote: each case adds its value as typed and the closing quote, for example
  // 0x0'.
  const std::string sizes = "--window: expects WxH with each side 32..8192 pixels, for example 540x960, got '";
  const std::string notAFolder = "--data-dir: expects a folder, but '" + file + "' is a file";
  // The sizes cover zero, a negative side and sides above 8192. 4294967297 is 2^32 + 1 and would
  // wrap to 1 in 32 bits, so the message must quote the typed text, not a parsed number. The last
  // case asks for a folder below a file, and the message must still name the file itself.
  struct Bad {
    std::string args;
    std::string says;
  } cases[] = {
      {"--window 0x0", sizes + "0x0'"},
      {"--window 00x00", sizes + "00x00'"},
      {"--window 540x0", sizes + "540x0'"},
      {"--window -540x960", sizes + "-540x960'"},
      {"--window 99999x99999", sizes + "99999x99999'"},
      {"--window 540x4294967297", sizes + "540x4294967297'"},
      {"--data-dir '" + file + "'", notAFolder},
      {"--data-dir '" + file + "/below'", notAFolder},
  };
  for (const Bad& c : cases) {
    // --seconds 0: a run that was let through ends at once instead of hanging the test.
    auto bad = e2e::run("ragfling", "--headless --seconds 0 " + c.args);
    EXPECT_EQ(bad.exitCode, 2) << c.args << "\n" << bad.out;
    EXPECT_NE(bad.out.find(c.says), std::string::npos) << bad.out;
  }
  // 32 and 8192 are the two ends of the range, so both limits are inclusive. Neither "new" nor
  // "new/data" exists yet, which must not count as a bad data folder.
  auto fine = e2e::run("ragfling", "--headless --seconds 0 --window 32x8192 --data-dir '" +
                                       (dir.path / "new/data").string() + "'");
  EXPECT_EQ(fine.exitCode, 0) << fine.out;
}

TEST(Cli, SceneFileWithATypoStopsTheGameAndFailsValidation) {
  e2e::TempDir assets;
  // The list holds only splash, so the game has no other scene to go on to: here an error must end
  // the run, unlike a broken level, which is skipped.
  write(assets.path / "scenes/scenes.yaml", "scenes:\n  - splash\n");
  write(assets.path / "scenes/splash.yaml",
        "scene: splash\n"
        "objects:\n"
        "  - name: Camera\n"
        "    components:\n"
        "      - Camera: { fieldOfVeiw: 60 }\n");
  e2e::TempDir data;
  auto game = e2e::run("ragfling", "--headless --seconds 1 --assets '" + assets.path.string() +
                                       "' --data-dir '" + data.path.string() + "'");
  EXPECT_NE(game.exitCode, 0);
  EXPECT_NE(game.out.find("splash.yaml:5"), std::string::npos) << game.out;
  EXPECT_NE(game.out.find("fieldOfVeiw"), std::string::npos) << game.out;

  // The tool gets the single file, not the folder, and must point at the same line as the game
  // did.
  auto tool = e2e::run("ragfling-tool", "validate '" + (assets.path / "scenes/splash.yaml").string() + "'");
  EXPECT_NE(tool.exitCode, 0);
  EXPECT_NE(tool.out.find("splash.yaml:5"), std::string::npos) << tool.out;
}

TEST(Cli, ToolValidatesWholeFolders) {
  auto shipped = e2e::run("ragfling-tool", std::string("validate '") + RAGFLING_SOURCE_DIR + "/assets'");
  EXPECT_EQ(shipped.exitCode, 0) << shipped.out;
  EXPECT_NE(shipped.out.find("all good"), std::string::npos) << shipped.out;

  e2e::TempDir assets;
  write(assets.path / "scenes/scenes.yaml", "scenes:\n  - splash\n");
  write(assets.path / "scenes/splash.yaml", "scene: splash\nobjects: []\n");
  write(assets.path / "animators/door.yaml",
        "# a door\n"
        "controller: door\n"
        "states:\n"
        "  - { name: shut, clip: nowhere }\n");
  auto bad = e2e::run("ragfling-tool", "validate '" + assets.path.string() + "'");
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.out.find("checked 3 files: 1 with errors"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("door.yaml:4"), std::string::npos) << bad.out;
}

}  // namespace

namespace {

TEST(Cli, ToolRendersAScenePreview) {
  e2e::TempDir out;
  auto png = out.path / "sample.png";
  auto r =
      e2e::run("ragfling-tool", "render sample --frames 2 --window 128x224 --out '" + png.string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The size check rules out an empty or barely started image, without comparing any pixels.
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // The output path still holds the good image from the first render, so this case is judged by
  // exit code and message alone.
  auto bad = e2e::run("ragfling-tool", "render no_such_scene --out '" + png.string() + "'");
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.out.find("no_such_scene"), std::string::npos) << bad.out;
}

}  // namespace
