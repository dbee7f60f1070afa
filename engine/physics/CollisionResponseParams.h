#pragma once

// A query's responses to each object type.

#include "physics/CollisionResponseContainer.h"

struct FCollisionResponseParams
{
    FCollisionResponseContainer CollisionResponse; // the query's response to each object type

    /// Every object type gets DefaultResponse (block by default).
    explicit FCollisionResponseParams(ECollisionResponse DefaultResponse = ECR_Block) : CollisionResponse(DefaultResponse) {}
    explicit FCollisionResponseParams(const FCollisionResponseContainer& InResponses) : CollisionResponse(InResponses) {}

    /// Blocks every object type.
    static const FCollisionResponseParams DefaultResponseParam;
};

inline const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam{};
