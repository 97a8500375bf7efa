#pragma once

// The renderer's GLSL ES 3.00 programs: the lit world (which leaves out see-through texels when
// built with CUT_OUT defined), the shadow map's depth, the sky, and the flat textured triangles of
// the UI.

#include <string>

#include "platform/render/Gl.h"

namespace render {

// A linked program; 0 with the log in `why` when it does not compile or link.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& why);

extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace render
