/*
 * Opens an SDL window with an OpenGL or OpenGL ES context and answers questions about its size and
 * pixel density. create() sets the context attributes, then makes the window, then the context,
 * since SDL reads the attributes at those steps. Under SDL's offscreen video driver the window is
 * hidden, and both the swap interval and swapping are skipped.
 */
#include "engine/render/window.h"

#include <algorithm>
#include <cstring>

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace rf {

std::unique_ptr<Window> Window::create(const WindowSettings& s) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    spdlog::error("window: cannot start SDL video: {}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  const char* driver = SDL_GetCurrentVideoDriver();
  w->offscreen_ = driver && std::strcmp(driver, "offscreen") == 0;
  w->gles_ = s.gles;

  // Attributes are global to SDL, so values set for an earlier window would otherwise carry over.
  SDL_GL_ResetAttributes();
  if (s.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  // The renderer draws into its own targets and blits the picture, so the window needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.hidden || w->offscreen_) flags |= SDL_WINDOW_HIDDEN;
  // Each side is raised to at least 1, so a 0x600 request opens as 1x600.
  SDL_Window* win = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(s.size.x, 1), std::max(s.size.y, 1), flags);
  if (!win) {
    spdlog::error("window: cannot create a {}x{} window: {}", s.size.x, s.size.y, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->window_ = win;
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    spdlog::error("window: cannot create a {} context: {}", s.gles ? "GLES 3.0" : "GL 3.3 core",
                  SDL_GetError());
    return nullptr;  // ~Window destroys the window and quits video
  }
  // Stored right away so that ~Window deletes the context.
  w->context_ = ctx;
  SDL_GL_MakeCurrent(win, ctx);
  // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
  if (!w->offscreen_) SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  return w;
}

Window::~Window() {
  // The context goes before the window it was created for.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  // Falls back to the window size when SDL reports no usable drawable size.
  if (w <= 0 || h <= 0) return size();
  return {w, h};
}

float Window::dpi() const {
  auto* win = static_cast<SDL_Window*>(window_);
  int display = SDL_GetWindowDisplayIndex(win);
  float ddpi = 0;
  // 96 is used when the display is unknown, the query fails or the answer is not positive.
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 96;
  // High-DPI drawables pack more pixels into the same inch.
  glm::ivec2 pts = size(), px = drawableSize();
  // For example, 540 points across 1080 pixels doubles 96 to 192. The width test also avoids
  // dividing by zero.
  if (pts.x > 0 && px.x > pts.x) ddpi *= float(px.x) / float(pts.x);
  return ddpi;
}

void Window::setTitle(const std::string& title) {
  SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

void Window::makeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

void Window::swap() {
  if (!offscreen_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace rf
