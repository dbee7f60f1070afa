// Bodies and component transforms refuse NaN and infinity: the value is dropped, the object
// keeps its last finite state, and the log says so once per object.

#include "PhysicsTestHelpers.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace PhysicsTest;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Lives outside FLogCapture because Capture is a free function and has no object to write to. Two
// captures alive at once would therefore share one list.
std::vector<std::string> GMessages;

void Capture(ELogLevel, const FString& Message)
{
    GMessages.push_back(Message.ToStdString());
}

/// Collects the log while it lives.
class FLogCapture
{
public:
    // Clears the list before installing the handler, so a test counts nothing left over from the
    // test before it. The replaced handler is kept for the destructor to put back.
    FLogCapture()
    {
        GMessages.clear();
        Previous = SetLogHandler(&Capture);
    }
    ~FLogCapture() { SetLogHandler(Previous); }
    FLogCapture(const FLogCapture&) = delete;
    FLogCapture& operator=(const FLogCapture&) = delete;

    const std::vector<std::string>& Messages() const { return GMessages; }

private:
    FLogHandler Previous = nullptr;
};

bool IsFinite(const FVector& V)
{
    return !V.ContainsNaN();
}

// The radius, collision and simulation flag are set in the setup callback. The sphere falls only
// if the world has gravity; after NoGravity it stays where it was put.
USphereComponent* SpawnFallingSphere(FTestWorld& World, const FVector& Location)
{
    return SpawnRoot<USphereComponent>(World.Get(), FTransform(Location), [](USphereComponent& Sphere) {
        Sphere.SphereRadius = 50.f;
        MakeSolid(Sphere, ECC_PhysicsBody);
        Sphere.BodyInstance.bSimulatePhysics = true;
    });
}

// One way of feeding a body a bad value. Name labels a failure through SCOPED_TRACE, and Call runs
// twice on the same body.
struct FBodyCase
{
    const char* Name;
    std::function<void(FBodyInstance&)> Call;
};

TEST(NonFiniteGuard, BodyRefusesEveryNonFiniteInputAndLogsOnce)
{
    // Most rows pass NaN or infinity directly. Where a point is given, the force or impulse is
    // finite and the point alone is bad, so both arguments have to be checked.
    const FBodyCase Cases[] = {
        {"force", [](FBodyInstance& B) { B.AddForce(FVector(NaN, 0.f, 0.f)); }},
        {"acceleration", [](FBodyInstance& B) { B.AddForce(FVector(0.f, Inf, 0.f), true, true); }},
        {"force at a NaN point", [](FBodyInstance& B) { B.AddForceAtPosition(FVector(0.f, 0.f, 10.f), FVector(NaN, 0.f, 0.f)); }},
        {"torque", [](FBodyInstance& B) { B.AddTorqueInRadians(FVector(0.f, 0.f, -Inf)); }},
        {"impulse", [](FBodyInstance& B) { B.AddImpulse(FVector(Inf, 0.f, 0.f), false); }},
        {"impulse at a point", [](FBodyInstance& B) { B.AddImpulseAtPosition(FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, Inf)); }},
        {"velocity", [](FBodyInstance& B) { B.SetLinearVelocity(FVector(NaN, NaN, NaN), false); }},
        {"velocity added past the float range",
            [](FBodyInstance& B) {
                // Both values are finite. The first call replaces the velocity, the second adds to
                // it: 3e38 + 3e38 = 6e38, beyond the float limit of about 3.4e38. So the sum has
                // to be checked, not just the argument.
                B.SetLinearVelocity(FVector(3.e38f, 0.f, 0.f), false);
                B.SetLinearVelocity(FVector(3.e38f, 0.f, 0.f), true);
            }},
        {"angular velocity", [](FBodyInstance& B) { B.SetAngularVelocityInRadians(FVector(0.f, Inf, 0.f), true); }},
        {"mass", [](FBodyInstance& B) { B.SetMassOverride(Inf); }},
    };
    for (const FBodyCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new world and body for each case: the message comes once per object, so a shared body
        // would stay silent after the first case.
        FTestWorld World;
        NoGravity(World);
        USphereComponent* Sphere = SpawnFallingSphere(World, FVector(0.f, 0.f, 500.f));
        FBodyInstance& Body = Sphere->BodyInstance;
        ASSERT_TRUE(Body.IsInstanceSimulatingPhysics());
        // Opened after the spawn, so setup messages are not counted, and destroyed before the
        // world, so teardown messages miss it too.
        FLogCapture Log;
        Case.Call(Body);
        // The second refusal must add no second message.
        Case.Call(Body);
        // A force reaches velocity and position only when the world steps, so a bad value that was
        // let in would show up here.
        World.Tick(1.f / 60.f, 5);
        EXPECT_TRUE(IsFinite(Body.GetUnrealWorldVelocity()));
        EXPECT_TRUE(IsFinite(Body.GetUnrealWorldAngularVelocityInRadians()));
        EXPECT_TRUE(IsFinite(Sphere->GetComponentLocation()));
        EXPECT_TRUE(std::isfinite(Body.GetBodyMass()) && Body.GetBodyMass() > 0.f);
        ASSERT_EQ(Log.Messages().size(), 1u);
        EXPECT_NE(Log.Messages()[0].find(Sphere->GetName().ToStdString()), std::string::npos) << Log.Messages()[0];
    }
}

