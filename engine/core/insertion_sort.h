#pragma once
// A stable sort for the short lists sorted every frame (cameras, canvases): unlike
// std::stable_sort it needs no scratch buffer, so it never allocates.
#include <cstddef>
#include <utility>

namespace rf {

template <class Vec, class Less>
void insertionSort(Vec& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i)
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

}  // namespace rf
