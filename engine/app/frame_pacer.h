#pragma once
// Frame pacing for the window. A vsynced swap blocks until the display's refresh, so the
// frame loop runs at the display's rate by itself. Some drivers (software GL, X servers
// without a real display, compositors that drop the request) return from the swap at
// once, and the loop would then spin hundreds of frames a second. The pacer watches how
// long each frame's own work and swap take (its sleep left out); while that stays well
// under the display's interval, the swap is not waiting for the display, and it asks for
// a sleep to the end of the interval instead.
//
// Pure and clock-free: the runner measures, the pacer decides.

namespace rf {

class FramePacer {
 public:
  // refreshHz: the display's refresh rate; 0 or less when unknown (taken as 60).
  explicit FramePacer(double refreshHz);

  // busySeconds: from the end of the previous frame's sleep to the return of this frame's
  // swap. Returns how long to sleep before the next frame starts (0 when the swap paces).
  double sleepAfter(double busySeconds);

  double interval() const { return interval_; }
  // Whether the swaps so far look like they wait for the display.
  bool swapPaces() const { return average_ >= kPacedShare * interval_; }

  // A frame that takes at least this share of the interval is taken as paced by the swap:
  // vsync plus timing jitter lands near 1, a swap that returns at once well below it.
  static constexpr double kPacedShare = 0.8;

 private:
  double interval_;
  double average_ = -1;  // smoothed busy time; negative until the first frame
};

}  // namespace rf
