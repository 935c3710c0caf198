// Every YAML file the game reads is bounded while it is read: nested aliases ("billion
// laughs"), aliases inside their own anchor, text that is not UTF-8, and files that are
// not regular files or are too large are refused with the file and line, quickly and
// without growing the process.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "engine/anim/anim_assets.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/pointer_track.h"
#include "engine/io/paths.h"
#include "engine/io/scene_file.h"
#include "engine/io/scene_list.h"
#include "engine/io/text_file.h"
#include "io/io_test_types.h"
#include "io/temp_dir.h"

namespace fs = std::filesystem;
using rf::FileError;

namespace {

// Ten levels of ten aliases each, one map entry a line: 10^9 values from about a
// kilobyte of text.
std::string laughs(const std::string& indent, const std::string& key, const std::string& leaf,
                   const std::function<std::string(int)>& item) {
  // Level 0 writes l0: &l0 with ten leaves, level 1 writes l1: &l1 with ten times *l0, and so on,
  // so level 1 already stands for 100 leaves and each further level for ten times more. Levels go
  // upwards because YAML needs an anchor before its aliases. The item function is not called for
  // level 0, which has nothing below it to point at.
  std::string out;
  for (int level = 0; level < 10; ++level) {
    out += indent + key + std::to_string(level) + ": &l" + std::to_string(level) + " [";
    for (int i = 0; i < 10; ++i) out += (i ? ", " : "") + (level == 0 ? leaf : item(level));
    out += "]\n";
  }
  return out;
}

// A scene or prefab whose objects nest through aliases: the parser used to build every
// expanded object.
std::string objectBomb(const std::string& header) {
  // The anchor sits on the children list, not on an object: each object is written out with its
  // own name and shares only the list below it. Level 1 thus has ten objects with *k0 as children,
  // which is 100 grandchildren from a single line.
  std::string out = header + "objects:\n";
  for (int level = 0; level < 10; ++level) {
    out += "  - name: k" + std::to_string(level) + "\n    children: &k" + std::to_string(level) + " [";
    for (int i = 0; i < 10; ++i)
      out += std::string(i ? ", " : "") +
             (level == 0 ? "{ name: a }" : "{ name: b, children: *k" + std::to_string(level - 1) + " }");
    out += "]\n";
  }
  return out;
}

// The list one level down, so level 3 gives *l2. It must not be asked for level 0.
std::string aliasOf(int level) { return "*l" + std::to_string(level - 1); }

// One kind of file the game reads, with a reader that returns its errors in a common form, so a
// single loop can check them all.
struct Bomb {
  const char* kind;
  std::function<std::vector<FileError>(const std::string& file)> read;  // reads bomb.yaml
  std::function<std::string()> text;
};

class YamlBounds : public ::testing::Test {
 protected:
  // assets is built from tmp and so has to follow it; the engine is destroyed before the folder is
  // removed.
  rf::test::TempDir tmp;
  fs::path assets = tmp / "assets";
  rf::Engine engine;

  YamlBounds() {
    iotest::registerTypes();
    fs::create_directories(assets / "prefabs");
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "animators");
    rf::setAssetRoot(assets);
    rf::clearAnimAssetCache();
  }
  ~YamlBounds() override { rf::setAssetRoot({}); }

  // Binary mode puts the bytes in the file exactly as given, which the tests of bad UTF-8 rely on.
  // The stream closes at the end of the statement, so the file is complete on return.
  void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  static std::string dump(const std::vector<FileError>& errors) { return rf::formatErrors(errors); }
};

