#include "platform/engine/ViewFrustum.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Node.h"
#include "platform/engine/Presentation.h"

namespace engine {

ViewFrustum ViewFrustum::Of(const Camera& camera, float aspect) {
    ViewFrustum f;
    const Node& node = camera.GetNode();
    const Quat q = node.WorldRotation();
    f.eye = node.WorldPosition();
    f.right = q.Rotate({1, 0, 0});
    f.up = q.Rotate({0, 1, 0});
    f.forward = q.Rotate({0, 0, 1});
    const float fov = std::clamp(std::isfinite(camera.fieldOfView) ? camera.fieldOfView : 60.0f, 1.0f, 179.0f);
    f.nearClip = std::isfinite(camera.nearClip) && camera.nearClip > 0 ? camera.nearClip : 0.3f;
    f.farClip = std::isfinite(camera.farClip) && camera.farClip > f.nearClip ? camera.farClip : f.nearClip + 1000;
    const float a = std::isfinite(aspect) && aspect > 0 ? aspect : kReferenceAspect;
    f.tanHalfHeight = std::tan(fov * 3.14159265358979f / 360.0f);
    f.tanHalfWidth = f.tanHalfHeight * a;
    return f;
}

bool ViewFrustum::Contains(Vec3 p, float radius) const {
    const Vec3 d = p - eye;
    const float depth = Dot(d, forward);
    if (depth < nearClip - radius || depth > farClip + radius) return false;
    // A side plane through the eye tilted by t from forward has the unit normal (side - t forward)
    // / sqrt(1 + t^2): the sphere reaches inside while its centre is within radius of it.
    auto within = [&](float across, float t) { return std::fabs(across) - depth * t <= radius * std::sqrt(1 + t * t); };
    return within(Dot(d, right), tanHalfWidth) && within(Dot(d, up), tanHalfHeight);
}

}  // namespace engine
