#pragma once
// Game time, read through static accessors over the current engine.
//  deltaTime          min(real frame time, maximumDeltaTime) x timeScale;
//                     during fixedUpdate and physics it reads fixedDeltaTime
//  unscaledDeltaTime  the real frame time
//  time               scaled seconds since start-up; realtimeSinceStartup real seconds
// A time scale of 0 runs no fixed steps and stops scaled waits and delayed calls.
namespace rf {

struct TimeState {
  double time = 0;
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double fixedAccumulator = 0;
  double levelTime = 0;  // game time summed from 0 at the scene's start
  double realDeltaTime = 0;  // the clock's last step as it came, before unscaledDeltaTime's rounding
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.333f;
  float timeScale = 1;
  bool inFixedStep = false;
  long frameCount = 0;
};

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float time();
  static double timeAsDouble();
  // Game time since the active scene started, summed from 0 step by step, so a level's
  // beats fall on the same frames however long the process ran before it.
  static double timeSinceLevelLoad();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeScale();
  static void setTimeScale(float s);  // negative values are refused
  static long frameCount();
};

// Application-level settings the game sets; the windowed runner honours them (the
// target rate when the display does not pace frames itself, i.e. without vsync; screen
// sleep by keeping the screen saver off for kNeverSleep).
class Application {
 public:
  static int targetFrameRate();  // -1 = platform default (vsync)
  static void setTargetFrameRate(int fps);
  static void quit(int exitCode = 0);
  static bool quitRequested();
  static int exitCode();
  static void clearQuit();  // a new engine starts a new run
};

class Screen {
 public:
  static constexpr int kNeverSleep = -1;
  static int sleepTimeout();
  static void setSleepTimeout(int t);
  // Size of the drawable in pixels; set by the runner (window or headless size).
  static int width();
  static int height();
  static float dpi();
  static void setSize(int w, int h, float dpi = 96.0f);
};

}  // namespace rf
