/*
 * Serves clock readings, application settings and screen settings through static accessors. The
 * clock reads the current engine's TimeState, while the quit request, frame rate, sleep timeout
 * and drawable size live in file-level variables shared by the whole process. Those settings
 * outlive an engine, so a new run has to call clearQuit() or it still sees the last quit request.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace rf {
namespace {
TimeState& ts() { return Engine::current().time(); }
int g_targetFrameRate = -1;
bool g_quit = false;
int g_exitCode = 0;
int g_sleepTimeout = -2;  // system setting
int g_width = 540, g_height = 960;
float g_dpi = 96.0f;
}  // namespace

// Code called from both update and fixedUpdate can use this one accessor: inside a fixed step it
// yields the constant step, 0.02 by default, whatever the time scale.
float Time::deltaTime() { return ts().inFixedStep ? ts().fixedDeltaTime : ts().deltaTime; }
float Time::unscaledDeltaTime() { return ts().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return ts().fixedDeltaTime; }
float Time::time() { return static_cast<float>(ts().time); }
double Time::timeAsDouble() { return ts().time; }
double Time::timeSinceLevelLoad() { return ts().levelTime; }
float Time::unscaledTime() { return static_cast<float>(ts().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(ts().realtimeSinceStartup); }
float Time::timeScale() { return ts().timeScale; }
long Time::frameCount() { return ts().frameCount; }

void Time::setTimeScale(float s) {
  // The negated test also refuses NaN, which fails every ordering comparison; the old scale then
  // stays in force.
  if (!(s >= 0.0f) || s > 100.0f) {
    log::warn("time scale {} refused (0..100)", s);
    return;
  }
  ts().timeScale = s;
}

int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::setTargetFrameRate(int fps) { g_targetFrameRate = fps; }
void Application::quit(int code) {
  g_quit = true;
  g_exitCode = code;
}
bool Application::quitRequested() { return g_quit; }
int Application::exitCode() { return g_exitCode; }
void Application::clearQuit() {
  g_quit = false;
  g_exitCode = 0;
}

int Screen::sleepTimeout() { return g_sleepTimeout; }
void Screen::setSleepTimeout(int t) { g_sleepTimeout = t; }
int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
void Screen::setSize(int w, int h, float dpi) {
  g_width = w;
  g_height = h;
  g_dpi = dpi;
}

}  // namespace rf
