#pragma once
// Internal: what was parsed from a data file, kept while the file's bytes stay the same.
//
// A level load reads its prefabs and animators again: reading a few kilobytes is cheap,
// parsing them is most of a load. So the caller reads the file every time and asks for the
// parse of exactly that text; an edited file (any byte, whatever its time stamp says) is
// parsed afresh, which keeps a designer's edits showing in the running game. Comparing
// the whole text rather than a hash or mtime leaves no case where a stale parse is kept.
//
// Values are shared and must be immutable (const T). `deps` lets a value depend on other
// cached values (a controller on the clip files it loaded): it stays valid only while
// each of those still resolves to the same value. Thread-safe; engine .cpp files only.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rf::detail {

template <class T>
class FileTextCache {
 public:
  // A dependency: a check that is true while whatever the value was built from is current.
  using Dep = std::function<bool()>;

  // The value parsed from `text` under `key`, or null when there is none for that text.
  std::shared_ptr<const T> find(const std::string& key, const std::string& text) {
    std::vector<Dep> deps;
    std::shared_ptr<const T> value;
    {
      std::lock_guard lock(mutex_);
      auto it = entries_.find(key);
      if (it == entries_.end() || it->second.text != text) return nullptr;
      value = it->second.value;
      deps = it->second.deps;
    }
    // Outside the lock: a dependency may look itself up in another cache (or this one).
    for (const Dep& d : deps)
      if (!d()) return nullptr;
    return value;
  }

  void store(const std::string& key, std::string text, std::shared_ptr<const T> value,
             std::vector<Dep> deps = {}) {
    std::lock_guard lock(mutex_);
    entries_[key] = Entry{std::move(text), std::move(value), std::move(deps)};
  }

  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    std::string text;
    std::shared_ptr<const T> value;
    std::vector<Dep> deps;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace rf::detail
