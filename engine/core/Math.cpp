#include "engine/core/Math.h"

namespace Math {

Quat Euler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * Deg2Rad, Vec3{1, 0, 0});
    const Quat qy = glm::angleAxis(d.y * Deg2Rad, Vec3{0, 1, 0});
    const Quat qz = glm::angleAxis(d.z * Deg2Rad, Vec3{0, 0, 1});
    return qy * qx * qz;
}

Vec3 ToEuler(const Quat& qIn) {
    // Rotation matrix of R = Ry * Rx * Rz; its third row and column give the angles.
    const Quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    // For R = Ry*Rx*Rz: R[1][2] (row 1, col 2) = -sin(x)
    const float sx = -m[2][1];
    float x, y, z;
    if (sx >= 0.99999f || sx <= -0.99999f) {
        // Gimbal lock: pitch of +-90. Fold all yaw into y and set roll to 0.
        x = sx > 0 ? Pi / 2 : -Pi / 2;
        z = 0.0f;
        // With z = 0: R[0][0] = cos y, R[0][2]... use columns of the X axis.
        y = std::atan2(-m[0][2], m[0][0]);
    } else {
        x = std::asin(Clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    return {NormalizeAngle(x * Rad2Deg), NormalizeAngle(y * Rad2Deg), NormalizeAngle(z * Rad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * Deg2Rad, Normalize(axis));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalize(forward);
    if (glm::length(f) < 1e-6f) return Quat{1, 0, 0, 0};
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: pick any right vector.
        r = glm::cross(Vec3{0, 0, 1}, f);
        if (glm::length(r) < 1e-6f) r = Vec3{1, 0, 0};
    }
    r = Normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= 1e-4f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

}  // namespace Math
