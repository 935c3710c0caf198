// ragfling-bench fling [--runs N] [--seed S]: the figure under the game's roughest
// handling, in the real levels. Run k plays level 1 + (S + k - 1) mod 70 as the game
// sets it up (room, walls, the drag controller's own spring and damping, the figure
// prefab with its break components). After the figure has stood for 0.5 s, the finger
// touches a random limb and makes one to three strokes to random screen points at 2 to
// 8 screen heights per second (the fastest a finger goes). Then either it holds still
// for 2.5 s (a held figure must come to rest) or lets go in mid-stroke, a flick; a
// moment later half of the flung runs take a hazard hit: a random limb is broken
// (headCollisionBreak.explode, as hazards do) and pushed with 10 000 x its mass for one
// step (200 units/s). Every run then goes on for 2.5 s; hard landings break figures.
//
// Measured after every physics step (FigureProbe): the widest gap between the two
// pivots of a holding joint (goal <= 1 cm; broken joints do not count), the deepest
// penetration of a figure body into the floor or a wall in the pose the step ends in
// (a contact test; goal <= 2 cm), and for held runs the time from the finger stopping until
// every limb of the held figure is slower than 0.1 m/s for good (goal <= 2 s). A hold in
// which a hazard pushed the held figure (some limb by enough for 0.1 m/s or 1 rad/s,
// Rigidbody::pushedSpeed / pushedSpin) is in a force field: it is counted apart and
// not judged by the rest goal.
//
// Prints the runs over a goal, the extremes and, last,
// `gap_cm=G penetration_cm=P rest_s=R rest_in_field=F over=K`; exits 1 when any run is
// over a goal.
#include "bench/benches.h"
#include "bench/figure_runs.h"

int runFlingBench(int argc, char** argv) {
  bench::RunOptions o;
  o.runs = 100;
  o.flings = true;
  return bench::runFigureRuns(argc, argv, o, "fling");
}
