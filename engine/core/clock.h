#pragma once
// The frame clock is injected: real in the window, virtual in headless runs.
#include <chrono>

namespace rf {

class Clock {
 public:
  virtual ~Clock() = default;
  // Real seconds since the previous call (the first call returns one frame).
  virtual double advance() = 0;
};

// Each frame advances real and game time by exactly `step` (1/60 s by default).
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double step = 1.0 / 60.0) : step_(step) {}
  double advance() override { return step_; }
  void setStep(double s) { step_ = s; }

 private:
  double step_;
};

class RealClock final : public Clock {
 public:
  double advance() override {
    auto now = std::chrono::steady_clock::now();
    double dt = first_ ? 1.0 / 60.0 : std::chrono::duration<double>(now - last_).count();
    first_ = false;
    last_ = now;
    return dt;
  }

 private:
  bool first_ = true;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace rf
