// A heightfield's sizes come from content: sizes whose product an int32 cannot hold are no grid.

#include "PhysicsTestHelpers.h"

#include "world/LandscapeHeightfieldCollisionComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace PhysicsTest;

TEST(LandscapeGrid, SizesWhoseProductOverflowsMakeNoShape)
{
    // 65536 × 65536 = 2^32 wraps to 0 in 32 bits, which would match an empty height list and
    // build a terrain shape reading 2^32 heights; INT_MAX squared overflows as well.
    for (const int32 Size : {65536, 2147483647})
    {
        SCOPED_TRACE(Size);
        FTestWorld World;
        auto* Terrain = SpawnRoot<ULandscapeHeightfieldCollisionComponent>(World.Get(), FTransform(FVector::ZeroVector), [&](auto& Component) {
            Component.SizeX = Size;
            Component.SizeY = Size;
            Component.SampleSpacing = 100.f;
        });
        EXPECT_FALSE(Terrain->HasValidPhysicsState());
        FHitResult Hit;
        EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(100.f, 100.f, 500.f), FVector(100.f, 100.f, -500.f), ECC_Visibility));
    }
}
} // namespace
