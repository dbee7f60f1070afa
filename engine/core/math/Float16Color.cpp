/*
 * Widens four half-float channels into a linear colour, applying no curve.
 */
#include "core/math/Float16Color.h"

#include "core/math/LinearColor.h"

FLinearColor::FLinearColor(const FFloat16Color& C) : R(C.R.GetFloat()), G(C.G.GetFloat()), B(C.B.GetFloat()), A(C.A.GetFloat()) {}
