// ragfling-bench memory [--levels N] [--windowed-levels N] [--no-windowed]: the game's
// peak resident memory, measured the way a player runs it. The game binary beside this
// one plays its levels by their stored solutions in a child process, with a fresh data
// folder and the dummy sound driver (so the mixer opens and holds its clips, as with a
// real sound card); the peak is the kernel's high-water mark of the child's resident set
// (getrusage, as /usr/bin/time -v reports it), in MiB.
//  - headless: `ragfling --headless --autoplay --levels 70` (goal 40 MB);
//  - windowed: `ragfling --autoplay --levels 3` in a real window, at real time (goal
//    120 MB). On $DISPLAY when there is one; otherwise on an Xvfb server of its own
//    when Xvfb is installed; otherwise in a window on SDL's offscreen driver. Where no
//    GL context can be had at all the windowed run is skipped with a note.
// While a run goes, the child's memory map is read each time its high-water mark rises; the
// one read at the peak is printed under the run, split into what holds it (the GL driver's
// code, the heap, anonymous maps such as the driver's render targets and textures and the
// malloc arenas of worker threads, the game's own code, other libraries), so a miss says
// where to look.
// Prints one line per run and last `headless_peak_rss_mb=A windowed_peak_rss_mb=B`
// (B is `skipped` when there was no windowed run). Exit code 1 when a run is over its
// goal or does not win every level it plays.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/benches.h"
#include "engine/io/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr double kHeadlessGoalMb = 40;
constexpr double kWindowedGoalMb = 120;

// Resident memory of a process by what holds it, from /proc/PID/smaps (KiB).
struct MemoryMap {
  long total = 0;
  std::map<std::string, long> parts;
  std::map<std::string, long> others;  // "other libraries and files" by file name
};

std::string mappingKind(const std::string& path, const std::string& game) {
  if (path.empty()) return "anonymous maps (driver targets and textures, worker threads' malloc arenas, stacks)";
  if (path == "[heap]") return "heap (malloc: game data, sound, fonts, driver objects)";
  if (path.find("libLLVM") != std::string::npos) return "GL driver: LLVM code";
  if (path.find("/dri/") != std::string::npos) return "GL driver: Mesa";
  if (path.find("SYSV") != std::string::npos) return "window back buffer shared with X";
  if (path == game) return "game code";
  if (path[0] == '[') return "stacks and kernel pages";
  return "other libraries and files";
}

bool readMemoryMap(pid_t pid, const std::string& game, MemoryMap& out) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  if (!in) return false;
  MemoryMap m;
  std::string kind, file;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      // address perms offset dev inode [path]
      std::istringstream fields(line);
      std::string skip, path;
      for (int i = 0; i < 5; ++i) fields >> skip;
      fields >> path;
      kind = mappingKind(path, game);
      file = fs::path(path).filename().string();
    } else if (line.rfind("Rss:", 0) == 0) {
      const long kb = std::atol(line.c_str() + 4);
      m.parts[kind] += kb;
      if (kind == "other libraries and files") m.others[file] += kb;
      m.total += kb;
    }
  }
  if (m.total == 0) return false;
  out = std::move(m);
  return true;
}

long highWaterKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Child {
  int exitCode = -1;
  double peakMb = 0;
  MemoryMap atPeak;      // the memory map read nearest the peak
  long atPeakHwmKb = 0;  // the high-water mark when it was read
  std::string lastLine;  // the run's summary, `won K of N levels`
  bool noGl = false;     // the game found no window with GL to open
};

fs::path besideMe(const std::string& name) { return fs::read_symlink("/proc/self/exe").parent_path() / name; }

// Runs argv with env added to ours, output to `log`; waits and takes its rusage.
std::optional<Child> runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const fs::path& log) {
  pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Child c;
  const std::string game = fs::path(argv[0]).lexically_normal().string();
  // Polls until the child ends, reading its map whenever the high-water mark has risen.
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return std::nullopt;
    const long hwm = highWaterKb(pid);
    if (hwm > c.atPeakHwmKb && readMemoryMap(pid, game, c.atPeak)) c.atPeakHwmKb = hwm;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  c.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  c.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("won ", 0) == 0)
      c.lastLine = line;
    else if (line.find("could not open a window with OpenGL") != std::string::npos)
      c.noGl = true;
  return c;
}

// An Xvfb server on a display number it picks itself (-displayfd), local sockets only.
struct Xvfb {
  pid_t pid = -1;
  std::string display;