TEST(NonFiniteGuard, RefusedForceLeavesTheValidOnesOfTheFrame)
{
    // 1 kg·cm/s² per kg for 1 s in frames of 1/60 s: v = 100 cm/s along X, as if the NaN never came.
    FTestWorld World;
    NoGravity(World);
    USphereComponent* Sphere = SpawnFallingSphere(World, FVector::ZeroVector);
    FBodyInstance& Body = Sphere->BodyInstance;
    FLogCapture Log;
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        // The valid push comes first, so refusing the NaN must not discard what the frame has
        // already gathered. Each frame adds 100 / 60 = 1.667 cm/s, and 60 frames give 100.
        Body.AddForce(FVector(100.f, 0.f, 0.f), true, true);
        Body.AddForce(FVector(NaN, 0.f, 0.f), true, true);
        World.Tick(1.f / 60.f);
    }
    EXPECT_TRUE(NearVector(Body.GetUnrealWorldVelocity(), FVector(100.f, 0.f, 0.f), 0.5f));
    // Sixty refusals on one body, one message.
    EXPECT_EQ(Log.Messages().size(), 1u);
}

TEST(NonFiniteGuard, GravityBeyondTheFloatRangeNeverMakesABodyNonFinite)
{
    // 3e38 cm/s² is finite, but the speed it gives overflows within a few frames; an infinite
    // gravity is not applied at all.
    for (const float GravityZ : {-3.e38f, -Inf, NaN})
    {
        SCOPED_TRACE(GravityZ);
        // Opened before the world exists, so a message logged while gravity is set or the sphere
        // is spawned counts as well.
        FLogCapture Log;
        FTestWorld World;
        World->SetGravityZ(GravityZ);
        USphereComponent* Sphere = SpawnFallingSphere(World, FVector(0.f, 0.f, 1000.f));
        for (int32 Frame = 0; Frame < 60; ++Frame)
        {
            World.Tick(1.f / 60.f);
            // Checked in each frame with ASSERT, so the test stops at the first bad one and
            // reports its number.
            ASSERT_TRUE(IsFinite(Sphere->GetComponentLocation())) << "frame " << Frame;
            ASSERT_TRUE(IsFinite(Sphere->BodyInstance.GetUnrealWorldVelocity())) << "frame " << Frame;
        }
        EXPECT_LE(Log.Messages().size(), 2u); // the scene's gravity and the body, once each
        EXPECT_FALSE(Log.Messages().empty());
    }
}

