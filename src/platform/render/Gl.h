#pragma once

// OpenGL ES 3.0 and nothing newer, linked from libGLESv2: Mesa's on the desktop, and emscripten's
// WebGL2 in the browser, where the same calls exist under the same names.

#include <GLES3/gl3.h>

#include <string>

namespace render {

// What this process has made in GL so far: the benchmark reads it around steady frames, which
// should compile no shader and upload no texture.
struct GlMade {
    size_t programs = 0, textureImages = 0;
};
inline GlMade& Made() {
    static GlMade made;
    return made;
}

// The errors GL has raised since it was last asked, as text ("" when there are none).
inline std::string GlErrors() {
    std::string out;
    for (GLenum e = glGetError(), n = 0; e != GL_NO_ERROR && n < 8; e = glGetError(), ++n) {
        if (!out.empty()) out += ", ";
        switch (e) {
            case GL_INVALID_ENUM: out += "GL_INVALID_ENUM"; break;
            case GL_INVALID_VALUE: out += "GL_INVALID_VALUE"; break;
            case GL_INVALID_OPERATION: out += "GL_INVALID_OPERATION"; break;
            case GL_INVALID_FRAMEBUFFER_OPERATION: out += "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
            case GL_OUT_OF_MEMORY: out += "GL_OUT_OF_MEMORY"; break;
            default: out += "GL error " + std::to_string(e); break;
        }
    }
    return out;
}

}  // namespace render
