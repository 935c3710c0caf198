// ragfling-bench NAME [args...]: runs one named benchmark (bench/benches.h).
#include <cstdio>
#include <cstring>

#include "bench/benches.h"

namespace {

// The run function gets the arguments with the program's name dropped, so argv[0] is the
// benchmark's own name and options start at index 1: `ragfling-bench load --levels 5` reaches
// runLoadBench with argc 3.
struct Bench {
  const char* name;
  int (*run)(int argc, char** argv);
};

const Bench kBenches[] = {
    {"physics", runPhysicsBench},
    {"fling", runFlingBench},
    {"frame", runFrameBench},
    {"feel", runFeelBench},
    {"tracks", runTracksBench},
    {"memory", runMemoryBench},
    {"load", runLoadBench},
    {"startup", runStartupBench},
    {"softbody", runSoftBodyBench},
    {"articulation", runArticulationBench},
};

void usage() {
  std::fprintf(stderr, "usage: ragfling-bench NAME [args...]\nbenchmarks:");
  for (const Bench& b : kBenches) std::fprintf(stderr, " %s", b.name);
  std::fprintf(stderr, "\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage();
    return 2;
  }
  // The benchmark's return value becomes the exit code unchanged. A missing or unknown name exits
  // with 2 after listing the table's names.
  for (const Bench& b : kBenches)
    if (std::strcmp(argv[1], b.name) == 0) return b.run(argc - 1, argv + 1);
  std::fprintf(stderr, "unknown benchmark '%s'\n", argv[1]);
  usage();
  return 2;
}
