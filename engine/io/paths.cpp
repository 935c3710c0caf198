#include "engine/io/paths.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace rf {
namespace {

fs::path& dataDirOverride() {
  static fs::path p;
  return p;
}

fs::path& assetRootOverride() {
  static fs::path p;
  return p;
}

const char* envOrNull(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

// True when `p` lies inside `root` (both canonical/normalised, absolute).
bool isInside(const fs::path& p, const fs::path& root) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty()) continue;  // trailing separator of the root
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}

// The asset root, absolute and canonical, worked out once per root (every asset name
// of every scene load is resolved against it).
fs::path canonicalAssetRoot(std::error_code& ec) {
  static std::mutex mutex;
  static fs::path forRoot, canonical;
  const fs::path root = assetRoot();
  std::lock_guard lock(mutex);
  if (canonical.empty() || root != forRoot) {
    fs::path c = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec) return {};
    forRoot = root;
    canonical = std::move(c);
  }
  return canonical;
}

}  // namespace

fs::path dataDir() {
  if (!dataDirOverride().empty()) return dataDirOverride();
  // XDG says relative values are to be ignored.
  if (const char* xdg = envOrNull("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "ragfling";
  if (const char* home = envOrNull("HOME")) return fs::path(home) / ".local/share/ragfling";
  return fs::current_path() / ".ragfling-data";
}

void setDataDir(fs::path dir) { dataDirOverride() = std::move(dir); }

fs::path assetRoot() {
  if (!assetRootOverride().empty()) return assetRootOverride();
  if (const char* env = envOrNull("RAGFLING_ASSETS")) return fs::path(env);
#ifdef RAGFLING_SOURCE_DIR
  return fs::path(RAGFLING_SOURCE_DIR) / "assets";
#else
  return fs::current_path() / "assets";
#endif
}

void setAssetRoot(fs::path dir) { assetRootOverride() = std::move(dir); }

AssetPathResult resolveAssetPath(std::string_view name) {
  AssetPathResult out;
  if (name.empty()) {
    out.error = "empty asset name";
    return out;
  }
  if (name.find('\0') != std::string_view::npos) {
    out.error = "asset name contains a NUL byte";
    return out;
  }
  const fs::path rel(name);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
    out.error = "asset name '" + std::string(name) + "' is an absolute path; names are relative to assets/";
    return out;
  }
  for (const auto& part : rel) {
    if (part == "..") {
      out.error = "asset name '" + std::string(name) + "' contains '..' and would leave assets/";
      return out;
    }
  }

  std::error_code ec;
  const fs::path root = canonicalAssetRoot(ec);
  if (ec) {
    out.error = "asset root '" + assetRoot().string() + "' cannot be resolved: " + ec.message();
    return out;
  }
  const fs::path joined = root / rel;
  // A symlink among the name's own parts may point out of the root: then weakly_canonical
  // follows every link, so it shows up below even though the name looked harmless. The
  // root itself is canonical, and a part that does not exist ends the walk (nothing
  // below it can be a link).
  bool link = false;
  fs::path at = root;
  for (const auto& part : rel) {
    if (part.empty() || part == ".") continue;
    at /= part;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (ec || !fs::exists(st)) break;
    if (fs::is_symlink(st)) {
      link = true;
      break;
    }
  }
  ec.clear();
  const fs::path real = link ? fs::weakly_canonical(joined, ec) : joined.lexically_normal();
  if (ec) {
    out.error = "asset '" + std::string(name) + "' cannot be resolved: " + ec.message();
    return out;
  }
  if (!isInside(real, root)) {
    out.error = "asset name '" + std::string(name) + "' resolves to '" + real.string() +
                "', outside assets/ (symlink?)";
    return out;
  }
  out.path = joined.lexically_normal();
  return out;
}

fs::path assetPath(std::string_view name) {
  auto r = resolveAssetPath(name);
  if (!r) throw std::invalid_argument(r.error);
  return r.path;
}

}  // namespace rf
