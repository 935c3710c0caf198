// ragfling-bench tracks [--runs N] [--seed S]: seeded random pointer tracks at human
// speed on the real levels. Run k plays level 1 + (S + k - 1) mod 70 as the game sets
// it up; after the figure has stood for 0.5 s, one to three touches (mostly on a limb,
// some anywhere on the screen) each make one to four strokes to random screen points at
// 0.3 to 8 screen heights per second with short pauses, some ending in a 2.5 s hold,
// and let go. Measured and judged as in `ragfling-bench fling` (figure_runs.cpp): the
// widest joint gap (<= 1 cm), the deepest floor or wall penetration (<= 2 cm), the
// time a held figure takes to come to rest (<= 2 s; holds in a hazard's force field
// counted apart in rest_in_field). Prints its figures last and exits 1 when a run is
// over a goal.
#include "bench/benches.h"
#include "bench/figure_runs.h"

int runTracksBench(int argc, char** argv) {
  bench::RunOptions o;
  o.runs = 200;
  o.flings = false;
  return bench::runFigureRuns(argc, argv, o, "tracks");
}
