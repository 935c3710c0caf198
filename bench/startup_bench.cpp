// ragfling-bench startup [--runs N] [--binary PATH]: process start to the first simulated
// frame of the real game. Spawns `ragfling --headless --fixed-steps 1` (the splash scene
// loaded, one frame with a physics step, then a clean exit) N times and takes the median
// wall time from spawn to exit. Beside it, as often and interleaved, a baseline process:
// this binary, which links the same libraries, started only to open a SQLite database and
// exit, so the figure can be read against what any process of ours costs here. One run of
// each is a discarded warm-up. Goal: <= 60 ms. Prints the runs' spread and last
// `baseline_ms=B startup_ms=S`.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/benches.h"

extern char** environ;

namespace {

constexpr double kGoalMs = 60.0;

// The baseline child: opens (or creates) a database and reads from it, as the game's
// settings store does first.
int baselineChild(const char* dir) {
  sqlite3* db = nullptr;
  const std::string file = std::string(dir) + "/baseline.sqlite";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return 1;
  }
  const int rc = sqlite3_exec(db, "PRAGMA user_version", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc == SQLITE_OK ? 0 : 1;
}

// Wall milliseconds from spawn to exit; < 0 when the program failed.
double timeRun(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (err != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  const auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void report(const char* what, const std::vector<double>& v) {
  std::printf("%s: median %.1f ms, min %.1f, max %.1f (%zu runs)\n", what, median(v),
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), v.size());
}

}  // namespace

int runStartupBench(int argc, char** argv) {
  int runs = 21;
  std::string game;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--baseline-child") return baselineChild(argv[i + 1]);
    if (a == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--binary") game = argv[i + 1];
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (game.empty()) game = (self.parent_path() / "ragfling").string();
  if (!std::filesystem::is_regular_file(game)) {
    std::fprintf(stderr, "no game binary at %s (build the ragfling target, or pass --binary)\n", game.c_str());
    return 2;
  }
  const auto data =
      std::filesystem::temp_directory_path() / ("ragfling-bench-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(data, ec);
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // as headless runs do
  setenv("SDL_VIDEODRIVER", "offscreen", 0);

  const std::vector<std::string> baselineArgs{self.string(), "startup", "--baseline-child", data.string()};
  const std::vector<std::string> gameArgs{game,        "--headless",  "--fixed-steps", "1", "--data-dir",
                                          data.string(), "--log-level", "error"};
  std::vector<double> baseline, startup;
  int rc = 0;
  for (int i = 0; i <= runs && rc == 0; ++i) {  // run 0 warms the page cache and makes the files
    const double b = timeRun(baselineArgs);
    const double g = timeRun(gameArgs);
    if (b < 0 || g < 0) {
      std::fprintf(stderr, "%s failed\n", b < 0 ? "the baseline process" : "the game");
      rc = 2;
    } else if (i > 0) {
      baseline.push_back(b);
      startup.push_back(g);
    }
  }
  std::filesystem::remove_all(data, ec);
  if (rc != 0) return rc;
  report("baseline (this binary, same libraries, opens SQLite)", baseline);
  report("ragfling --headless --fixed-steps 1", startup);
  const double s = median(startup);
  std::printf("start to the first simulated frame: %.1f ms, %.1f ms above the baseline (goal <= %.0f ms)\n", s,
              s - median(baseline), kGoalMs);
  std::printf("baseline_ms=%.1f startup_ms=%.1f\n", median(baseline), s);
  return s <= kGoalMs ? 0 : 1;
}