TEST(NonFiniteGuard, SceneComponentKeepsItsLastFiniteTransform)
{
    FTestWorld World;
    UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector(100.f, 200.f, 300.f), FVector(10.f, 10.f, 10.f));
    const FTransform Before = Box->GetComponentTransform();
    FLogCapture Log;
    // Five routes to the same transform: world location, relative scale, rotation, an offset, and
    // the owning actor. They share one object, hence the single message expected below.
    Box->SetWorldLocation(FVector(NaN, 0.f, 0.f));
    Box->SetRelativeScale3D(FVector(1.f, Inf, 1.f));
    Box->SetWorldRotation(FQuat(NaN, 0.f, 0.f, 1.f));
    Box->AddWorldOffset(FVector(0.f, 0.f, -Inf));
    Box->GetOwner()->SetActorLocation(FVector(NaN, NaN, NaN));
    // Zero tolerance: the transform must be exactly the earlier one, not merely finite.
    EXPECT_TRUE(Box->GetComponentTransform().Equals(Before, 0.f));
    // The relative values are stored apart from the world transform, so a bad one could hide there
    // until the next update.
    EXPECT_FALSE(Box->GetRelativeLocation().ContainsNaN());
    EXPECT_FALSE(Box->GetRelativeScale3D().ContainsNaN());
    // The physics body has a transform of its own, which must not have taken the bad location
    // either.
    EXPECT_TRUE(NearVector(Box->BodyInstance.GetUnrealWorldTransform().GetLocation(), FVector(100.f, 200.f, 300.f), 1.e-3f));
    ASSERT_EQ(Log.Messages().size(), 1u);
    // A finite move still works.
    Box->SetWorldLocation(FVector(0.f, 0.f, 50.f));
    EXPECT_TRUE(NearVector(Box->GetComponentLocation(), FVector(0.f, 0.f, 50.f), 1.e-4f));
}

TEST(NonFiniteGuard, RelativeValuesThatCannotBePlacedTakeTheirDefaults)
{
    // As a level sets them: through the properties, before the component registers.
    FTestWorld World;
    FLogCapture Log;
    FActorSpawnParameters Params;
    // Deferring leaves a gap between creating the actor and FinishSpawning, in which components
    // and raw property values can be put in place.
    Params.bDeferConstruction = true;
    const FTransform Where(FVector(0.f, 0.f, 100.f));
    AActor* Actor = World->SpawnActor(AActor::StaticClass(), &Where, Params);
    auto* Root = NewObject<USphereComponent>(Actor, USphereComponent::StaticClass(), FName("Body"));
    Actor->SetRootComponent(Root);
    Root->BodyInstance.bSimulatePhysics = true;
    auto* Child = NewObject<USceneComponent>(Actor, USceneComponent::StaticClass(), FName("Child"));
    Child->SetupAttachment(Root);
    // Writes straight to the property's memory, so no setter sees the value and the check must
    // happen later. Name has to be an FVector property of USceneComponent, because neither the
    // lookup nor the cast is verified.
    const auto Set = [](USceneComponent* Component, const char* Name, const FVector& Value) {
        FProperty* Property = USceneComponent::StaticClass()->FindPropertyByName(FName(Name));
        *static_cast<FVector*>(Property->ContainerPtrToValuePtr(Component)) = Value;
    };
    // One bad component is enough to lose the whole vector: the finite Y of 30 is dropped too, and
    // the child ends up at its parent's (0, 0, 100). The scale is judged separately and stays 2.
    Set(Child, "RelativeLocation", FVector(NaN, 30.f, 0.f));
    Set(Child, "RelativeScale3D", FVector(2.f, 2.f, 2.f));
    Actor->FinishSpawning(Where);
    EXPECT_TRUE(NearVector(Child->GetComponentLocation(), FVector(0.f, 0.f, 100.f), 1.e-4f));
    EXPECT_TRUE(NearVector(Child->GetComponentScale(), FVector(2.f, 2.f, 2.f), 1.e-6f));
    EXPECT_EQ(Child->GetRelativeLocation(), FVector::ZeroVector);
    EXPECT_EQ(Log.Messages().size(), 1u);

    // Finite values whose sum overflows: the component sits at its parent's origin.
    Set(Child, "RelativeLocation", FVector(0.f, 0.f, 3.e38f));
    // The raw write above moves nothing by itself; moving the root makes the child combine 3e38 +
    // 3e38, which overflows.
    Root->SetWorldLocation(FVector(0.f, 0.f, 3.e38f));
    EXPECT_FALSE(Child->GetComponentTransform().ContainsNaN());
    World.Tick(1.f / 60.f, 3);
    EXPECT_FALSE(Root->BodyInstance.GetUnrealWorldTransform().ContainsNaN());
    // Still one message: the child was already reported for its NaN, and the root has had nothing
    // refused.
    EXPECT_EQ(Log.Messages().size(), 1u);
}

} // namespace
