#pragma once
// Where the game keeps its writable data and where it reads its assets from.

#include <filesystem>
#include <string>
#include <string_view>

namespace rf {

// Writable data folder (stored settings, event databases).
// Default: $XDG_DATA_HOME/ragfling, else ~/.local/share/ragfling; `--data-dir` overrides
// through setDataDir(). Not created here: the stores create it when they open.
std::filesystem::path dataDir();
void setDataDir(std::filesystem::path dir);  // empty path: back to the default

// Asset root. Chosen in this order: setAssetRoot() (the --assets flag), the
// RAGFLING_ASSETS environment variable, then the source tree's assets/ folder.
std::filesystem::path assetRoot();
void setAssetRoot(std::filesystem::path dir);  // empty path: back to the default

// Outcome of resolving an asset name; `error` is empty on success.
struct AssetPathResult {
  std::filesystem::path path;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// Resolves a relative asset name ("prefabs/figure.yaml") under assetRoot(). A name that
// is empty, absolute, contains "..", or reaches outside the root through a symlink is
// refused with a reason. The file need not exist.
AssetPathResult resolveAssetPath(std::string_view name);

// Same as resolveAssetPath() but throws std::invalid_argument on a refused name.
std::filesystem::path assetPath(std::string_view name);

}  // namespace rf
