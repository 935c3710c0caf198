/*
 * Checks everything that runs on the engine's clock: fixed steps, calls delayed by name, and
 * coroutine routines that wait for time or for a point in the frame. Tests advance the clock in
 * frames of 1/60 s and change the time scale to tell scaled waits from real ones. The last test
 * builds engines of its own, to show that a scene's steps, clock and random numbers do not depend
 * on what ran before it.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/scene.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace {

struct Ticker : rf::Behaviour {
  int calls = 0;
  int fixedSteps = 0;
  std::vector<std::string> events;
  void Tick() { ++calls; }
  void fixedUpdate() override { ++fixedSteps; }
  // invoke() and its relatives are given the method as text, so Tick has to be registered under
  // that name.
  static void reflect(rf::TypeBuilder<Ticker>& t) { t.method("Tick", &Ticker::Tick); }

  rf::Routine scaledWait(double s) {
    co_await rf::waitSeconds(s);
    events.push_back("scaled");
  }
  rf::Routine realWait(double s) {
    co_await rf::waitRealSeconds(s);
    events.push_back("real");
  }
  rf::Routine child() {
    events.push_back("child");
    co_await rf::nextFrame();
    events.push_back("child done");
  }
  rf::Routine parent() {
    events.push_back("parent");
    co_await child();
    events.push_back("parent done");
    co_await rf::endOfFrame();
    events.push_back("end of frame");
  }
};

struct SchedulingTest : ::testing::Test {
  SchedulingTest() { rf::registerType<Ticker>("Ticker"); }
  // The order of the members matters: the object below is created in this engine's world, so the
  // engine must exist first.
  rf::Engine engine;
  Ticker* t = rf::GameObject::create("t")->addComponent<Ticker>();
  // Adding 0.5 rounds to the nearest frame. Otherwise a product such as 1.9 * 60 that fell just
  // under 114 would lose a frame.
  void seconds(double s) { engine.runFrames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(SchedulingTest, FixedStepsFollowScaledTime) {
  struct Row {
    float scale;
    double seconds;
    int steps;
  };
  // One second at scale 1 holds 1 / 0.02 = 50 steps. Only the counter is reset between rows; each
  // row covers a whole number of steps, so no part of a step is carried into the next.
  for (Row r : {Row{1, 1, 50}, Row{0.5f, 1, 25}, Row{2, 1, 100}, Row{0, 2, 0}}) {
    t->fixedSteps = 0;
    rf::Time::setTimeScale(r.scale);
    seconds(r.seconds);
    EXPECT_EQ(t->fixedSteps, r.steps) << "time scale " << r.scale;
  }
}

TEST_F(SchedulingTest, DelayedCallsRunInScaledTimeAndCanBeCancelled) {
  t->invoke("Tick", 2.0f);
  EXPECT_TRUE(t->isInvoking("Tick"));
  seconds(1.9);
  EXPECT_EQ(t->calls, 0);
  // 114 and 12 frames make 2.1 s, just past the 2 s delay.
  seconds(0.2);
  EXPECT_EQ(t->calls, 1);
  EXPECT_FALSE(t->isInvoking("Tick"));

  t->invoke("Tick", 0.5f);
  t->cancelInvoke("Tick");
  seconds(1);
  EXPECT_EQ(t->calls, 1) << "a cancelled call never runs";

  t->invoke("Tick", 0.5f);
  rf::Time::setTimeScale(0);
  seconds(3);
  EXPECT_EQ(t->calls, 1) << "scaled time stands still";
  rf::Time::setTimeScale(1);
  seconds(0.6);
  EXPECT_EQ(t->calls, 2);

  t->invokeRepeating("Tick", 0.1f, 0.5f);
  // A third call would be due at 1.1 s. The two earlier calls plus these two make 4.
  seconds(1.05);
  EXPECT_EQ(t->calls, 4) << "at 0.1 s and 0.6 s";
  // Without a name it cancels whatever is pending, including the repetition.
  t->cancelInvoke();
  seconds(1);
  EXPECT_EQ(t->calls, 4);
}

TEST_F(SchedulingTest, RealTimeWaitsIgnoreTheTimeScale) {
  rf::Time::setTimeScale(0);
  t->startRoutine(t->realWait(2));
  t->startRoutine(t->scaledWait(2));
  seconds(1.95);
  EXPECT_TRUE(t->events.empty());
  // 117 frames and 6 more make 2.05 s, past the real wait.
  seconds(0.1);
  EXPECT_EQ(t->events, std::vector<std::string>{"real"});
  seconds(10);
  EXPECT_EQ(t->events, std::vector<std::string>{"real"}) << "a scaled wait does not end at time scale 0";
  rf::Time::setTimeScale(1);
  // The scaled wait has made no progress so far, so it still needs its full 2 s.
  seconds(2.05);
  EXPECT_EQ(t->events, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(SchedulingTest, NestedRoutinesAndEndOfFrame) {
  t->startRoutine(t->parent());
  EXPECT_EQ(t->events, (std::vector<std::string>{"parent", "child"})) << "runs at once up to the first wait";
  // A single frame carries the whole chain: the child ends, its parent resumes in the same frame,
  // and the end-of-frame wait is met before frame() returns.
  engine.frame();
  EXPECT_EQ(t->events,
            (std::vector<std::string>{"parent", "child", "child done", "parent done", "end of frame"}));
}

TEST_F(SchedulingTest, RoutinesStopWithTheirObject) {
  t->startRoutine(t->scaledWait(1));
  t->gameObject()->setActive(false);
  // Activating the object again does not bring the stopped routine back.
  t->gameObject()->setActive(true);
  seconds(2);
  EXPECT_TRUE(t->events.empty()) << "deactivation stops routines";

  t->startRoutine(t->scaledWait(1));
  // The routine is still waiting when its object goes. From the next frame on, t dangles and must
  // not be used.
  rf::destroy(t->gameObject());
  engine.frame();
  seconds(2);  // the frame is gone: nothing may touch it
}

// A scene starts on its own fixed-step phase and random stream, whatever ran before it:
// the frames that get a fixed step, the level's clock and the numbers drawn are those of
// a first load.
TEST(SceneStart, FixedStepsAndRandomNumbersDoNotDependOnWhatRanBefore) {
  struct Start {
    std::vector<int> steps;  // fixed steps in each frame from the load
    std::vector<double> levelTimes;  // the level's clock, bit for bit
    float firstDraw = 0;
  };
  auto play = [](int framesBefore) {
    rf::Engine engine;
    // Each run has the same seed, but the loop below draws one number a frame, so the stream
    // stands elsewhere when the level loads.
    rf::Random::seed(11);
    Ticker* ticker = nullptr;
    engine.scenes().addScene("before", [](rf::Scene& s, std::string&) { return s.createObject("x") != nullptr; });
    engine.scenes().addScene("level", [&](rf::Scene& s, std::string&) {
      ticker = s.createObject("t")->addComponent<Ticker>();
      return true;
    });
    EXPECT_TRUE(engine.scenes().loadNow("before"));
    for (int i = 0; i < framesBefore; ++i) {
      engine.frame();
      rf::Random::value();
    }
    engine.scenes().loadScene("level");  // takes effect in the next frame, as the game's loads do
    Start out;
    for (int i = 0; i < 9; ++i) {
      // Null before the first frame, because the level is built inside it.
      const int before = ticker ? ticker->fixedSteps : 0;
      engine.frame();
      out.steps.push_back(ticker->fixedSteps - before);
      out.levelTimes.push_back(rf::Time::timeSinceLevelLoad());
      if (i == 0) out.firstDraw = rf::Random::value();
    }
    return out;
  };
  const Start first = play(0);
  // After n frames, n / 60 / 0.02 steps are due, rounded down: 0, 1, 2, 3, 4, 5, 5, 6, 7. The
  // seventh frame reaches only 5.83, so it gets none.
  EXPECT_EQ(first.steps, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1})) << "1/60 s frames, 0.02 s steps";
  // Six frames last 0.1 s, exactly five steps, so 1 to 5 cover the other phases a load can fall
  // on. 31 adds a longer run.
  for (int before : {1, 2, 3, 4, 5, 31}) {
    const Start later = play(before);
    EXPECT_EQ(later.steps, first.steps) << before << " frames before";
    // Exact equality of doubles: a level clock worked out from a larger running time could differ
    // in its last bits.
    EXPECT_EQ(later.levelTimes, first.levelTimes) << before << " frames before";
    EXPECT_EQ(later.firstDraw, first.firstDraw) << before << " frames before";
  }
}

}  // namespace
