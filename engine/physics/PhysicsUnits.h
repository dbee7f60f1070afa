#pragma once

// The one place where the engine's units meet the physics scene's. The engine speaks
// cm, kg, s and rad/s; inside the scene lengths are metres so that the library's
// tolerances fit bodies of a few centimetres to a few hundred metres.

#include "core/math/Quat.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"

#include <LinearMath/btTransform.h>

namespace PhysicsUnits
{
/// Metres per centimetre.
inline constexpr float MetresPerCm = 0.01f;
/// Centimetres per metre.
inline constexpr float CmPerMetre = 100.f;

/// A length, cm to m.
inline btScalar LengthToScene(float Cm)
{
    return btScalar(Cm * MetresPerCm);
}
/// A length, m to cm.
inline float LengthFromScene(btScalar Metres)
{
    return float(Metres) * CmPerMetre;
}

/// Anything that scales with one power of length: positions (cm), velocities (cm/s),
/// forces (kg·cm/s²) and impulses (kg·cm/s) to the scene's metre-based units.
inline btVector3 ToScene(const FVector& V)
{
    return btVector3(V.X * MetresPerCm, V.Y * MetresPerCm, V.Z * MetresPerCm);
}
/// The inverse of ToScene.
inline FVector FromScene(const btVector3& V)
{
    return FVector(float(V.x()) * CmPerMetre, float(V.y()) * CmPerMetre, float(V.z()) * CmPerMetre);
}

/// Torque, kg·cm²/s² to N·m.
inline btVector3 TorqueToScene(const FVector& T)
{
    constexpr float Scale = MetresPerCm * MetresPerCm;
    return btVector3(T.X * Scale, T.Y * Scale, T.Z * Scale);
}
/// Moment of inertia, kg·m² to kg·cm².
inline float InertiaFromScene(btScalar KgM2)
{
    return float(KgM2) * CmPerMetre * CmPerMetre;
}

/// Unit-free vectors: directions, normals, angular velocity (rad/s), scale factors.
inline btVector3 DirToScene(const FVector& V)
{
    return btVector3(V.X, V.Y, V.Z);
}
inline FVector DirFromScene(const btVector3& V)
{
    return FVector(float(V.x()), float(V.y()), float(V.z()));
}

inline btQuaternion ToScene(const FQuat& Q)
{
    return btQuaternion(Q.X, Q.Y, Q.Z, Q.W);
}
inline FQuat FromScene(const btQuaternion& Q)
{
    return FQuat(float(Q.x()), float(Q.y()), float(Q.z()), float(Q.w()));
}

/// Rotation and translation of a transform; its scale does not cross (shapes carry it).
inline btTransform ToScene(const FTransform& T)
{
    return btTransform(ToScene(T.GetRotation()), ToScene(T.GetLocation()));
}
/// A rigid scene transform as an engine transform of unit scale.
inline FTransform FromScene(const btTransform& T)
{
    return FTransform(FromScene(T.getRotation()), FromScene(T.getOrigin()));
}
} // namespace PhysicsUnits
