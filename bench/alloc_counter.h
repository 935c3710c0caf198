#pragma once
// Counts C++ heap allocations of the whole ragfling-bench binary while counting is on
// (alloc_counter.cpp replaces every form of operator new and delete).
namespace bench {

void countAllocations(bool on);
long allocations();
// With RAGFLING_ALLOC_TRACE=N, the first N counted allocations print a backtrace.

}  // namespace bench
