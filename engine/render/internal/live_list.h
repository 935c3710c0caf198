#pragma once
// Live lists of render components: a component is listed from onEnable to onDisable
// (or its destruction), in the order they became live. The render system walks these
// instead of every object each frame.

#include <algorithm>
#include <vector>

namespace rf::detail {

template <class T>
struct LiveList {
  static std::vector<T*>& items() {
    static std::vector<T*> list;
    return list;
  }
  static void add(T* t) {
    auto& l = items();
    if (std::find(l.begin(), l.end(), t) == l.end()) l.push_back(t);
  }
  static void remove(T* t) {
    auto& l = items();
    auto it = std::find(l.begin(), l.end(), t);
    if (it != l.end()) l.erase(it);
  }
};

}  // namespace rf::detail
