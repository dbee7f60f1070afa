// Traces and sweeps: hit order, start inside, channel responses, ignore lists, triangle
// meshes with their sides, faces and materials, components, terrain.

#include "PhysicsTestHelpers.h"

#include "physics/BodySetup.h"
#include "physics/CollisionQueryParams.h"
#include "physics/PhysicalMaterial.h"
#include "physics/PhysicsScene.h"
#include "physics/StaticMeshBuilder.h"
#include "world/HitResult.h"
#include "world/LandscapeHeightfieldCollisionComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"

#include <vector>

using namespace PhysicsTest;

namespace
{
// The response is changed after SpawnSolidBox has finished spawning the actor, so callers also
// depend on a change to a live body reaching later queries. Channels other than ECC_Visibility
// keep blocking.
UBoxComponent* SpawnResponder(UWorld* World, const FVector& Location, ECollisionResponse ToVisibility)
{
    UBoxComponent* Box = SpawnSolidBox(World, Location, FVector(50.f));
    Box->SetCollisionResponseToChannel(ECC_Visibility, ToVisibility);
    return Box;
}

// The mesh is assigned inside the setup callback, which runs before FinishSpawning, so the
// component already has its geometry when it registers. MakeSolid is not called here, so the mesh
// tests rely on the component's own default responses to block ECC_Visibility.
UStaticMeshComponent* SpawnMesh(UWorld* World, const FVector& Location, UStaticMesh* Mesh)
{
    return SpawnRoot<UStaticMeshComponent>(World, FTransform(Location), [Mesh](UStaticMeshComponent& Component) { Component.StaticMesh = Mesh; });
}

// Parameters for tracing against triangles instead of simple shapes: the second constructor
// argument switches that on. Face index and physical material are separate requests, and a trace
// that does not set them gets INDEX_NONE and a null material.
FCollisionQueryParams Complex()
{
    FCollisionQueryParams Params(FName("Complex"), true);
    Params.bReturnFaceIndex = true;
    Params.bReturnPhysicalMaterial = true;
    return Params;
}
} // namespace

TEST(PhysicsTraceTest, SingleTraceReturnsTheFirstBlockingHit)
{
    FTestWorld World;
    UBoxComponent* Near = SpawnSolidBox(World.Get(), FVector(500.f, 0.f, 0.f), FVector(50.f));
    // Stands straight behind the near box, so a trace that returned just any blocking hit could
    // pick this one and fail the component check.
    SpawnSolidBox(World.Get(), FVector(1000.f, 0.f, 0.f), FVector(50.f));
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(2000.f, 0.f, 0.f), ECC_Visibility));
    EXPECT_TRUE(Hit.bBlockingHit);
    EXPECT_FALSE(Hit.bStartPenetrating);
    EXPECT_EQ(Hit.GetComponent(), Near);
    EXPECT_EQ(Hit.GetActor(), Near->GetOwner());
    // Time is the fraction of the trace covered. The box at 500 with half size 50 has its near
    // face at 450, so a 2000 long trace meets it at 450 / 2000 = 0.225.
    EXPECT_NEAR(Hit.Time, 450.f / 2000.f, 1e-4f);
    EXPECT_NEAR(Hit.Distance, 450.f, 0.1f);
    EXPECT_TRUE(NearVector(Hit.Location, FVector(450.f, 0.f, 0.f), 0.1f));
    // A line has no thickness, so the two points coincide. They part in a sphere sweep, where
    // Location is the centre of the moving shape.
    EXPECT_TRUE(NearVector(Hit.ImpactPoint, Hit.Location, 1e-3f));
    EXPECT_TRUE(NearVector(Hit.ImpactNormal, FVector(-1.f, 0.f, 0.f), 1e-3f));
    EXPECT_TRUE(NearVector(Hit.Normal, Hit.ImpactNormal, 1e-6f));
    EXPECT_EQ(Hit.TraceStart, FVector::ZeroVector);
    EXPECT_EQ(Hit.FaceIndex, INDEX_NONE); // not asked for, and a box has no faces to report
    // A miss leaves a reset result.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(0.f, 500.f, 0.f), FVector(2000.f, 500.f, 0.f), ECC_Visibility));
    // Hit still held the earlier blocking result when this trace began, so these checks would see
    // stale values if a miss did not reset it.
    EXPECT_FALSE(Hit.bBlockingHit);
    EXPECT_FLOAT_EQ(Hit.Time, 1.f);
}

