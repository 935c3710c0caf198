#pragma once
// PROFILE_SCOPE("name") marks a frame phase. Totals are kept per name and can be
// printed by the benchmarks; the cost is two clock reads per scope.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace rf::profile {

struct Entry {
  const char* name;
  uint64_t calls = 0;
  double seconds = 0;
};

Entry& entry(const char* name);
void reset();
void forEach(void (*fn)(const Entry&, void*), void* user);

class Scope {
 public:
  explicit Scope(Entry& e) : e_(e), start_(std::chrono::steady_clock::now()) {}
  ~Scope() {
    e_.calls++;
    e_.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  Entry& e_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace rf::profile

#define RF_PROFILE_CAT2(a, b) a##b
#define RF_PROFILE_CAT(a, b) RF_PROFILE_CAT2(a, b)
#define PROFILE_SCOPE(name)                                                                        \
  static ::rf::profile::Entry& RF_PROFILE_CAT(rfProfEntry, __LINE__) = ::rf::profile::entry(name); \
  ::rf::profile::Scope RF_PROFILE_CAT(rfProfScope, __LINE__)(RF_PROFILE_CAT(rfProfEntry, __LINE__))
