/*
 * Keeps call and time totals per name, found by linear search.
 */
#include "engine/core/profile.h"

#include <cstring>
#include <deque>

namespace rf::profile {
namespace {
// A deque, since push_back keeps references valid and PROFILE_SCOPE stores them in statics.
std::deque<Entry>& entries() {
  static std::deque<Entry> e;
  return e;
}
}  // namespace

Entry& entry(const char* name) {
  for (auto& e : entries())
    if (std::strcmp(e.name, name) == 0) return e;
  entries().push_back(Entry{name});
  return entries().back();
}

void reset() {
  for (auto& e : entries()) e.calls = 0, e.seconds = 0;
}

void forEach(void (*fn)(const Entry&, void*), void* user) {
  for (auto& e : entries()) fn(e, user);
}

}  // namespace rf::profile