// The boxes are spawned in the order 700, 1000, 300, 1500, so results in spawn order would fail.
// Only sorting by distance gives 300, 700, 1000, and the overlap at 1500 is dropped because the
// block ends the trace.
TEST(PhysicsTraceTest, MultiTraceOrdersOverlapsByDistanceAndStopsAtTheBlock)
{
    FTestWorld World;
    UBoxComponent* Middle = SpawnResponder(World.Get(), FVector(700.f, 0.f, 0.f), ECR_Overlap);
    UBoxComponent* Block = SpawnResponder(World.Get(), FVector(1000.f, 0.f, 0.f), ECR_Block);
    UBoxComponent* First = SpawnResponder(World.Get(), FVector(300.f, 0.f, 0.f), ECR_Overlap);
    SpawnResponder(World.Get(), FVector(1500.f, 0.f, 0.f), ECR_Overlap); // beyond the block
    TArray<FHitResult> Hits;
    EXPECT_TRUE(World->LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(2000.f, 0.f, 0.f), ECC_Visibility));
    ASSERT_EQ(Hits.Num(), 3);
    EXPECT_EQ(Hits[0].GetComponent(), First);
    EXPECT_EQ(Hits[1].GetComponent(), Middle);
    EXPECT_EQ(Hits[2].GetComponent(), Block);
    EXPECT_FALSE(Hits[0].bBlockingHit);
    EXPECT_FALSE(Hits[1].bBlockingHit);
    EXPECT_TRUE(Hits[2].bBlockingHit);
    // Distances run to the near faces: 300 - 50 = 250 for the first overlap and 1000 - 50 = 950
    // for the block.
    EXPECT_NEAR(Hits[0].Distance, 250.f, 0.1f);
    EXPECT_NEAR(Hits[2].Distance, 950.f, 0.1f);
    // Without a block every overlap on the way comes back, and the call says no block.
    Block->SetCollisionResponseToChannel(ECC_Visibility, ECR_Overlap);
    EXPECT_FALSE(World->LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(2000.f, 0.f, 0.f), ECC_Visibility));
    // The former block now counts as an overlap and no longer hides the box at 1500, which gives
    // four hits. The return value reports a block, not whether the array has entries.
    EXPECT_EQ(Hits.Num(), 4);
    // The single trace never stops at overlaps.
    FHitResult Hit;
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(2000.f, 0.f, 0.f), ECC_Visibility));
}

// Ranks the responses Ignore, Overlap, Block from weakest to strongest and checks that the weaker
// of the two sides wins, whichever side it comes from. For example, a blocking object queried with
// Overlap yields one hit that does not block.
TEST(PhysicsTraceTest, EffectiveResponseIsTheWeakerOfQueryAndObject)
{
    struct FCase
    {
        ECollisionResponse Object;
        ECollisionResponse Query;
        ECollisionResponse Effective;
    };
    const std::vector<FCase> Cases = {
        {ECR_Block, ECR_Block, ECR_Block},
        {ECR_Block, ECR_Overlap, ECR_Overlap},
        {ECR_Overlap, ECR_Block, ECR_Overlap},
        {ECR_Overlap, ECR_Overlap, ECR_Overlap},
        {ECR_Ignore, ECR_Block, ECR_Ignore},
        {ECR_Block, ECR_Ignore, ECR_Ignore},
    };
    for (const FCase& Case : Cases)
    {
        // A fresh world for each case leaves exactly one box on the ray, so the hit count depends
        // on that case alone.
        FTestWorld World;
        UBoxComponent* Box = SpawnSolidBox(World.Get(), FVector(500.f, 0.f, 0.f), FVector(50.f));
        // Two lookups meet here. The object's response is read for the trace channel,
        // ECC_GameTraceChannel4, and the query's response is read for the object's type,
        // ECC_Vehicle. Using different channels for the two shows up a mix-up between them.
        Box->SetCollisionObjectType(ECC_Vehicle);
        Box->SetCollisionResponseToChannel(ECC_GameTraceChannel4, Case.Object);
        FCollisionResponseParams Responses;
        Responses.CollisionResponse.SetResponse(ECC_Vehicle, Case.Query);
        const FVector End(1000.f, 0.f, 0.f);
        FHitResult Hit;
        TArray<FHitResult> Hits;
        const bool bSingle = World->LineTraceSingleByChannel(
            Hit, FVector::ZeroVector, End, ECC_GameTraceChannel4, FCollisionQueryParams::DefaultQueryParam, Responses);
        World->LineTraceMultiByChannel(Hits, FVector::ZeroVector, End, ECC_GameTraceChannel4, FCollisionQueryParams::DefaultQueryParam, Responses);
        EXPECT_EQ(bSingle, Case.Effective == ECR_Block) << Case.Object << " " << Case.Query;
        // The multi trace tells Overlap from Ignore, which the single trace cannot: both make it
        // return false, but an overlap still leaves one entry here.
        EXPECT_EQ(Hits.Num(), Case.Effective == ECR_Ignore ? 0 : 1) << Case.Object << " " << Case.Query;
        if (Hits.Num() == 1)
        {
            EXPECT_EQ(Hits[0].bBlockingHit, Case.Effective == ECR_Block);
        }
    }
}

