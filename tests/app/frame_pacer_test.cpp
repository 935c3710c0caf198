#include "engine/app/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePacer, ASwapThatReturnsAtOnceIsPacedToTheDisplay) {
  rf::FramePacer pacer(60);
  // 2 ms of work and a swap that does not wait: sleep the rest of the 16.7 ms.
  for (int i = 0; i < 30; ++i) EXPECT_NEAR(pacer.sleepAfter(0.002), 1.0 / 60 - 0.002, 1e-9) << i;
  EXPECT_FALSE(pacer.swapPaces());
}

TEST(FramePacer, AVsyncedSwapIsLeftToPaceItself) {
  rf::FramePacer pacer(144);
  // The swap blocks to the refresh, give or take the scheduler.
  const double jitter[] = {0, 0.0004, -0.0005, 0.0002, -0.0003};
  for (int i = 0; i < 50; ++i) EXPECT_EQ(pacer.sleepAfter(1.0 / 144 + jitter[i % 5]), 0.0) << i;
  EXPECT_TRUE(pacer.swapPaces());
}

TEST(FramePacer, SwitchesWhenTheDriverStartsOrStopsWaiting) {
  rf::FramePacer pacer(60);
  for (int i = 0; i < 40; ++i) pacer.sleepAfter(1.0 / 60);  // vsync holds
  // One quick frame (a late frame caught up) does not start the sleeps...
  EXPECT_EQ(pacer.sleepAfter(0.001), 0.0);
  EXPECT_EQ(pacer.sleepAfter(1.0 / 60), 0.0);
  // ...but a driver that stops waiting is noticed within a few frames,
  int frames = 0;
  while (pacer.sleepAfter(0.001) == 0.0) ASSERT_LT(++frames, 10);
  // and one that starts again (the window shown on a real display) as well.
  frames = 0;
  while (pacer.sleepAfter(1.0 / 60) > 0.0) ASSERT_LT(++frames, 20);
}

TEST(FramePacer, SlowFramesAndOddInputsNeverSleep) {
  rf::FramePacer slow(60);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(slow.sleepAfter(0.030), 0.0);  // behind already
  struct Case {
    double hz;
    double interval;
  } cases[] = {{0, 1.0 / 60}, {-5, 1.0 / 60}, {1.0 / 0.0, 1.0 / 60}, {75, 1.0 / 75}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(rf::FramePacer(c.hz).interval(), c.interval) << c.hz;
  rf::FramePacer back(60);
  EXPECT_DOUBLE_EQ(back.sleepAfter(-0.004), 1.0 / 60);  // a clock that went back: one interval at most
  rf::FramePacer nan(60);
  EXPECT_EQ(nan.sleepAfter(0.0 / 0.0), 0.0);
}

}  // namespace
