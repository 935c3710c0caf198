#pragma once
// One background thread that makes the stores' durable writes (settings, analytics) in
// the order they were asked for, so a frame that stores something (a win) does not wait
// for SQLite and its system calls. Off (the default, and in tests) a job runs at once in
// the caller, as before. The app turns it on at start.
//
// What a store hands over here is in memory until the job has run, a fraction of a
// millisecond later: a normal exit, closing a store and drain() wait for it; only a
// crash of the process in that window loses it. Owners drain before they destroy what
// their jobs touch. Main thread only (post, drain, setEnabled).
#include <functional>

namespace rf {

class WriteBehind {
 public:
  // Turning it off waits for the jobs already handed over.
  static void setEnabled(bool on);
  static bool enabled();
  // Runs `job` on the writer thread after every job posted before it (at once when off).
  static void post(std::function<void()> job);
  // Returns when every job posted so far has run.
  static void drain();
};

}  // namespace rf