// Four boxes stand in a row on the ray and the first three are each left out for a different
// reason: ignored actor, physics-only collision, and collision switched off on the actor. If one
// of those rules failed, the trace would stop before reaching the fourth box.
TEST(PhysicsTraceTest, IgnoredActorsComponentsAndCollisionModesAreSkipped)
{
    FTestWorld World;
    UBoxComponent* Ignored = SpawnSolidBox(World.Get(), FVector(200.f, 0.f, 0.f), FVector(50.f));
    UBoxComponent* PhysicsOnly = SpawnSolidBox(World.Get(), FVector(400.f, 0.f, 0.f), FVector(50.f));
    PhysicsOnly->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
    UBoxComponent* ActorOff = SpawnSolidBox(World.Get(), FVector(600.f, 0.f, 0.f), FVector(50.f));
    ActorOff->GetOwner()->SetActorEnableCollision(false);
    UBoxComponent* QueryOnly = SpawnSolidBox(World.Get(), FVector(800.f, 0.f, 0.f), FVector(50.f));
    // Query-only collision must still be seen by traces; it is the counterpart of the physics-only
    // box at 400.
    QueryOnly->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    FCollisionQueryParams Params(FName("Skip"), false, Ignored->GetOwner());
    FHitResult Hit;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(2000.f, 0.f, 0.f), ECC_Visibility, Params));
    EXPECT_EQ(Hit.GetComponent(), QueryOnly);
    // Adds to the same parameters, so the actor ignored earlier stays ignored. With the last
    // visible box gone too, the trace has nothing left to hit.
    Params.AddIgnoredComponent(QueryOnly);
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(2000.f, 0.f, 0.f), ECC_Visibility, Params));
}

TEST(PhysicsTraceTest, StartInsideASimpleShapeGivesTimeZero)
{
    FTestWorld World;
    USphereComponent* Sphere = SpawnRoot<USphereComponent>(World.Get(), FTransform(FVector(100.f, 0.f, 0.f)), [](USphereComponent& Component) {
        Component.SphereRadius = 50.f;
        MakeSolid(Component);
    });
    FHitResult Hit;
    // The sphere spans x from 50 to 150, so the start at 110 lies inside it. The hit is reported
    // at the start point itself, with no distance travelled, and not at the surface where the ray
    // leaves.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(110.f, 0.f, 0.f), FVector(500.f, 0.f, 0.f), ECC_Visibility));
    EXPECT_EQ(Hit.GetComponent(), Sphere);
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_FLOAT_EQ(Hit.Time, 0.f);
    EXPECT_FLOAT_EQ(Hit.Distance, 0.f);
    EXPECT_TRUE(NearVector(Hit.Location, FVector(110.f, 0.f, 0.f), 1e-4f));
    // From outside the same sphere is met on its surface.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-100.f, 0.f, 0.f), FVector(500.f, 0.f, 0.f), ECC_Visibility));
    EXPECT_FALSE(Hit.bStartPenetrating);
    EXPECT_NEAR(Hit.Location.X, 50.f, 0.05f);
}

