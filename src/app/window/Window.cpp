#include "app/window/Window.h"

#include <string>

namespace window {

namespace {

// An OpenGL ES 3.0 context with a depth buffer; asked before the GL library loads, since on X11 that
// is when SDL picks GLX or EGL.
void AskForGles() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

Window::Window(const Options& options) {
    // Fingers are touches and mice are mice: neither is made up from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A window that loses focus pauses the game; it must not also vanish from a fullscreen display.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The GLES context of X11 comes through GLX when GLX offers GLES profiles (SDL's own choice), else
    // through EGL; the API is the same either way, and WebGL2's. GLX is chosen for its present: Mesa's
    // software GLX hands the frame to the X server through shared memory, its EGL through the
    // socket, which cost 2.2 ms a 1280x720 frame more under Xvfb. The GL calls go through glvnd's
    // libGLESv2, which serves a context of either. SDL_OPENGL_ES_DRIVER=1 forces EGL.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
    // GL's driver stays loaded from the first window to the end of the process: a driver unloaded
    // and loaded again for each window would cost every window its start-up, and what it keeps for
    // itself could no longer be told apart from the game's own memory by the leak checker.
    static const bool glKept = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        AskForGles();
        return SDL_GL_LoadLibrary(nullptr) == 0;
    }();
    (void)glKept;
    AskForGles();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sdlWindow = SDL_CreateWindow("Steel Dune", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                 options.height, flags);
    if (sdlWindow) glContext = SDL_GL_CreateContext(sdlWindow);
    if (glContext && SDL_GL_MakeCurrent(sdlWindow, glContext) != 0) {
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    if (!glContext) {
        std::string why = SDL_GetError();
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError("cannot open an OpenGL ES 3.0 window: " + why);
    }
    // The frame's own pace decides; the display's refresh does not hold it back.
    SDL_GL_SetSwapInterval(0);
}

void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(sdlWindow, &width, &height); }

Window::~Window() {
    SDL_GL_DeleteContext(glContext);
    SDL_DestroyWindow(sdlWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace window