TEST_F(YamlBounds, AliasBombsOfEveryKindAreRefusedQuicklyWithFileAndLine) {
  const std::vector<Bomb> bombs = {
      {"scene", [](const std::string& f) { return rf::validateFile(f); },
       [] { return objectBomb("scene: bomb\n"); }},
      {"scene loaded",
       [&](const std::string& f) {
         std::vector<FileError> errors;
         rf::Scene scene("scratch", -3);
         engine.holdLifecycle();
         // The result is dropped because the loop below judges each reader by its errors.
         rf::buildSceneFile(f, scene, errors);
         engine.releaseLifecycle({});
         return errors;
       },
       [] { return objectBomb("scene: bomb\n"); }},
      {"prefab", [](const std::string& f) { return rf::validateFile(f); },
       [] { return objectBomb("prefab: bomb\n"); }},
      {"scene list",
       [](const std::string& f) {
         std::vector<std::string> names;
         std::vector<FileError> errors;
         rf::readSceneList(f, names, errors);
         return errors;
       },
       [] { return "scenes:\n" + laughs("  - ", "l", "a", aliasOf); }},
      {"scene solution", [](const std::string& f) { return rf::validateFile(f); },
       [] {
         // The step has a proper t and down, so the nested lists under x are what the reader has
         // to object to.
         return "scene: bomb\nsolution:\n  - t: 0\n    down: [0.5, 0.5]\n    x:\n" +
                laughs("      - ", "l", "1", aliasOf);
       }},
      {"animator",
       [](const std::string& f) {
         std::ifstream in(f);
         std::stringstream ss;
         ss << in.rdbuf();
         std::vector<FileError> errors;
         // Takes text instead of a file, so the path is passed along for the errors to name; the
         // loop below checks that they do.
         rf::parseAnimatorController(ss.str(), f, errors);
         return errors;
       },
       [] { return "controller: bomb\nstates:\n  - { name: a }\nparameters:\n" + laughs("  - ", "l", "a", aliasOf); }},
      {"clip",
       [](const std::string& f) {
         std::ifstream in(f);
         std::stringstream ss;
         ss << in.rdbuf();
         std::vector<FileError> errors;
         rf::parseAnimationClip(ss.str(), f, errors);
         return errors;
       },
       [] { return "clip: bomb\ntracks:\n" + laughs("  - ", "l", "a", aliasOf); }},
      {"pointer track",
       [](const std::string& f) {
         FileError e;
         std::vector<FileError> errors;
         // The track reader gives back a single error, which is put in a list to match the other
         // readers.
         if (!rf::PointerTrack::loadFile(f, &e)) errors.push_back(e);
         return errors;
       },
       [] { return laughs("- ", "l", "1", aliasOf); }},
  };
  for (const Bomb& b : bombs) {
    const fs::path file = assets / "scenes/bomb.yaml";
    const std::string text = b.text();
    // Keeps the text far below the 4 MiB limit on file size, so a refusal cannot come from there.
    ASSERT_LT(text.size(), 8000u) << b.kind;
    write(file, text);
    // Only the reading is timed, not the building and writing of the text.
    const auto start = std::chrono::steady_clock::now();
    const auto errors = b.read(file.string());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(errors.empty()) << b.kind;
    bool named = false;
    // One error with the file, a real line and the word aliases is enough; others may stand beside
    // it.
    for (const FileError& e : errors)
      named |= e.file == file.string() && e.line > 0 && e.message.find("aliases") != std::string::npos;
    EXPECT_TRUE(named) << b.kind << ":\n" << dump(errors);
    // Ten levels expand to billions of values, so reporting each one would swamp the list even if
    // the reading were stopped later.
    EXPECT_LT(errors.size(), 50u) << b.kind;
    EXPECT_LT(seconds, 2.0) << b.kind << " took its time";
  }
}

// A node holding an alias of itself is a loop, not a tree.
TEST_F(YamlBounds, AnAliasInsideItsOwnAnchorIsRefused) {
  write(assets / "scenes/loop.yaml",
        "scene: loop\nobjects:\n  - &me { name: A, children: [ *me ] }\n");
  auto errors = rf::validateFile(assets / "scenes/loop.yaml");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().line, 3) << dump(errors);
  EXPECT_NE(errors.front().message.find("nested deeper"), std::string::npos) << dump(errors);

  FileError e;
  EXPECT_FALSE(rf::PointerTrack::parse("- &me { t: 0, down: [0.5, 0.5], x: [*me] }\n", "t.yaml", &e));
  EXPECT_EQ(e.line, 1) << e.str();
}

