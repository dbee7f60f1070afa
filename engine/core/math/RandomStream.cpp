/*
 * Turns a stream's seed into fractions, indices and directions, all built on GetFraction. Draws
 * are separate statements because their order decides which value each variable gets. The cone
 * methods draw a roll and a tilt, then let TurnInCone swing the direction. The const methods still
 * move the seed, a plain integer, so two threads must not draw from one stream at once.
 */
#include "core/math/RandomStream.h"

#include "core/math/Axis.h"
#include "core/math/Random.h"
#include "core/math/RotationMatrix.h"
#include "core/math/Rotator.h"

#include <bit>

void FRandomStream::GenerateNewSeed()
{
    Initialize(FMath::Rand());
}

float FRandomStream::GetFraction() const
{
    MutateSeed();
    // 1.0f with the top 23 bits of the state as mantissa: uniform in [1, 2).
    const float Result = std::bit_cast<float>(0x3F800000u | (static_cast<uint32>(Seed) >> 9));
    return Result - 1.f;
}

int32 FRandomStream::RandHelper(int32 A) const
{
    if (A <= 0)
    {
        return 0;
    }
    return FMath::Min(FMath::TruncToInt(GetFraction() * static_cast<float>(A)), A - 1);
}

FVector FRandomStream::GetUnitVector() const
{
    FVector Result;
    float Length = 0.f;
    // The lower bound rejects points too close to the centre to be normalised reliably.
    do
    {
        Result.X = GetFraction() * 2.f - 1.f;
        Result.Y = GetFraction() * 2.f - 1.f;
        Result.Z = GetFraction() * 2.f - 1.f;
        Length = Result.SizeSquared();
    } while (Length > 1.f || Length < KINDA_SMALL_NUMBER);
    return Result.GetUnsafeNormal();
}

namespace
{
// Dir tilted by PhiRad about the unit Y axis of Dir's rotation matrix, then turned by ThetaDeg
// degrees about its unit X axis, made unit.
FVector TurnInCone(const FVector& Dir, float PhiRad, float ThetaDeg)
{
    const FMatrix DirMat = FRotationMatrix(Dir.Rotation());
    const FVector DirX = DirMat.GetUnitAxis(EAxis::X);
    const FVector DirY = DirMat.GetUnitAxis(EAxis::Y);
    // The tilt must come first: Dir lies along DirX, so turning about DirX before tilting would
    // leave it where it is.
    FVector Result = Dir.RotateAngleAxis(PhiRad * 180.f / PI, DirY);
    Result = Result.RotateAngleAxis(ThetaDeg, DirX);
    return Result.GetSafeNormal();
}
} // namespace

FVector FRandomStream::VRandCone(const FVector& Dir, float ConeHalfAngleRad) const
{
    if (!(ConeHalfAngleRad > 0.f))
    {
        return Dir.GetSafeNormal();
    }
    const float RandU = FRand();
    const float RandV = FRand();
    const float ThetaDeg = 360.f * RandU;
    // Acos gives an angle in [0, pi] and the remainder folds it below the half-angle: RandV = 0.25
    // gives 2.094, which a half-angle of 0.5 folds to 0.094.
    const float Phi = FMath::Fmod(FMath::Acos(2.f * RandV - 1.f), ConeHalfAngleRad);
    return TurnInCone(Dir, Phi, ThetaDeg);
}

FVector FRandomStream::VRandCone(const FVector& Dir, float HorizontalConeHalfAngleRad, float VerticalConeHalfAngleRad) const
{
    if (!(VerticalConeHalfAngleRad > 0.f && HorizontalConeHalfAngleRad > 0.f))
    {
        return Dir.GetSafeNormal();
    }
    const float RandU = FRand();
    const float RandV = FRand();
    const float ThetaDeg = 360.f * RandU;
    const float ThetaRad = FMath::DegreesToRadians(ThetaDeg);
    // Half-angle of the elliptic cone in the direction Theta: vertical at 0, horizontal at 90 degrees.
    const float InvSquare = FMath::Square(FMath::Cos(ThetaRad) / VerticalConeHalfAngleRad) +
                            FMath::Square(FMath::Sin(ThetaRad) / HorizontalConeHalfAngleRad);
    // With vertical 0.2 and horizontal 0.4, a roll of 45 degrees gives InvSquare = 15.625 and a
    // half-angle of about 0.253.
    const float HalfAngle = FMath::Sqrt(1.f / InvSquare);
    const float Phi = FMath::Fmod(FMath::Acos(2.f * RandV - 1.f), HalfAngle);
    return TurnInCone(Dir, Phi, ThetaDeg);
}

FString FRandomStream::ToString() const
{
    return FString::Printf("FRandomStream(InitialSeed=%d, Seed=%d)", InitialSeed, Seed);
}
