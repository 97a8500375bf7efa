#pragma once

// The engine's particles (engine::ParticlePool) and ground marks as the camera sees them: every
// live particle a soft round sprite facing the camera, every mark a soft dark disc lying on the
// ground, all in one instanced draw. Colours are premultiplied, so the same blend adds light for
// additive particles (alpha 0) and covers for the others; marks go first, then the covering
// particles, then the glowing ones on top. The sprite's roundness is computed in the fragment
// shader: there is no texture to load.

#include <string>
#include <vector>

#include "platform/render/Gl.h"

namespace engine {
class Engine;
}

namespace render {

struct CameraView;

class ParticleRenderer {
   public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;
    // False with the reason when the program does not build.
    bool Init(std::string& why);

    // Draws into the bound framebuffer over the world's depth; leaves depth writes on and blending off.
    void Draw(const engine::Engine& engine, const CameraView& camera);

    struct Sprite {
        float centre[3], size;
        float color[4];  // premultiplied; alpha 0 adds light
        float flat;      // 1: lies on the ground; 0: faces the camera
    };
    // What the last Draw drew, in drawing order.
    const std::vector<Sprite>& Sprites() const { return sprites; }
    size_t DrawCalls() const { return drawCalls; }

    // The sprites of the engine's particles and marks at its clock's time, in drawing order.
    static void Collect(const engine::Engine& engine, std::vector<Sprite>& out);

   private:
    GLuint program = 0, vao = 0, buffer = 0;
    std::vector<Sprite> sprites;
    size_t drawCalls = 0;
};

}  // namespace render