// The point lies inside the box, where a trace of some length would report a penetrating start.
// With equal start and end there is no hit at all, for lines and sweeps alike.
TEST(PhysicsTraceTest, ZeroLengthTraceHitsNothing)
{
    FTestWorld World;
    SpawnSolidBox(World.Get(), FVector::ZeroVector, FVector(50.f));
    FHitResult Hit;
    TArray<FHitResult> Hits;
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(10.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), ECC_Visibility));
    EXPECT_FALSE(World->LineTraceMultiByChannel(Hits, FVector(10.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), ECC_Visibility));
    EXPECT_TRUE(Hits.IsEmpty());
    EXPECT_FALSE(World->SweepSingleByChannel(
        Hit, FVector(10.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5.f)));
    EXPECT_FALSE(Hit.bBlockingHit);
    // A zero-length move has no direction, and dividing by its length would give NaN. This checks
    // that none reaches the result.
    EXPECT_FALSE(Hit.Location.ContainsNaN());
}

TEST(PhysicsTraceTest, ARecorderKeepsEveryLineTraceInCallOrderUntilCleared)
{
    FTestWorld World;
    SpawnSolidBox(World.Get(), FVector(500.f, 0.f, 0.f), FVector(50.f));
    FPhysScene* Scene = World->GetPhysicsScene();
    TArray<FRecordedLineTrace> Recorded;
    // The scene is given a pointer to the local array and appends to it during traces. The array
    // must therefore stay alive until the recorder is cleared.
    Scene->SetLineTraceRecorder(&Recorded);
    FHitResult Hit;
    TArray<FHitResult> Hits;
    World->LineTraceMultiByChannel(Hits, FVector::ZeroVector, FVector(1000.f, 0.f, 0.f), ECC_Visibility);         // a hit
    World->LineTraceSingleByChannel(Hit, FVector(0.f, 300.f, 0.f), FVector(1000.f, 300.f, 0.f), ECC_WorldStatic); // a miss
    // Clearing has to come before Recorded goes out of scope, since locals are destroyed in
    // reverse order and the world outlives the array. The trace that follows must not be added.
    Scene->SetLineTraceRecorder(nullptr);
    World->LineTraceSingleByChannel(Hit, FVector::ZeroVector, FVector(1000.f, 0.f, 0.f), ECC_Visibility);

    // Misses are recorded as well as hits, so two entries are expected. Checking the count first
    // keeps the indexing below within bounds.
    ASSERT_EQ(Recorded.Num(), 2);
    EXPECT_TRUE(Recorded[0].bMulti);
    EXPECT_EQ(Recorded[0].Channel, ECC_Visibility);
    EXPECT_EQ(Recorded[0].End, FVector(1000.f, 0.f, 0.f));
    EXPECT_FALSE(Recorded[1].bMulti);
    EXPECT_EQ(Recorded[1].Channel, ECC_WorldStatic);
    EXPECT_EQ(Recorded[1].Start, FVector(0.f, 300.f, 0.f));
}

TEST(PhysicsMeshTraceTest, TriangleMeshesAreSingleSidedUnlessDoubleSided)
{
    FTestWorld World;
    UStaticMesh* Plane = StaticMeshBuilder::CreatePlane(nullptr, FVector2D(100.f, 100.f));
    UStaticMeshComponent* Floor = SpawnMesh(World.Get(), FVector::ZeroVector, Plane);
    FHitResult Hit;
    // The point (10, 20) lies off the diagonal y = x that the two triangles share, so the ray
    // meets the inside of one triangle and not their common edge.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(10.f, 20.f, 100.f), FVector(10.f, 20.f, -100.f), ECC_Visibility, Complex()));
    EXPECT_EQ(Hit.GetComponent(), Floor);
    EXPECT_NEAR(Hit.Location.Z, 0.f, 1e-3f);
    EXPECT_TRUE(NearVector(Hit.ImpactNormal, FVector(0.f, 0.f, 1.f), 1e-4f));
    // The same line reversed arrives at the back of the triangle and passes through, because a
    // single-sided mesh answers only on the side its normal faces.
    EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(10.f, 20.f, -100.f), FVector(10.f, 20.f, 100.f), ECC_Visibility, Complex()));

    UStaticMesh* TwoSided = StaticMeshBuilder::CreatePlane(nullptr, FVector2D(100.f, 100.f));
    // Set before the component is spawned, so the body is created with the flag in place. The mesh
    // is a separate one, which leaves the single-sided floor as it was.
    TwoSided->GetBodySetup()->bDoubleSidedGeometry = true;
    SpawnMesh(World.Get(), FVector(1000.f, 0.f, 0.f), TwoSided);
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1010.f, 20.f, -100.f), FVector(1010.f, 20.f, 100.f), ECC_Visibility, Complex()));
    EXPECT_TRUE(NearVector(Hit.ImpactNormal, FVector(0.f, 0.f, -1.f), 1e-4f)); // faces the ray's origin
}

