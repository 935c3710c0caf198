/*
 * Smooths the frame time in update and draws it as text in onGUI, formatting into a fixed member
 * buffer.
 */
#include "effects/fps_display.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/gui.h"

namespace {
constexpr const char* kFormat = "{:.1f} ms ({:.0f} fps)";
}

void fpsDisplay::start() { rf::dontDestroyOnLoad(gameObject()); }

// Closes a tenth of the gap: from 0, steady 0.020 s frames give 0.002, then 0.0038.
void fpsDisplay::update() { deltaTime += (rf::Time::deltaTime() - deltaTime) * 0.1f; }

std::string fpsDisplay::format(float dt) { return fmt::format(kFormat, dt * 1000.0f, 1.0f / dt); }

std::string_view fpsDisplay::text() {
  const auto r = fmt::format_to_n(buffer_, sizeof buffer_, kFormat, deltaTime * 1000.0f, 1.0f / deltaTime);
  // format_to_n reports the untruncated length, so min keeps the view inside the buffer.
  return {buffer_, std::min(r.size, sizeof buffer_)};
}

void fpsDisplay::onGUI() {
  const int h = rf::Screen::height();
  const int w = rf::Screen::width();
  // A height of 1080 gives a label 21 pixels high and font size 108.
  const float height = static_cast<float>(h * 2 / 100);
  rf::GuiStyle style;
  style.fontSize = h * 2 / 20;
  style.color = {1, 1, 1, 1};
  style.alignment = rf::TextAnchor::MiddleLeft;
  // The overlay's y runs up from the bottom; YPosition counts down from the top.
  rf::Gui::label({XPosition, static_cast<float>(h) - YPosition - height, static_cast<float>(w), height},
                 text(), style);
}
