#pragma once
// The seeded figure runs shared by `ragfling-bench fling` and `ragfling-bench tracks`
// (see those files for what each run does and what is measured).
namespace bench {

struct RunOptions {
  int runs = 100;
  unsigned seed = 1;
  // fling: touch a limb, strokes at 2..8 screen heights/s, flick or hold, hazard hits.
  // tracks: random human-speed tracks anywhere on the screen, no hazards.
  bool flings = true;
};

int runFigureRuns(int argc, char** argv, RunOptions o, const char* name);

}  // namespace bench
