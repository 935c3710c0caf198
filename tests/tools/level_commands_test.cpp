// The playtest and render --all commands as a designer runs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/run_binary.h"
#include "tools/contact_sheet.h"

namespace {

// The result lines alone, without the platform's log noise.
std::string results(const std::string& out) {
  // Keeps lines that begin with "#" or "levels="; rfind from position 0 tests the start of the
  // line only, so a log line with "#" further in is dropped.
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("#", 0) == 0 || line.rfind("levels=", 0) == 0) kept += line + "\n";
  return kept;
}

TEST(PlaytestCommand, SameSeedSameTriesWhateverTheWorkers) {
  // The two runs name the same levels in different ways and orders, with one worker and with two.
  // Only the seed and the tries agree, and the result lines must still be identical.
  const auto a = e2e::run("ragfling-tool", "playtest 3 level001 --tries 2 --seed 7 --jobs 1");
  const auto b = e2e::run("ragfling-tool", "playtest 1,3 --tries 2 --seed 7 --jobs 2");
  ASSERT_EQ(a.exitCode, 0) << a.out;
  ASSERT_EQ(b.exitCode, 0) << b.out;
  const std::string r = results(a.out);
  EXPECT_EQ(r, results(b.out));
  // Two levels in play order, then the summary.
  EXPECT_EQ(r.find("#1 level"), 0u) << r;
  // The leading newline ties the match to the start of a line, after the first level's.
  EXPECT_NE(r.find("\n#3 level"), std::string::npos) << r;
  EXPECT_NE(r.find("levels=2 first10_max="), std::string::npos) << r;
  EXPECT_NE(r.find(" last20_median="), std::string::npos) << r;
  EXPECT_NE(r.find(" not_won="), std::string::npos) << r;
}

// Width and height from a PNG's header.
bool pngSize(const std::filesystem::path& file, uint32_t& w, uint32_t& h) {
  // A PNG opens with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each.
  // Width therefore starts at byte 16 and height at byte 20, both big-endian: 0, 0, 0, 186 reads
  // as 186. A file shorter than 24 bytes returns false and leaves w and h untouched.
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24] = {};
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  w = uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19];
  h = uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23];
  return true;
}

TEST(RenderAllCommand, WritesEveryLevelAndTheSheetOfThemAll) {
  e2e::TempDir dir;
  const auto r = e2e::run("ragfling-tool", "render --all --window 60x108 --out '" + (dir.path / "sheet").string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // Pictures are named by scene number padded to three digits, level001.png to level070.png.
  for (int scene = 1; scene <= 70; ++scene) {
    char name[32];
    std::snprintf(name, sizeof name, "level%03d.png", scene);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "sheet" / name)) << name;
  }
  // A fifth of the picture per cell, ten a row.
  const tools::SheetLayout l = tools::sheetLayout(70, 10, 12, 21, 6);
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(pngSize(dir.path / "sheet/contact-sheet.png", w, h));
  // A 60x108 picture gives cells of 12x21, as 108 / 5 is cut down from 21.6. The sheet is then 6 +
  // 10 * 18 = 186 wide and 6 + 7 * 27 = 195 high.
  EXPECT_EQ(int(w), l.width);
  EXPECT_EQ(int(h), l.height);
}

TEST(PlaytestCommand, BadArgumentsAreNamed) {
  // Each row pairs a command line with a fragment its output must hold; the exit code must be
  // nonzero as well.
  const struct {
    std::string args, says;
  } cases[] = {
      {"playtest 71", "LEVELS: '71' is outside the play positions 1-70"},
      {"playtest 9-3", "LEVELS: '9-3' is an empty range"},
      {"playtest --tries 0", "--tries"},
      {"playtest --seed minus", "--seed"},
      {"render --all level001 --out /tmp/ragfling-playtest-unused", "render: give a SCENE or --all (not both)"},
  };
  for (const auto& c : cases) {
    const auto r = e2e::run("ragfling-tool", c.args);
    EXPECT_NE(r.exitCode, 0) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

}  // namespace
