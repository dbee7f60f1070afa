#pragma once

// Pure rotation matrices: from a rotator, a quaternion, or from wanted axis directions.

#include "core/math/Matrix.h"
#include "core/math/Quat.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"

struct FRotationMatrix : public FMatrix
{
public:
    /// Matrix of the rotation Rot.
    explicit FRotationMatrix(const FRotator& Rot);

    /// Matrix of the rotation Rot.
    static FMatrix Make(const FRotator& Rot) { return FRotationMatrix(Rot); }
    /// Matrix of the unit quaternion Rot.
    static FMatrix Make(const FQuat& Rot);
    /// Rotation whose X axis is XAxis (normalised) with roll 0: Y is horizontal, Z points upwards.
    /// A zero XAxis gives an all-zero rotation part whose Rotator() is (0, 0, 0).
    static FMatrix MakeFromX(const FVector& XAxis);
    /// Rotation whose Y axis is YAxis.
    static FMatrix MakeFromY(const FVector& YAxis);
    /// Rotation whose Z axis is ZAxis.
    static FMatrix MakeFromZ(const FVector& ZAxis);
    /// Rotation whose X axis is XAxis and whose Z axis is as close to ZAxis as possible.
    static FMatrix MakeFromXZ(const FVector& XAxis, const FVector& ZAxis);
    /// Rotation whose X axis is XAxis and whose Y axis is as close to YAxis as possible.
    static FMatrix MakeFromXY(const FVector& XAxis, const FVector& YAxis);
};
