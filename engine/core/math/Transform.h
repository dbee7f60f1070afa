#pragma once

// Scale, then rotation, then translation. A * B applies A first, then B.
// Scale3D is applied in the local frame; Translation is in the parent frame.

#include "core/CoreTypes.h"
#include "core/String.h"
#include "core/math/Axis.h"
#include "core/math/Matrix.h"
#include "core/math/Quat.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"

template <typename T>
struct TBaseStructure;

struct FTransform
{
public:
    /// The identity transform.
    static const FTransform Identity;

    // ---- Construction ----------------------------------------------------------

    /// Identity transform.
    constexpr FTransform() = default;
    /// Pure translation (parent frame).
    constexpr explicit FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
    /// Pure rotation.
    constexpr explicit FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
    /// Pure rotation.
    explicit FTransform(const FRotator& InRotation) : Rotation(InRotation.Quaternion()) {}
    /// Rotation, translation (parent frame) and scale.
    constexpr FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
    {
    }
    /// Rotation, translation (parent frame) and scale.
    FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
        : Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale3D)
    {
    }

    // ---- Composition -------------------------------------------------------------

    /// The transform that applies this, then Other.
    FTransform operator*(const FTransform& Other) const;
    /// This = this * Other.
    FTransform& operator*=(const FTransform& Other)
    {
        *this = *this * Other;
        return *this;
    }
    /// Inverse transform (exact for uniform scale; zero scale components invert to 0).
    FTransform Inverse() const;
    /// This transform expressed relative to Other: the R with R * Other == this.
    FTransform GetRelativeTransform(const FTransform& Other) const;
    /// True when rotation, translation and scale each match within Tolerance.
    bool Equals(const FTransform& Other, float Tolerance = KINDA_SMALL_NUMBER) const
    {
        return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) &&
               Scale3D.Equals(Other.Scale3D, Tolerance);
    }

    // ---- Transforming points and directions --------------------------------------------

    /// Local point to parent frame (scale, rotate, translate).
    FVector TransformPosition(const FVector& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
    /// Local point to parent frame ignoring scale.
    FVector TransformPositionNoScale(const FVector& V) const { return Rotation.RotateVector(V) + Translation; }
    /// Local direction to parent frame (scale, rotate).
    FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
    /// Local direction to parent frame, rotation only.
    FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
    /// Parent-frame point to local frame; a zero scale component gives 0 in that component.
    FVector InverseTransformPosition(const FVector& V) const { return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D); }
    /// Parent-frame point to local frame ignoring scale.
    FVector InverseTransformPositionNoScale(const FVector& V) const { return Rotation.UnrotateVector(V - Translation); }
    /// Parent-frame direction to local frame; a zero scale component gives 0 in that component.
    FVector InverseTransformVector(const FVector& V) const { return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D); }
    /// Parent-frame direction to local frame, rotation only.
    FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
    /// Local rotation to parent frame.
    FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }
    /// Parent-frame rotation to local frame.
    FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

    // ---- Components ----------------------------------------------------------------------

    /// Translation, parent frame.
    FVector GetLocation() const { return Translation; }
    /// Translation, parent frame.
    FVector GetTranslation() const { return Translation; }
    /// Sets the translation, parent frame.
    void SetLocation(const FVector& Origin) { Translation = Origin; }
    /// Sets the translation, parent frame.
    void SetTranslation(const FVector& NewTranslation) { Translation = NewTranslation; }
    /// Adds to the translation, parent frame.
    void AddToTranslation(const FVector& Delta) { Translation += Delta; }
    /// Rotation.
    FQuat GetRotation() const { return Rotation; }
    /// Sets the rotation (should be unit).
    void SetRotation(const FQuat& NewRotation) { Rotation = NewRotation; }
    /// Rotation as a rotator, degrees.
    FRotator Rotator() const { return Rotation.Rotator(); }
    /// Scale per local axis.
    FVector GetScale3D() const { return Scale3D; }
    /// Sets the scale per local axis.
    void SetScale3D(const FVector& NewScale3D) { Scale3D = NewScale3D; }
    /// Sets all three parts.
    void SetComponents(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D)
    {
        Rotation = InRotation;
        Translation = InTranslation;
        Scale3D = InScale3D;
    }
    /// Back to the identity.
    void SetIdentity() { *this = FTransform(); }
    /// Local axis in the parent frame, with scale.
    FVector GetScaledAxis(EAxis::Type Axis) const { return TransformVector(UnitAxisVector(Axis)); }
    /// Local axis in the parent frame, rotation only (unit).
    FVector GetUnitAxis(EAxis::Type Axis) const { return TransformVectorNoScale(UnitAxisVector(Axis)); }
    /// Matrix with scale, rotation and translation.
    FMatrix ToMatrixWithScale() const;
    /// Matrix with rotation and translation only.
    FMatrix ToMatrixNoScale() const;
    /// True when any part has a NaN or infinite component.
    bool ContainsNaN() const { return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN(); }

    /// Component-wise 1 / Scale, with 0 wherever |Scale| <= Tolerance.
    static FVector GetSafeScaleReciprocal(const FVector& InScale, float Tolerance = SMALL_NUMBER);

    /// "translation|rotator|scale".
    FString ToString() const;

private:
    friend struct TBaseStructure<FTransform>; // reflects the three parts
    static FVector UnitAxisVector(EAxis::Type Axis);

    FQuat Rotation = FQuat::Identity;
    FVector Translation = FVector::ZeroVector;
    FVector Scale3D = FVector::OneVector;
};

inline constexpr FTransform FTransform::Identity{};
