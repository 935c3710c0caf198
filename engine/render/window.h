#pragma once
// The program window and its GL context (SDL2). With SDL_VIDEODRIVER=offscreen it has no
// visible surface but a working context, which is how headless screenshots are drawn.
// Create it on the main thread; it initialises SDL's video subsystem and quits it again.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace rf {

struct WindowSettings {
  std::string title = "ragfling";
  glm::ivec2 size{540, 960};  // window size in screen points (portrait by default)
  bool resizable = true;
  bool hidden = false;
  bool vsync = true;
  bool gles = false;  // ask for an OpenGL ES 3.0 context instead of GL 3.3 core
};

class Window {
 public:
  // Null on failure (no video driver, no GL), with the reason logged.
  static std::unique_ptr<Window> create(const WindowSettings& settings = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 size() const;          // screen points
  glm::ivec2 drawableSize() const;  // pixels; larger than size() on high-DPI screens
  float dpi() const;                // pixels per inch of the drawable (96 when unknown)
  bool isGles() const { return gles_; }
  bool isOffscreen() const { return offscreen_; }
  void setTitle(const std::string& title);
  void makeCurrent();
  void swap();
  // SDL_Window* for engine modules that need SDL calls (input, haptics). Never null.
  void* sdlWindow() const { return window_; }

 private:
  Window() = default;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  bool gles_ = false;
  bool offscreen_ = false;
};

}  // namespace rf