TEST(PhysicsMeshTraceTest, FaceIndexAndPerTriangleMaterialsComeBackByIdentity)
{
    FTestWorld World;
    UPhysicalMaterial* Steel = NewObject<UPhysicalMaterial>();
    UPhysicalMaterial* Wood = NewObject<UPhysicalMaterial>();
    UStaticMesh* Plane = StaticMeshBuilder::CreatePlane(nullptr, FVector2D(100.f, 100.f));
    UBodySetup* BodySetup = Plane->GetBodySetup();
    // Triangle 0 is (−x,−y) (x,−y) (x,y): the half where y < x; triangle 1 the other half.
    const FCookedTriangleMesh& Built = BodySetup->TriMeshes[0];
    // The indices are copied out first because Built refers to the very array element that the
    // next statement replaces.
    const TArray<uint32> Indices = {
        Built.GetIndex(0, 0), Built.GetIndex(0, 1), Built.GetIndex(0, 2), Built.GetIndex(1, 0), Built.GetIndex(1, 1), Built.GetIndex(1, 2)};
    // Keeps vertices and triangles but gives triangle 0 material slot 1 and triangle 1 slot 0. The
    // crossed order matters: with {0, 1}, code that used the face index as the material slot would
    // still pass.
    BodySetup->TriMeshes[0] = FCookedTriangleMesh(Built.GetVertexArray(), Indices, {1, 0});
    BodySetup->PhysicalMaterials = {Wood, Steel};
    // Follows the edits and comes before the spawn, so the component gets a body made from the
    // replaced triangles and material list.
    BodySetup->InvalidatePhysicsData();
    SpawnMesh(World.Get(), FVector::ZeroVector, Plane);
    FHitResult Hit;
    // Here y = -50 is less than x = 50, which picks triangle 0. Its slot 1 in {Wood, Steel} is
    // Steel.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(50.f, -50.f, 10.f), FVector(50.f, -50.f, -10.f), ECC_Visibility, Complex()));
    EXPECT_EQ(Hit.FaceIndex, 0);
    EXPECT_EQ(Hit.PhysMaterial.Get(), Steel);
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-50.f, 50.f, 10.f), FVector(-50.f, 50.f, -10.f), ECC_Visibility, Complex()));
    EXPECT_EQ(Hit.FaceIndex, 1);
    EXPECT_EQ(Hit.PhysMaterial.Get(), Wood);
    // Neither is filled unless asked for.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-50.f, 50.f, 10.f), FVector(-50.f, 50.f, -10.f), ECC_Visibility));
    EXPECT_EQ(Hit.FaceIndex, INDEX_NONE);
    EXPECT_EQ(Hit.PhysMaterial.Get(), nullptr);
}

TEST(PhysicsMeshTraceTest, SimpleTracesUseTheSimpleShapeAndComplexTracesTheTriangles)
{
    FTestWorld World;
    UPhysicalMaterial* Rubber = NewObject<UPhysicalMaterial>();
    UStaticMesh* Crate = StaticMeshBuilder::CreateBox(nullptr, FVector(50.f));
    FKBoxElem& Simple = Crate->GetBodySetup()->AggGeom.BoxElems[0];
    // X, Y and Z are full lengths, so the simple box reaches 80 from the centre while the
    // triangles reach 50. The two kinds of trace then stop at clearly different places, -80 and
    // -50.
    Simple.X = Simple.Y = Simple.Z = 160.f; // a simple box larger than the mesh
    UStaticMeshComponent* Component = SpawnMesh(World.Get(), FVector::ZeroVector, Crate);
    Component->SetPhysMaterialOverride(Rubber);
    FHitResult Hit;
    FCollisionQueryParams Simple2(FName("Simple"));
    Simple2.bReturnPhysicalMaterial = true;
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-500.f, 0.f, 0.f), FVector::ZeroVector, ECC_Visibility, Simple2));
    EXPECT_NEAR(Hit.Location.X, -80.f, 0.05f);
    EXPECT_EQ(Hit.PhysMaterial.Get(), Rubber);
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(-500.f, 0.f, 0.f), FVector::ZeroVector, ECC_Visibility, Complex()));
    EXPECT_NEAR(Hit.Location.X, -50.f, 1e-3f);
    // The ray meets the face at its centre, which lies on either diagonal of a square. Which of
    // the two triangles reports the hit is left open, so only the presence of an index is checked.
    EXPECT_NE(Hit.FaceIndex, INDEX_NONE);
}