// Names and other text must be text: no NUL bytes, nothing that is not UTF-8.
TEST_F(YamlBounds, TextWithNulOrBadUtf8IsRefusedAtItsLine) {
  struct Case {
    const char* name;
    // The YAML escape \0 in NulInName becomes a NUL only when it is parsed, so the check has to
    // look at the decoded text. TruncatedUtf8Tag has two bytes of a three-byte character, and
    // OverlongSlash writes a slash in two bytes, which UTF-8 forbids.
    std::string yaml;
    int line;
    // For a bad key this is just the object, objects[0], and not a field within it.
    const char* field;
    const char* message;
  } cases[] = {
      {"NulInName", "scene: s\nobjects:\n  - name: A\n  - name: \"B\\0C\"\n", 4, "objects[1].name", "NUL"},
      {"BadUtf8Name", "scene: s\nobjects:\n  - name: A\xff\n", 3, "objects[0].name", "UTF-8"},
      {"TruncatedUtf8Tag", "scene: s\nobjects:\n  - name: A\n    tag: \xe2\x82\n", 4, "objects[0].tag", "UTF-8"},
      {"OverlongSlash", "scene: s\nobjects:\n  - name: \"\xc0\xaf\"\n", 3, "objects[0].name", "UTF-8"},
      {"BadUtf8Key", "scene: s\nobjects:\n  - name: A\n    t\xffg: x\n", 4, "objects[0]", "UTF-8"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the file of the one before.
    write(assets / "scenes/s.yaml", c.yaml);
    auto errors = rf::validateFile(assets / "scenes/s.yaml");
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_EQ(errors.front().line, c.line) << c.name << ": " << dump(errors);
    EXPECT_GT(errors.front().column, 0) << c.name;
    EXPECT_NE(errors.front().field.find(c.field), std::string::npos) << c.name << ": " << dump(errors);
    EXPECT_NE(errors.front().message.find(c.message), std::string::npos) << c.name << ": " << dump(errors);
  }
  // Real UTF-8 is fine.
  write(assets / "scenes/s.yaml", "scene: s\nobjects:\n  - name: \"Dümmy ☃ 𝄞\"\n");
  // The name has characters of two, three and four bytes, so every length of a multi-byte sequence
  // is accepted.
  EXPECT_TRUE(rf::validateFile(assets / "scenes/s.yaml").empty());
}

// Only regular files of a sane size are read: a device, a FIFO or a folder never ends.
TEST_F(YamlBounds, OnlyRegularFilesWithinTheLimitAreRead) {
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang the test instead
  // of failing it.
  const fs::path fifo = tmp / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = tmp / "big.yaml";
  // One byte over the limit. The text is a single long YAML comment, so its size is the only
  // ground for refusing it.
  write(big, std::string(rf::kMaxDataFileBytes + 1, '#'));
  struct Case {
    fs::path path;
    const char* says;
  } cases[] = {{"/dev/zero", "not a regular file"},
               {fifo, "not a regular file"},
               {tmp.path(), "is a folder"},
               {big, "larger than 4 MiB"},
               {tmp / "missing.yaml", "no such file"}};
  for (const Case& c : cases) {
    std::string text, why;
    EXPECT_FALSE(rf::readDataFile(c.path, text, why)) << c.path;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.path << ": " << why;
    auto errors = rf::validateFile(c.path);
    // An unreadable file gives exactly one error, with nothing added from trying to parse it.
    ASSERT_EQ(errors.size(), 1u) << c.path;
    EXPECT_EQ(errors.front().file, c.path.string());
    EXPECT_NE(errors.front().message.find(c.says), std::string::npos) << dump(errors);
  }
  std::string text, why;
  write(tmp / "small.yaml", "scene: s\n");
  ASSERT_TRUE(rf::readDataFile(tmp / "small.yaml", text, why)) << why;
  EXPECT_EQ(text, "scene: s\n");
}

}  // namespace
