#pragma once

// The volume a camera shows, as the window draws it: a perspective view from the camera's node
// along its forward (+z) axis, between its near and far clips, as wide as its field of view at the
// picture's aspect. What lies inside it is on screen (unless something nearer covers it).

#include "platform/engine/Math.h"

namespace engine {

class Camera;

struct ViewFrustum {
    // The picture the scene is drawn into on the reference screen: 16:9.
    static constexpr float kReferenceAspect = 16.0f / 9.0f;

    Vec3 eye;
    Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    // Tangents of half the vertical and half the horizontal field of view.
    float tanHalfHeight = 0, tanHalfWidth = 0;
    float nearClip = 0.3f, farClip = 1000;

    // The camera's view at that aspect (width over height). A field of view, clip or aspect the
    // window could not draw with is taken as the window takes it: the field of view within 1..179
    // degrees (60 when not a number), the near clip 0.3 unless above 0, the far clip 1000 beyond the
    // near one unless beyond it, the aspect 16:9 unless above 0.
    static ViewFrustum Of(const Camera& camera, float aspect = kReferenceAspect);

    bool Contains(Vec3 p) const { return Contains(p, 0); }
    // The sphere of that radius round p reaches into the view.
    bool Contains(Vec3 p, float radius) const;
};

}  // namespace engine