  bool start() {
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    const char* exe = nullptr;
    for (const char* c : candidates)
      if (access(c, X_OK) == 0) exe = c;
    if (!exe) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      const std::string fd = std::to_string(fds[1]);
      execl(exe, exe, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    size_t got = 0;
    // The server writes its display number once it accepts clients.
    while (got < sizeof buf - 1) {
      ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
      if (n <= 0) break;
      got += size_t(n);
      if (std::memchr(buf, '\n', got)) break;
    }
    close(fds[0]);
    const int number = std::atoi(buf);
    if (got == 0 || (number == 0 && buf[0] != '0')) {
      stop();
      return false;
    }
    display = ":" + std::to_string(number);
    return true;
  }
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~Xvfb() { stop(); }
};

// Where the resident memory sat at (or just before) the peak, largest first.
void printHints(const Child& c) {
  if (c.atPeak.total == 0) return;
  std::vector<std::pair<long, std::string>> parts;
  for (const auto& [kind, kb] : c.atPeak.parts) parts.emplace_back(kb, kind);
  std::sort(parts.rbegin(), parts.rend());
  std::printf("         at %.1f MB resident (high-water %.1f MB):\n", double(c.atPeak.total) / 1024.0,
              double(c.atPeakHwmKb) / 1024.0);
  std::vector<std::pair<long, std::string>> others;
  for (const auto& [file, kb] : c.atPeak.others) others.emplace_back(kb, file);
  std::sort(others.rbegin(), others.rend());
  for (const auto& [kb, kind] : parts) {
    if (kb < 512) continue;
    std::string detail;
    if (kind == "other libraries and files" && !others.empty()) {
      detail = " (largest:";
      for (size_t i = 0; i < std::min<size_t>(4, others.size()); ++i) {
        char part[160];
        std::snprintf(part, sizeof part, "%s %s %.1f", i ? "," : "", others[i].second.c_str(),
                      double(others[i].first) / 1024.0);
        detail += part;
      }
      detail += ")";
    }
    std::printf("         %7.1f MB  %s%s\n", double(kb) / 1024.0, kind.c_str(), detail.c_str());
  }
}

struct Run {
  bool ran = false;
  double peakMb = 0;
  bool ok = false;
};

Run measure(const char* what, double goalMb, std::vector<std::string> args, const std::vector<std::string>& env,
            const fs::path& work, const std::string& where) {
  static int serial = 0;
  const fs::path data = work / ("data-" + std::to_string(++serial));
  const fs::path log = work / ("run-" + std::to_string(serial) + ".log");
  fs::create_directories(data);
  args.insert(args.begin(), besideMe("ragfling").string());
  args.insert(args.end(), {"--data-dir", data.string(), "--assets", rf::assetRoot().string()});
  std::string command;
  for (size_t i = 0; i < args.size() - 4; ++i) command += (i ? " " : "") + fs::path(args[i]).filename().string();
  const auto t0 = std::chrono::steady_clock::now();
  auto child = runChild(args, env, log);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Run r;
  if (!child) {
    std::printf("%s: could not start %s\n", what, command.c_str());
    return r;
  }
  if (child->noGl) return r;
  r.ran = true;
  r.peakMb = child->peakMb;
  const bool allWon = child->exitCode == 0;
  r.ok = allWon && r.peakMb <= goalMb;
  std::printf("%-8s %-44s %s: peak RSS %6.1f MB (goal %.0f MB) %s, exit %d, %.1f s%s\n", what, command.c_str(),
              where.c_str(), r.peakMb, goalMb, child->lastLine.empty() ? "no summary" : child->lastLine.c_str(),
              child->exitCode, seconds, r.peakMb > goalMb ? "  OVER GOAL" : "");
  if (!allWon) std::printf("         the run did not win every level; its log: %s\n", log.c_str());
  printHints(*child);
  return r;
}

}  // namespace

int runMemoryBench(int argc, char** argv) {
  int levels = 70, windowedLevels = 3;
  bool windowed = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--levels" && i + 1 < argc) {
      levels = std::atoi(argv[++i]);
    } else if (a == "--windowed-levels" && i + 1 < argc) {
      windowedLevels = std::atoi(argv[++i]);
    } else if (a == "--no-windowed") {
      windowed = false;
    } else {
      std::fprintf(stderr, "usage: ragfling-bench memory [--levels N] [--windowed-levels N] [--no-windowed]\n");
      return 2;
    }
  }
  if (levels < 1 || windowedLevels < 1) {
    std::fprintf(stderr, "memory: level counts must be >= 1\n");
    return 2;
  }
  if (!fs::exists(besideMe("ragfling"))) {
    std::fprintf(stderr, "memory: no game binary at %s (build the ragfling target)\n", besideMe("ragfling").c_str());
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / ("ragfling-bench-memory-" + std::to_string(getpid()));
  fs::create_directories(work);

  bool ok = true;
  const Run headless = measure("headless", kHeadlessGoalMb,
                               {"--headless", "--autoplay", "--levels", std::to_string(levels)},
                               {"SDL_AUDIODRIVER=dummy"}, work, "null renderer");
  ok = ok && headless.ok;

  Run win;
  std::string skipped;
  if (windowed) {
    const std::vector<std::string> args{"--autoplay", "--levels", std::to_string(windowedLevels)};
    const char* display = std::getenv("DISPLAY");
    Xvfb xvfb;
    if (display && *display) {
      win = measure("windowed", kWindowedGoalMb, args, {"SDL_AUDIODRIVER=dummy"}, work,
                    std::string("on DISPLAY ") + display);
    } else if (xvfb.start()) {
      win = measure("windowed", kWindowedGoalMb, args,
                    {"SDL_AUDIODRIVER=dummy", "DISPLAY=" + xvfb.display, "SDL_VIDEODRIVER=x11"}, work,
                    "on Xvfb " + xvfb.display);
    } else {
      win = measure("windowed", kWindowedGoalMb, args, {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=offscreen"}, work,
                    "offscreen window (no display, no Xvfb)");
    }
    if (!win.ran) skipped = "no window with OpenGL 3.3 could be opened here";
    ok = ok && (!win.ran || win.ok);
  } else {
    skipped = "--no-windowed";
  }
  if (!skipped.empty()) std::printf("windowed run skipped: %s\n", skipped.c_str());

  std::error_code ec;
  fs::remove_all(work, ec);
  char windowedFigure[32] = "skipped";
  if (win.ran) std::snprintf(windowedFigure, sizeof windowedFigure, "%.1f", win.peakMb);
  std::printf("headless_peak_rss_mb=%.1f windowed_peak_rss_mb=%s\n", headless.peakMb, windowedFigure);
  return ok ? 0 : 1;
}
