#include "engine/app/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace rf {

FramePacer::FramePacer(double refreshHz)
    : interval_(1.0 / (std::isfinite(refreshHz) && refreshHz > 0 ? refreshHz : 60.0)) {}

double FramePacer::sleepAfter(double busySeconds) {
  const double busy = std::isfinite(busySeconds) ? std::max(busySeconds, 0.0) : interval_;
  // Smoothed over ~8 frames, so one quick swap (a missed vblank caught up) does not start
  // the sleeps, and a stall does not stop them for long.
  average_ = average_ < 0 ? busy : average_ + (busy - average_) / 8.0;
  if (swapPaces()) return 0.0;
  return std::max(0.0, interval_ - busy);
}

}  // namespace rf
