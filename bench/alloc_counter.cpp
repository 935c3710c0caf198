/*
 * Routes the replaced forms of operator new through one helper, which adds to a running total
 * while the calling thread's flag is on and then takes the memory from malloc or aligned_alloc.
 * The matching deletes all end in free. The total is never reset, so a caller measures a stretch
 * of code by the difference between two readings.
 */
#include "bench/alloc_counter.h"

#include <execinfo.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Only the thread that turned counting on counts: a worker's allocations (the stores'
// writer, the prefab warm-up) are not the frame's.
thread_local bool g_counting = false;
// Shared by all threads without a lock or atomic, so only one thread may have counting on at a
// time.
long g_allocations = 0;
int g_traces = -1;  // backtraces still to print; -1 = not read yet

// The variable is read once, at the first counted allocation: unset gives 0 and no traces, 3 gives
// three, and "0" or text without a number still gives one.
void trace() {
  if (g_traces < 0) {
    const char* n = std::getenv("RAGFLING_ALLOC_TRACE");
    g_traces = n ? std::max(1, std::atoi(n)) : 0;
  }
  if (g_traces == 0) return;
  --g_traces;
  // With the flag down, an allocation made while printing is neither counted nor led back into
  // this function.
  g_counting = false;  // backtrace_symbols allocates
  void* frames[24];
  const int n = backtrace(frames, 24);
  std::fprintf(stderr, "--- allocation %ld\n", g_allocations);
  backtrace_symbols_fd(frames, n, 2);
  g_counting = true;
}

void* counted(std::size_t n, std::size_t align) {
  if (g_counting) {
    ++g_allocations;
    trace();
  }
  // malloc(0) may return null, which the throwing forms would take for a failure.
  if (n == 0) n = 1;
  if (align <= alignof(std::max_align_t)) return std::malloc(n);
  // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become 163 /
  // 64 * 64 = 128.
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}

}  // namespace

namespace bench {
void countAllocations(bool on) { g_counting = on; }
long allocations() { return g_allocations; }
}  // namespace bench

void* operator new(std::size_t n) {
  if (void* p = counted(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = counted(n, std::size_t(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted(n, std::size_t(a));
}
// free accepts blocks from both malloc and aligned_alloc, so the deletes can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
