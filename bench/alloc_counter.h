#pragma once
// Counts C++ heap allocations of the whole binary that links alloc_counter.cpp
// (ragfling-bench, the physics tests) made by the thread that turned counting on, while
// it is on: it replaces every form of operator new and delete, so no memory is freed by
// another allocator than made it.
namespace bench {

void countAllocations(bool on);  // for the calling thread
long allocations();
// With RAGFLING_ALLOC_TRACE=N, the first N counted allocations print a backtrace.

}  // namespace bench
