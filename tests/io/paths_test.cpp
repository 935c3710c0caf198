// Data folder defaults and asset-name resolution.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/io/paths.h"
#include "io/temp_dir.h"

namespace fs = std::filesystem;
using rf::test::TempDir;

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
 public:
  // The old value is copied, because the text getenv points to may change with the setenv below. A
  // null value clears the variable.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Objects in nested scopes are destroyed innermost first, so each puts back what it found.
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  // Holds nothing if the variable was unset, which differs from set but empty; the destructor
  // restores either state.
  std::optional<std::string> old_;
};

}  // namespace

TEST(Paths, DataDirFollowsXdgThenHomeAndTheOverride) {
  EnvVar home("HOME", "/home/player");
  {
    EnvVar xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(rf::dataDir(), fs::path("/xdg/data/ragfling"));
  }
  {
    // A relative XDG_DATA_HOME is ignored, and the folder under HOME is used as if it were unset.
    EnvVar xdg("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(rf::dataDir(), fs::path("/home/player/.local/share/ragfling"));
  }
  {
    EnvVar xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(rf::dataDir(), fs::path("/home/player/.local/share/ragfling"));
    rf::setDataDir("/tmp/override");
    EXPECT_EQ(rf::dataDir(), fs::path("/tmp/override"));
    // An empty path drops the override and brings back the lookup through the environment.
    rf::setDataDir({});
    EXPECT_EQ(rf::dataDir(), fs::path("/home/player/.local/share/ragfling"));
  }
}

TEST(Paths, AssetRootPrefersTheFlagThenTheEnvironment) {
  EnvVar env("RAGFLING_ASSETS", "/from/env");
  EXPECT_EQ(rf::assetRoot(), fs::path("/from/env"));
  // The variable is still set here, so this shows the flag winning over it.
  rf::setAssetRoot("/from/flag");
  EXPECT_EQ(rf::assetRoot(), fs::path("/from/flag"));
  // The root belongs to the whole process; left in place it would hide the next check and reach
  // into later tests.
  rf::setAssetRoot({});
  {
    EnvVar none("RAGFLING_ASSETS", nullptr);
    EXPECT_EQ(rf::assetRoot(), fs::path(RAGFLING_SOURCE_DIR) / "assets");
  }
}

TEST(Paths, AssetNamesStayUnderTheRoot) {
  TempDir tmp;
  const fs::path root = tmp / "assets";
  fs::create_directories(root / "prefabs");
  fs::create_directories(tmp / "outside");
  fs::create_symlink(tmp / "outside", root / "escape");
  fs::create_symlink(root / "prefabs", root / "alias");
  // Reached as prefabs/deep or, through a second link, as alias/deep. Neither name looks wrong as
  // text, so links have to be followed at every step of the name.
  fs::create_symlink(tmp / "outside", root / "prefabs" / "deep");
  rf::setAssetRoot(root);

  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"prefabs/figure.yaml", true},
      {"not/yet/there.yaml", true},  // existence is the loader's business
      {"alias/figure.yaml", true},   // a link that stays inside is fine
      {"./prefabs/figure.yaml", true},
      {"", false},
      {"../outside/x.yaml", false},
      {"prefabs/../../outside", false},
      {"prefabs/../figure.yaml", false},  // any ".." is refused, even one that stays inside
      {"/etc/passwd", false},
      {"escape/secret.yaml", false},  // symlink pointing out of assets/
      {"escape", false},
      {"prefabs/deep/secret.yaml", false},  // a link further down the name
      {"alias/deep/secret.yaml", false},
  };
  for (const auto& c : cases) {
    auto r = rf::resolveAssetPath(c.name);
    EXPECT_EQ(bool(r), c.ok) << "'" << c.name << "': " << r.error;
    if (c.ok) {
      // The path keeps links as written and only tidies the text: "./prefabs/figure.yaml" loses
      // its "./", while "alias/figure.yaml" stays under alias.
      EXPECT_EQ(r.path, (root / c.name).lexically_normal());
      EXPECT_NO_THROW(rf::assetPath(c.name));
    } else {
      // resolveAssetPath reports a refusal in error, and assetPath throws for the same name.
      EXPECT_FALSE(r.error.empty());
      EXPECT_THROW(rf::assetPath(c.name), std::invalid_argument) << c.name;
    }
  }
  rf::setAssetRoot({});
}