TEST(PhysicsTraceTest, ComponentTraceSeesOnlyItsComponentWhateverTheResponses)
{
    FTestWorld World;
    SpawnSolidBox(World.Get(), FVector(200.f, 0.f, 0.f), FVector(50.f));
    UBoxComponent* Target = SpawnSolidBox(World.Get(), FVector(600.f, 0.f, 0.f), FVector(50.f));
    // Ignoring every channel would hide the target from a channel trace. The component trace takes
    // no channel and must find it all the same, while passing the solid box at 200 that belongs to
    // another actor.
    Target->SetCollisionResponseToAllChannels(ECR_Ignore);
    FHitResult Hit;
    ASSERT_TRUE(Target->LineTraceComponent(Hit, FVector::ZeroVector, FVector(1000.f, 0.f, 0.f), FCollisionQueryParams::DefaultQueryParam));
    EXPECT_EQ(Hit.GetComponent(), Target);
    // The near face is at 600 - 50 = 550 on a trace 1000 long, hence 0.55.
    EXPECT_NEAR(Hit.Time, 0.55f, 1e-4f);
    // Backwards from the far side, as an exit search does.
    ASSERT_TRUE(Target->LineTraceComponent(Hit, FVector(1000.f, 0.f, 0.f), FVector(600.f, 0.f, 0.f), FCollisionQueryParams::DefaultQueryParam));
    // The trace runs towards -X and ends at the box centre, so it meets the far face at 600 + 50 =
    // 650, with a normal pointing back along +X.
    EXPECT_NEAR(Hit.Location.X, 650.f, 0.05f);
    EXPECT_TRUE(NearVector(Hit.ImpactNormal, FVector(1.f, 0.f, 0.f), 1e-3f));
    Target->SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
    // Responses do not matter to a component trace, but the collision mode does: without query
    // collision the component cannot be hit.
    EXPECT_FALSE(Target->LineTraceComponent(Hit, FVector::ZeroVector, FVector(1000.f, 0.f, 0.f), FCollisionQueryParams::DefaultQueryParam));
}

TEST(PhysicsSweepTest, SphereSweepStopsOneRadiusShortOfTheSurface)
{
    FTestWorld World;
    UBoxComponent* Wall = SpawnSolidBox(World.Get(), FVector(500.f, 0.f, 0.f), FVector(50.f));
    SpawnResponder(World.Get(), FVector(200.f, 0.f, 0.f), ECR_Overlap);
    const FCollisionShape Ball = FCollisionShape::MakeSphere(10.f);
    FHitResult Hit;
    ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector::ZeroVector, FVector(1000.f, 0.f, 0.f), FQuat::Identity, ECC_Visibility, Ball));
    EXPECT_EQ(Hit.GetComponent(), Wall);
    // The ball touches when its centre is one radius before the face at 450, so at 440, which is
    // 0.44 of the 1000 long sweep. Location gives that centre and ImpactPoint the touched surface.
    EXPECT_NEAR(Hit.Time, 0.44f, 1e-3f);
    EXPECT_TRUE(NearVector(Hit.Location, FVector(440.f, 0.f, 0.f), 0.5f));
    EXPECT_NEAR(Hit.ImpactPoint.X, 450.f, 0.5f);
    EXPECT_TRUE(NearVector(Hit.ImpactNormal, FVector(-1.f, 0.f, 0.f), 1e-2f));
    TArray<FHitResult> Hits;
    EXPECT_TRUE(World->SweepMultiByChannel(Hits, FVector::ZeroVector, FVector(1000.f, 0.f, 0.f), FQuat::Identity, ECC_Visibility, Ball));
    ASSERT_EQ(Hits.Num(), 2);
    // The overlap box at 200 did not stop the single sweep, but the multi sweep lists it ahead of
    // the wall.
    EXPECT_FALSE(Hits[0].bBlockingHit);
    EXPECT_EQ(Hits[1].GetComponent(), Wall);
    // Starting in contact with the wall.
    ASSERT_TRUE(World->SweepSingleByChannel(Hit, FVector(445.f, 0.f, 0.f), FVector(1000.f, 0.f, 0.f), FQuat::Identity, ECC_Visibility, Ball));
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_FLOAT_EQ(Hit.Time, 0.f);
}

