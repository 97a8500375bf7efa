#include "platform/render/Shaders.h"

#include <vector>

namespace render {

namespace {

GLuint Compile(GLenum type, const char* source, std::string& why) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(size_t(std::max(length, 1)));
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    why = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GLuint BuildProgram(const char* vertex, const char* fragment, std::string& why) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, why);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, why);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    ++Made().programs;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    why = std::string("link: ") + log;
    glDeleteProgram(program);
    return 0;
}

// Each instance is placed by its position, scale and rotation (a quaternion), as the engine's nodes
// are; the normal goes through the inverse scale so squashed boxes keep square shading.
const char* const kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 iPosition;
layout(location = 4) in vec3 iScale;
layout(location = 5) in vec4 iRotation;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec2 iOffset;
uniform mat4 uViewProjection;
uniform mat4 uLight;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
vec3 Turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + Turn(iRotation, aPosition * iScale);
    vec3 safe = mix(vec3(1e-4), iScale, greaterThan(abs(iScale), vec3(1e-4)));
    vWorld = world;
    vNormal = Turn(iRotation, aNormal / safe);
    vUv = aUv + iOffset;
    vColor = iColor;
    vLight = uLight * vec4(world, 1.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kWorldFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadow;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec3 uEye;
out vec4 fragColor;
float Lit(vec3 n) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - abs(dot(n, uSunDirection)));
    // One filtered tap: the four nearest texels compared and blended, so edges fade over a texel
    // (4.4 cm) rather than step.
    return texture(uShadow, vec3(p.xy, p.z - bias));
}
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
#ifdef CUT_OUT
    if (base.a < 0.004) discard;
#endif
    vec3 n = normalize(vNormal);
    float sun = max(dot(n, -uSunDirection), 0.0);
    float lit = sun > 0.0 ? Lit(n) : 0.0;
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient * 0.65 + uSunColor * sun * lit * 0.8);
    float d = distance(vWorld, uEye);
    float fog = max(1.0 - exp(-uFog.x * max(d - uFog.y, 0.0)), smoothstep(uFog.y, uFog.z, d));
    fragColor = vec4(mix(color, uFogColor, clamp(fog, 0.0, 1.0)), base.a);
}
)";

const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle over the whole viewport at the far plane, drawn after the opaque world so the depth
// test leaves it only the pixels nothing covers; each pixel's ray from the camera picks its colour.
const char* const kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 ray = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
    vec3 color = ray.y >= 0.0 ? mix(uFogColor, uSkyColor, pow(ray.y, 0.45))
                              : mix(uFogColor, uGroundColor, clamp(-ray.y * 4.0, 0.0, 1.0));
    color += uSunColor * pow(max(dot(ray, -uSunDirection), 0.0), 300.0);
    fragColor = vec4(color, 1.0);
}
)";

const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aFill;
layout(location = 4) in vec2 aPoint;
layout(location = 5) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vFill;
out vec2 vPoint;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vFill = aFill;
    vPoint = aPoint;
    vShape = aShape;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// A glyph's distance field is 0.5 on its outline; the edge is smoothed over about a screen pixel
// whatever the size, and a soft dark rim a couple of pixels wide lets light text read on light
// ground (dark text, which needs none, gets less of it). Both textures are sampled, and the
// derivative taken, outside any branch. Shapes measure the signed distance from the fragment to the
// rounded box's edge (negative inside) and cover half a pixel either side of it.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vFill;
in vec2 vPoint;
in vec4 vShape;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
out vec4 fragColor;
float BoxDistance(vec2 p, vec2 half_, float r) {
    vec2 q = abs(p) - half_ + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec4 image = texture(uTexture, vUv) * vColor;
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d), 1.0 / 255.0);
    float fill = smoothstep(0.5 - 0.5 * w, 0.5 + 0.5 * w, d);
    float light = dot(vColor.rgb, vec3(0.3, 0.59, 0.11));
    float rim = 0.65 * light * smoothstep(max(0.5 - 2.5 * w, 0.0), 0.5, d);
    float a = fill + (1.0 - fill) * rim;
    vec4 glyph = vec4(vColor.rgb * (fill / max(a, 0.001)), a * vColor.a);
    float edge = BoxDistance(vPoint, vShape.xy, vShape.z);
    float box = clamp(0.5 - edge, 0.0, 1.0);
    float shadow = 1.0 - smoothstep(-vShape.w * 0.5, vShape.w, edge);
    float ring = box * clamp(vShape.w + 0.5 + edge, 0.0, 1.0);
    vec4 cut = vec4(image.rgb, image.a * (vFill < 2.5 ? box : ring));
    vec4 soft = vec4(vColor.rgb, vColor.a * shadow * shadow);
    fragColor = vFill < 0.5 ? image : vFill < 1.5 ? glyph : vFill < 2.5 ? cut : vFill < 3.5 ? soft : cut;
}
)";

}  // namespace render
