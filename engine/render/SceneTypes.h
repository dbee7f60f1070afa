#pragma once

// Identities shared by the game side and the render side of a primitive.

#include "core/CoreTypes.h"

/// Names a primitive component to the render side; 0 is no component.
struct FPrimitiveComponentId
{
    uint32 PrimIDValue = 0;

    bool IsValid() const { return PrimIDValue > 0; }
    bool operator==(const FPrimitiveComponentId& Other) const { return PrimIDValue == Other.PrimIDValue; }
};
