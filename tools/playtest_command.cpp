/*
 * Shares the chosen levels among forked worker processes and prints their results in play order.
 * startWorker forks a child that plays its part with playLevel and writes one line per level into
 * a pipe; playtest reads the pipes in the same rotation, prints each result and ends with the
 * summary line. The options live in one file-wide struct that must be filled by parsing before the
 * fork, since the children read the tries and the seed from their copy of it.
 */
#include "tools/playtest_command.h"

#include <CLI/CLI.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/play_order.h"
#include "tools/level_selection.h"
#include "tools/naive_player.h"

namespace tools {
namespace {

struct Options {
  CLI::App* cmd = nullptr;
  std::vector<std::string> levels;
  int tries = 30;
  uint64_t seed = 1;
  // 0 means not given, as the option itself accepts 1 to 64.
  int jobs = 0;
} g;

// The parent's end of one child; a null `in` tells the caller that the start failed.
struct Worker {
  pid_t pid = -1;
  FILE* in = nullptr;
};

// Each worker plays every jobs-th level and writes "index tries by error" lines (by: what
// broke the figure, "-" when nothing did).
Worker startWorker(const std::vector<int>& indices, const std::vector<int>& order, int w, int jobs) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  // Emptied before the fork so that the child does not inherit a copy of text still waiting to be
  // printed.
  std::cout.flush();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    FILE* out = fdopen(fds[1], "w");
    // With 3 jobs, worker 1 takes entries 1, 4, 7 and so on. The reading loop in playtest relies
    // on this same pattern.
    for (size_t k = size_t(w); k < indices.size(); k += size_t(jobs)) {
      const int i = indices[k];
      std::string by, error;
      const int t = playLevel(i, order[size_t(i)] + 1, g.tries, g.seed, by, error);
      // A line break in the error would split the record, and a space in `by` would end its field
      // early. The error comes last, so it may keep its spaces.
      std::replace(error.begin(), error.end(), '\n', ' ');
      std::replace(by.begin(), by.end(), ' ', '_');
      std::fprintf(out, "%d %d %s %s\n", i, t, by.empty() ? "-" : by.c_str(), error.c_str());
      // A pipe is fully buffered, so without this the parent would see results late and in
      // batches.
      std::fflush(out);
    }
    std::fclose(out);
    // Leaves without running the exit handlers and static destructors copied from the parent.
    _exit(0);
  }
  // While the parent held this write end, fgets could never see the end of the pipe after a child
  // died.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {};
  }
  return {pid, fdopen(fds[0], "r")};
}

int playtest() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // the player listens to nothing
  // Read from the file, not a booted game: the workers are forked from this process, and
  // a thread left by a boot (the sound device's, the prefab warm-up's) could hold a lock
  // at the fork that a worker then waits on for ever.
  const std::vector<int> order = game::playOrder();
  std::string error;
  if (order.empty()) {
    std::cerr << "playtest: no level order table 'levelss' in the Gameplay scene\n";
    return 1;
  }
  std::vector<int> indices;
  if (!selectLevels(g.levels, order, indices, error)) {
    std::cerr << error << "\n";
    return 2;
  }
  const int hw = int(std::max(1u, std::thread::hardware_concurrency()));
  // Held to the number of levels so no worker is idle: two levels with --jobs 8 start two workers.
  const int jobs = std::clamp(g.jobs > 0 ? g.jobs : std::min(4, hw), 1, int(indices.size()));
  std::vector<Worker> workers;
  for (int w = 0; w < jobs; ++w) {
    workers.push_back(startWorker(indices, order, w, jobs));
    if (!workers.back().in) {
      std::cerr << "playtest: could not start a worker process\n";
      return 1;
    }
  }
  // Results arrive in any order; they are printed in play order as soon as they can be.
  struct Result {
    int tries = -1;
    std::string by, error;
  };
  std::map<int, Result> done;
  std::vector<int> tries;
  size_t printed = 0;
  int rc = 0;
  auto flush = [&] {
    while (printed < indices.size() && done.count(indices[printed])) {
      const int i = indices[printed];
      const auto& [t, by, err] = done[i];
      char name[16];
      std::snprintf(name, sizeof name, "level%03d", order[size_t(i)] + 1);
      std::cout << "#" << i + 1 << " " << name << ": ";
      if (t > 0)
        std::cout << "won in " << t << (by.empty() ? "" : " by " + by) << "\n";
      else if (t == 0)
        std::cout << "not won in " << g.tries << "\n";
      else
        std::cout << "cannot play: " << err << "\n";
      if (t < 0) rc = 1;
      // A level that could not be played enters the summary as 0, and so counts as not won.
      tries.push_back(std::max(t, 0));
      ++printed;
    }
    std::cout.flush();
  };
  for (size_t k = 0; k < indices.size(); ++k) {
    // Entry k was given to worker k % jobs, so its next unread line is the one for this level;
    // fgets waits until it is written.
    Worker& w = workers[k % size_t(jobs)];
    char line[4096];
    // These values stand when the pipe ends early, so the level is reported as one that cannot be
    // played.
    int i = indices[k], t = -1;
    std::string by, err = "worker stopped";
    if (w.in && std::fgets(line, sizeof line, w.in)) {
      int used = 0;
      char kind[256] = "";
      // %n is not counted in the result, so 3 means that all fields were read. It stores where the
      // error text begins; with no error, the blank before it has already consumed the line break
      // and err is empty.
      if (std::sscanf(line, "%d %d %255s %n", &i, &t, kind, &used) >= 3) {
        by = std::string(kind) == "-" ? "" : kind;
        err = line + used;
        if (!err.empty() && err.back() == '\n') err.pop_back();
      }
    }
    done[i] = {t, by, err};
    flush();
  }
  for (Worker& w : workers) {
    if (w.in) std::fclose(w.in);
    int status = 0;
    waitpid(w.pid, &status, 0);
  }
  std::cout << summaryLine(tries, g.tries) << std::endl;
  return rc;
}

}  // namespace

void addPlaytestCommand(CLI::App& app) {
  g.cmd = app.add_subcommand("playtest",
                             "Play levels with seeded random grabs and flings (a try: one fling per figure, 3 s "
                             "each, aimed at a figure still whole); print the tries each needed and a summary "
                             "of the difficulty curve");
  g.cmd->add_option("levels", g.levels,
                    "play positions (7), ranges (1-10) or scene names (level007); default all, in play order");
  g.cmd->add_option("--tries", g.tries, "tries per level before it counts as not won")
      ->check(CLI::Range(1, 1000));
  g.cmd->add_option("--seed", g.seed, "seed of the random player");
  g.cmd->add_option("--jobs", g.jobs, "worker processes (default: up to 4)")->check(CLI::Range(1, 64));
}

bool runPlaytestCommand(int& exitCode) {
  // A subcommand converts to true once it was parsed; false lets the caller try the next command.
  if (!g.cmd || !*g.cmd) return false;
  exitCode = playtest();
  return true;
}

}  // namespace tools
