#pragma once

#include <SDL.h>

#include <stdexcept>

namespace window {

struct WindowError : std::runtime_error {
    using runtime_error::runtime_error;
};

// SDL's video, the window and its OpenGL ES 3.0 context (current on this thread), for as long as
// the object lives.
class Window {
   public:
    struct Options {
        int width = 1280, height = 720;
        bool fullscreen = false;
        bool hidden = false;  // tests draw without showing anything
    };
    // Throws WindowError when there is no display to open a window on.
    explicit Window(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext glContext = nullptr;
    // The window's size in GL pixels (more than its size on a high-density display).
    void DrawableSize(int& width, int& height) const;
};

}  // namespace window