TEST(PhysicsSweepTest, SweptMoveStopsAtWhatTheComponentBlocks)
{
    FTestWorld World;
    SpawnSolidBox(World.Get(), FVector(500.f, 0.f, 0.f), FVector(50.f));
    UBoxComponent* Mover = SpawnSolidBox(World.Get(), FVector::ZeroVector, FVector(10.f));
    FHitResult Hit;
    // Returns false because the swept move is cut short of its target, although the actor did move
    // part of the way.
    EXPECT_FALSE(Mover->GetOwner()->SetActorLocation(FVector(1000.f, 0.f, 0.f), true, &Hit));
    EXPECT_TRUE(Hit.bBlockingHit);
    EXPECT_NEAR(Mover->GetComponentLocation().X, 440.f, 0.5f);
    // The wall face at 450 less the mover's half size of 10 gives 440. The check above would
    // accept up to 440.5, so this one rules out ending even slightly inside the wall.
    EXPECT_LE(Mover->GetComponentLocation().X, 440.f);
    // Without a sweep the move goes through.
    EXPECT_TRUE(Mover->GetOwner()->SetActorLocation(FVector(1000.f, 0.f, 0.f), false, &Hit));
    EXPECT_FLOAT_EQ(Mover->GetComponentLocation().X, 1000.f);
}

TEST(PhysicsTraceTest, TerrainAnswersItsSampleHeights)
{
    FTestWorld World;
    // Four samples a side at a spacing of 100 cover 300 x 300, so the terrain spans x from 1000 to
    // 1300 and y from 0 to 300. Heights are relative to the actor's z of -20.
    auto* Terrain = SpawnRoot<ULandscapeHeightfieldCollisionComponent>(World.Get(), FTransform(FVector(1000.f, 0.f, -20.f)), [](auto& Component) {
        Component.SizeX = 4;
        Component.SizeY = 4;
        Component.SampleSpacing = 100.f;
        Component.Heights.SetNum(16);
        // Heights are stored in rows of four. Both raised samples have equal x and y, so their
        // indices, 5 and 10, are the same whichever axis runs along a row.
        Component.Heights[1 * 4 + 1] = 50.f; // sample (1, 1)
        Component.Heights[2 * 4 + 2] = 10.f; // sample (2, 2)
    });
    FHitResult Hit;
    // World (1100, 100) is local (100, 100), exactly sample (1, 1), so the surface is at -20 + 50
    // = 30. The next trace meets sample (2, 2) at -20 + 10 = -10.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1100.f, 100.f, 500.f), FVector(1100.f, 100.f, -500.f), ECC_Visibility));
    EXPECT_EQ(Hit.GetComponent(), Terrain);
    EXPECT_NEAR(Hit.Location.Z, 30.f, 1e-2f);
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1200.f, 200.f, 500.f), FVector(1200.f, 200.f, -500.f), ECC_Visibility));
    EXPECT_NEAR(Hit.Location.Z, -10.f, 1e-2f);
    // Local (50, 150) is the centre of a cell where sample (1, 1) is the one corner raised here.
    // The bounds require that corner to count for something but not for everything, without fixing
    // how heights are interpolated inside the cell.
    ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(1050.f, 150.f, 500.f), FVector(1050.f, 150.f, -500.f), ECC_Visibility));
    EXPECT_GT(Hit.Location.Z, -20.f);
    EXPECT_LT(Hit.Location.Z, 30.f);
    EXPECT_GT(Hit.ImpactNormal.Z, 0.f);
}
