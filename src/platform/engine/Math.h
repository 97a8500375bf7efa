/*
 * Supplies the vector and quaternion arithmetic behind positions, scales and rotations. Vec3 is a
 * plain value with componentwise operators; Quat builds on it to rotate vectors and to convert to
 * and from Euler angles in degrees. FromEuler chains three AxisAngle turns, ToEuler takes them
 * apart again, and LookRotation reduces a direction to yaw and pitch for FromEuler.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
};

constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline float Distance(Vec3 a, Vec3 b) { return Length(a - b); }
// A zero vector comes back as zero instead of NaN, and LookRotation tests for exactly that.
inline Vec3 Normalized(Vec3 a) {
    float len = Length(a);
    return len > 0 ? a / len : Vec3{};
}

// Unit quaternion; rotations compose as q * r (r first).
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;

    Quat operator*(const Quat& r) const {
        return {w * r.w - x * r.x - y * r.y - z * r.z, w * r.x + x * r.w + y * r.z - z * r.y,
                w * r.y - x * r.z + y * r.w + z * r.x, w * r.z + x * r.y - y * r.x + z * r.w};
    }
    // Expands q * v * q⁻¹ into two cross products, which holds only at unit length.
    Vec3 Rotate(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // Negating the vector part inverts the rotation only while the quaternion has unit length.
    Quat Inverse() const { return {w, -x, -y, -z}; }
    // Back to unit length after many products have let rounding creep in.
    Quat Unit() const {
        float len = std::sqrt(w * w + x * x + y * y + z * z);
        return len > 0 ? Quat{w / len, x / len, y / len, z / len} : Quat{};
    }

    // Euler angles in degrees, applied as roll (z), then pitch (x), then yaw (y).
    static Quat FromEuler(Vec3 degrees);
    // The angles FromEuler takes back: pitch in -90..90, yaw and roll in -180..180.
    Vec3 ToEuler() const;
    // Rotation whose forward (+z) points along dir, with +y kept up where possible.
    static Quat LookRotation(Vec3 dir);
};

// The axis must have unit length. The quaternion holds half the angle: 90 degrees about +y gives w
// and y of about 0.707, the cosine and sine of 45.
inline Quat AxisAngle(Vec3 axis, float degrees) {
    float half = degrees * 0.5f * 3.14159265358979f / 180.0f;
    float s = std::sin(half);
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

inline Quat Quat::FromEuler(Vec3 d) {
    return AxisAngle({0, 1, 0}, d.y) * AxisAngle({1, 0, 0}, d.x) * AxisAngle({0, 0, 1}, d.z);
}

inline Vec3 Quat::ToEuler() const {
    constexpr float toDeg = 180.0f / 3.14159265358979f;
    float sinPitch = 2.0f * (w * x - y * z);
    // Rounding can carry the sine past 1, where asin gives NaN, so pitch is pinned to 90 degrees
    // with its sign.
    float pitch = std::fabs(sinPitch) >= 1.0f ? std::copysign(90.0f, sinPitch) : std::asin(sinPitch) * toDeg;
    float yaw = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * toDeg;
    float roll = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * toDeg;
    return {pitch, yaw, roll};
}

inline Quat Quat::LookRotation(Vec3 dir) {
    constexpr float toDeg = 180.0f / 3.14159265358979f;
    Vec3 f = Normalized(dir);
    if (f == Vec3{}) return {};
    float yaw = std::atan2(f.x, f.z) * toDeg;
    // Positive pitch turns +z towards -y, hence the minus: {0, 1, 0} gives pitch -90. The clamp
    // keeps a rounded y inside asin's domain.
    float pitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, f.y))) * toDeg;
    return FromEuler({pitch, yaw, 0});
}

}  // namespace engine
