/*
 * Multiplies, compares, transforms with and inverts 4x4 matrices, and converts their rotation part
 * to a rotator or a quaternion. The row-vector layout runs through all of it: axes are read from
 * rows, and the signs in ToQuat depend on that. Determinant and Inverse share the cofactor
 * helpers, and Rotator builds a second matrix from its own partial result to find the roll. Apart
 * from SetAxis, the methods leave the matrix unchanged.
 */
#include "core/math/Matrix.h"

#include "core/math/Quat.h"
#include "core/math/RotationMatrix.h"
#include "core/math/Rotator.h"

// Each element is a row of this matrix dotted with a column of Other, so [P 1] * (A * B) equals
// ([P 1] * A) * B. Swapping the operands changes the order of the transforms.
FMatrix FMatrix::operator*(const FMatrix& Other) const
{
    FMatrix Result;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 4; ++Col)
        {
            Result.M[Row][Col] = M[Row][0] * Other.M[0][Col] + M[Row][1] * Other.M[1][Col] + M[Row][2] * Other.M[2][Col] +
                                 M[Row][3] * Other.M[3][Col];
        }
    }
    return Result;
}

bool FMatrix::operator==(const FMatrix& Other) const
{
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 4; ++Col)
        {
            if (M[Row][Col] != Other.M[Row][Col])
            {
                return false;
            }
        }
    }
    return true;
}

// A difference of exactly Tolerance still passes. The tolerance is absolute, so large translations
// are held to the same margin as unit axes.
bool FMatrix::Equals(const FMatrix& Other, float Tolerance) const
{
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 4; ++Col)
        {
            if (FMath::Abs(M[Row][Col] - Other.M[Row][Col]) > Tolerance)
            {
                return false;
            }
        }
    }
    return true;
}

// The last column is not read and there is no divide by w, so a projection matrix does not get its
// perspective here.
FVector FMatrix::TransformPosition(const FVector& V) const
{
    return FVector(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0] + M[3][0], V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1] + M[3][1],
        V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2] + M[3][2]);
}

// Row 3 is left out, so translation has no effect, but any scale in the axes still applies.
FVector FMatrix::TransformVector(const FVector& V) const
{
    return FVector(
        V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0], V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1], V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]);
}

FMatrix FMatrix::GetTransposed() const
{
    FMatrix Result;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 4; ++Col)
        {
            Result.M[Row][Col] = M[Col][Row];
        }
    }
    return Result;
}

namespace
{
// Determinant of the 3x3 minor left after removing row SkipRow and column SkipCol.
float Minor3(const float (&M)[4][4], int32 SkipRow, int32 SkipCol)
{
    // R and C advance just for kept rows and columns, which closes the gap: with SkipRow 1, rows
    // 0, 2 and 3 land in Sub rows 0, 1 and 2.
    float Sub[3][3];
    int32 R = 0;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        if (Row == SkipRow)
        {
            continue;
        }
        int32 C = 0;
        for (int32 Col = 0; Col < 4; ++Col)
        {
            if (Col == SkipCol)
            {
                continue;
            }
            Sub[R][C] = M[Row][Col];
            ++C;
        }
        ++R;
    }
    return Sub[0][0] * (Sub[1][1] * Sub[2][2] - Sub[1][2] * Sub[2][1]) - Sub[0][1] * (Sub[1][0] * Sub[2][2] - Sub[1][2] * Sub[2][0]) +
           Sub[0][2] * (Sub[1][0] * Sub[2][1] - Sub[1][1] * Sub[2][0]);
}

// The sign alternates like a chessboard, starting with + at (0, 0), so (0, 1) is negated.
float Cofactor(const float (&M)[4][4], int32 Row, int32 Col)
{
    const float Sign = ((Row + Col) % 2 == 0) ? 1.f : -1.f;
    return Sign * Minor3(M, Row, Col);
}
} // namespace

// Expands along row 0, with the signs already inside Cofactor.
float FMatrix::Determinant() const
{
    return M[0][0] * Cofactor(M, 0, 0) + M[0][1] * Cofactor(M, 0, 1) + M[0][2] * Cofactor(M, 0, 2) + M[0][3] * Cofactor(M, 0, 3);
}

FMatrix FMatrix::Inverse() const
{
    const float Det = Determinant();
    // The test is for exact zero, so a tiny non-zero determinant is still inverted. A caller
    // cannot tell the identity returned here from a real inverse, and must check Determinant
    // itself if that matters.
    if (Det == 0.f || !FMath::IsFinite(Det))
    {
        return FMatrix::Identity;
    }
    // For a uniform scale of 2 the determinant is 8 and the first cofactor 4, giving 4 / 8 = 0.5.
    const float InvDet = 1.f / Det;
    FMatrix Result;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Col = 0; Col < 4; ++Col)
        {
            // Inverse = adjugate / det, the adjugate being the transposed cofactor matrix.
            Result.M[Row][Col] = Cofactor(M, Col, Row) * InvDet;
        }
    }
    return Result;
}

