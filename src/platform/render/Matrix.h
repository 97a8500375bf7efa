#pragma once

// Column-major 4×4 matrices as GL takes them, and the engine's left-handed world (x right, y up,
// z forward) turned into GL's view space (z towards the viewer).

#include <array>
#include <cmath>

#include "platform/engine/Math.h"

namespace render {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& At(int row, int col) { return m[size_t(col * 4 + row)]; }
    float At(int row, int col) const { return m[size_t(col * 4 + row)]; }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(i, k) * o.At(k, j);
                r.At(i, j) = s;
            }
        return r;
    }
    // The point times this matrix, and its w.
    void Transform(engine::Vec3 p, float out[4]) const {
        for (int i = 0; i < 4; ++i) out[i] = At(i, 0) * p.x + At(i, 1) * p.y + At(i, 2) * p.z + At(i, 3);
    }
    const float* data() const { return m.data(); }
};

inline Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
    Mat4 r;
    float f = 1 / std::tan(fovYDegrees * 3.14159265f / 360);
    r.m = {f / aspect,
           0,
           0,
           0,
           0,
           f,
           0,
           0,
           0,
           0,
           (farClip + nearClip) / (nearClip - farClip),
           -1,
           0,
           0,
           2 * farClip * nearClip / (nearClip - farClip),
           0};
    return r;
}

inline Mat4 Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m = {2 / (r - l),
           0,
           0,
           0,
           0,
           2 / (t - b),
           0,
           0,
           0,
           0,
           -2 / (f - n),
           0,
           -(r + l) / (r - l),
           -(t + b) / (t - b),
           -(f + n) / (f - n),
           1};
    return o;
}

// World to GL view space, for an eye at `eye` whose right, up and forward axes are given.
inline Mat4 ViewOf(engine::Vec3 eye, engine::Vec3 right, engine::Vec3 up, engine::Vec3 forward) {
    Mat4 v;
    const engine::Vec3 rows[3] = {right, up, -forward};
    for (int i = 0; i < 3; ++i) {
        v.At(i, 0) = rows[i].x;
        v.At(i, 1) = rows[i].y;
        v.At(i, 2) = rows[i].z;
        v.At(i, 3) = -engine::Dot(rows[i], eye);
    }
    return v;
}

// The six planes of what a view-projection matrix sees (left, right, bottom, top, near, far), each
// facing inwards and of unit normal.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};
    static Frustum Of(const Mat4& viewProjection) {
        Frustum f;
        for (int i = 0; i < 6; ++i) {
            const int row = i / 2;
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            std::array<float, 4>& p = f.planes[size_t(i)];
            for (int c = 0; c < 4; ++c) p[size_t(c)] = viewProjection.At(3, c) + sign * viewProjection.At(row, c);
            const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (length > 0)
                for (float& v : p) v /= length;
        }
        return f;
    }
    // Whether any of the ball at `centre` of this radius may be seen.
    bool Sees(engine::Vec3 centre, float radius) const {
        for (const auto& p : planes)
            if (Distance(p, centre) < -radius) return false;
        return true;
    }
    // Whether any of the ball may be seen anywhere on its way from `from` to `to`: false only when
    // both ends lie wholly outside the same plane.
    bool SeesSweep(engine::Vec3 from, engine::Vec3 to, float radius) const {
        for (const auto& p : planes)
            if (Distance(p, from) < -radius && Distance(p, to) < -radius) return false;
        return true;
    }

   private:
    static float Distance(const std::array<float, 4>& p, engine::Vec3 v) {
        return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3];
    }
};

inline Mat4 ViewOf(engine::Vec3 eye, engine::Quat rotation) {
    return ViewOf(eye, rotation.Rotate({1, 0, 0}), rotation.Rotate({0, 1, 0}), rotation.Rotate({0, 0, 1}));
}

}  // namespace render
