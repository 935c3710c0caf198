#pragma once
// Starts one of the built programs in the background, so a test can watch its output as
// it comes and send it signals: the run_binary.h helper only sees a run once it is over.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/run_binary.h"

namespace e2e {

class Spawned {
 public:
  // Splits `args` at spaces (no quoting: keep paths free of spaces).
  Spawned(const std::string& program, const std::string& args) {
    std::vector<std::string> argv{binary(program).string()};
    for (size_t at = 0; at < args.size();) {
      size_t end = args.find(' ', at);
      if (end == std::string::npos) end = args.size();
      if (end > at) argv.push_back(args.substr(at, end - at));
      at = end + 1;
    }
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("SDL_", 0) != 0) env.emplace_back(*e);
    // Everything the child needs is made before the fork.
    std::vector<char*> rawArgs, rawEnv;
    for (auto& a : argv) rawArgs.push_back(a.data());
    for (auto& e : env) rawEnv.push_back(e.data());
    rawArgs.push_back(nullptr);
    rawEnv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      execve(rawArgs[0], rawArgs.data(), rawEnv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Spawned() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  // Reads output until `text` has appeared (true) or the time is up or the output ends.
  bool waitFor(const std::string& text, double seconds) {
    const auto end = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    while (out_.find(text) == std::string::npos) {
      if (!readSome(end)) return false;
    }
    return true;
  }

  void signal(int sig) { kill(pid_, sig); }

  // Waits for the program to end, reading the rest of its output. False when it is still
  // running after `seconds` (it is then killed).
  bool wait(double seconds) {
    const auto end = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    while (readSome(end)) {
    }
    int status = 0;
    pid_t got = 0;
    while ((got = waitpid(pid_, &status, WNOHANG)) == 0 && clock::now() < end) usleep(10'000);
    if (got != pid_) return false;
    reaped_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    termSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
  }

  const std::string& out() const { return out_; }
  int exitCode() const { return exitCode_; }
  int termSignal() const { return termSignal_; }

 private:
  using clock = std::chrono::steady_clock;

  // One read of what is there; false at the end of the output or when the time is up.
  bool readSome(clock::time_point end) {
    if (fd_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  int exitCode_ = -1;
  int termSignal_ = 0;
  std::string out_;
};

}  // namespace e2e