FVector FMatrix::GetScaledAxis(EAxis::Type Axis) const
{
    switch (Axis)
    {
    case EAxis::X:
        return FVector(M[0][0], M[0][1], M[0][2]);
    case EAxis::Y:
        return FVector(M[1][0], M[1][1], M[1][2]);
    case EAxis::Z:
        return FVector(M[2][0], M[2][1], M[2][2]);
    case EAxis::None:
        break;
    }
    // EAxis::None ends up here. The zero vector is the result if execution goes on past the check.
    checkf(false, "GetScaledAxis needs X, Y or Z");
    return FVector::ZeroVector;
}

void FMatrix::SetAxis(int32 Index, const FVector& Axis)
{
    // Row 3 is refused because it holds the origin, which SetOrigin writes. Column 3 of the row
    // keeps its value.
    check(Index >= 0 && Index < 3);
    M[Index][0] = Axis.X;
    M[Index][1] = Axis.Y;
    M[Index][2] = Axis.Z;
}

FRotator FMatrix::Rotator() const
{
    const FVector XAxis = GetScaledAxis(EAxis::X);
    const FVector YAxis = GetScaledAxis(EAxis::Y);
    const FVector ZAxis = GetScaledAxis(EAxis::Z);

    constexpr float RadToDeg = 180.f / PI;
    // Pitch is the rise of the X axis over its horizontal length, so X = (1, 0, 1) gives 45
    // degrees. Roll must be 0 at this point, because the reference matrix below is built from this
    // result.
    FRotator Result(FMath::Atan2(XAxis.Z, FMath::Sqrt(FMath::Square(XAxis.X) + FMath::Square(XAxis.Y))) * RadToDeg,
        FMath::Atan2(XAxis.Y, XAxis.X) * RadToDeg, 0.f);

    // Roll: the angle of this Y axis from the Y axis of the same pitch and yaw without roll.
    const FVector SYAxis = FRotationMatrix(Result).GetScaledAxis(EAxis::Y);
    Result.Roll = FMath::Atan2(ZAxis | SYAxis, YAxis | SYAxis) * RadToDeg;
    return Result;
}

FQuat FMatrix::ToQuat() const
{
    // An axis of almost no length has no direction to convert.
    if (GetScaledAxis(EAxis::X).IsNearlyZero() || GetScaledAxis(EAxis::Y).IsNearlyZero() || GetScaledAxis(EAxis::Z).IsNearlyZero())
    {
        return FQuat::Identity;
    }

    // Rows are the rotated axes, so M[i][j] is element (j, i) of the column-vector rotation.
    const float Trace = M[0][0] + M[1][1] + M[2][2];
    FQuat Q;
    // S is four times the component found from the diagonal, and the others are divided by it. The
    // identity has trace 3, so S = 4 and W = 1. For a trace of 0 or less W may be near zero, so
    // the branches below start from the largest diagonal element instead.
    if (Trace > 0.f)
    {
        const float S = 2.f * FMath::Sqrt(Trace + 1.f);
        Q.W = 0.25f * S;
        Q.X = (M[1][2] - M[2][1]) / S;
        Q.Y = (M[2][0] - M[0][2]) / S;
        Q.Z = (M[0][1] - M[1][0]) / S;
    }
    else if (M[0][0] > M[1][1] && M[0][0] > M[2][2])
    {
        // S is 4 * |X| here. A half turn about X has the diagonal (1, -1, -1), so S = 4, X = 1 and
        // W = 0, where dividing by W would fail.
        const float S = 2.f * FMath::Sqrt(1.f + M[0][0] - M[1][1] - M[2][2]);
        Q.W = (M[1][2] - M[2][1]) / S;
        Q.X = 0.25f * S;
        Q.Y = (M[0][1] + M[1][0]) / S;
        Q.Z = (M[2][0] + M[0][2]) / S;
    }
    else if (M[1][1] > M[2][2])
    {
        const float S = 2.f * FMath::Sqrt(1.f + M[1][1] - M[0][0] - M[2][2]);
        Q.W = (M[2][0] - M[0][2]) / S;
        Q.X = (M[0][1] + M[1][0]) / S;
        Q.Y = 0.25f * S;
        Q.Z = (M[1][2] + M[2][1]) / S;
    }
    else
    {
        const float S = 2.f * FMath::Sqrt(1.f + M[2][2] - M[0][0] - M[1][1]);
        Q.W = (M[0][1] - M[1][0]) / S;
        Q.X = (M[2][0] + M[0][2]) / S;
        Q.Y = (M[1][2] + M[2][1]) / S;
        Q.Z = 0.25f * S;
    }
    // Takes out rounding error and slight departures from orthonormal axes.
    Q.Normalize();
    return Q;
}

FString FMatrix::ToString() const
{
    FString Out;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        // The space after the bracket also follows the last row.
        Out += FString::Printf("[%g %g %g %g] ", M[Row][0], M[Row][1], M[Row][2], M[Row][3]);
    }
    return Out;
}
