// Skeletal meshes: bones with a body each, joined to their parents, answering per bone;
// and their asset files.

#include "world/SkeletalMesh.h"
#include "PhysicsTestHelpers.h"
#include "object/AssetLoader.h"
#include "physics/ConstraintInstance.h"
#include "world/HitResult.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"

#include <filesystem>
#include <fstream>
#include <vector>

using namespace PhysicsTest;

namespace
{
/// A chain of three bones: a box pelvis at the origin, a capsule spine 10 cm forward and
/// 30 cm up, and a sphere head 30 cm above the spine.
USkeletalMesh* MakeChain()
{
    // Each Location is relative to the parent bone, so with the component at the origin the spine
    // sits at (10, 0, 30) and the head at (10, 0, 60). The masses 10, 5 and 3 differ so that a
    // test can tell which bone answered.
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    FSkeletalMeshBone Pelvis;
    Pelvis.Name = FName("pelvis");
    Pelvis.Shape = SBS_Box;
    Pelvis.Size = FVector(20.f);
    Pelvis.Mass = 10.f;
    FSkeletalMeshBone Spine;
    Spine.Name = FName("spine");
    Spine.Parent = FName("pelvis");
    Spine.Location = FVector(10.f, 0.f, 30.f);
    Spine.Shape = SBS_Capsule;
    Spine.Size = FVector(10.f, 0.f, 30.f);
    Spine.Mass = 5.f;
    FSkeletalMeshBone Head;
    Head.Name = FName("head");
    Head.Parent = FName("spine");
    Head.Location = FVector(0.f, 0.f, 30.f);
    Head.Shape = SBS_Sphere;
    Head.Size = FVector(20.f);
    Head.Mass = 3.f;
    // Parents come before their children and the root comes first, the same order the asset loader
    // insists on.
    Mesh->Bones = {Pelvis, Spine, Head};
    return Mesh;
}

/// A skeletal mesh actor with the chain, set up by Setup before it registers.
template <typename TSetup>
USkeletalMeshComponent* SpawnChain(UWorld* World, const FTransform& Where, TSetup Setup)
{
    // Spawns the actor in two stages, because the mesh and the body settings must be in place when
    // the component registers and makes its bodies. Setup runs after MakeSolid and so can override
    // it. The world owns the actor, so the returned pointer is good only while that world lives.
    FActorSpawnParameters Params;
    Params.bDeferConstruction = true;
    auto* Actor = static_cast<ASkeletalMeshActor*>(World->SpawnActor(ASkeletalMeshActor::StaticClass(), &Where, Params));
    USkeletalMeshComponent* Mesh = Actor->GetSkeletalMeshComponent();
    Mesh->SkeletalMesh = MakeChain(); // as a level sets it: a property, before registration
    MakeSolid(*Mesh, ECC_PhysicsBody);
    Setup(*Mesh);
    // Registration happens here; properties set on the component above this line are seen when the
    // bodies are made.
    Actor->FinishSpawning(Where);
    return Mesh;
}
} // namespace

TEST(SkeletalMeshTest, BonesHaveTheirOwnBodiesAndMassesAndTheRootAnswersWithoutAName)
{
    FTestWorld World;
    const FTransform Where(FRotator(0.f, 90.f, 0.f), FVector(100.f, 0.f, 50.f));
    USkeletalMeshComponent* Mesh = SpawnChain(World.Get(), Where, [](USkeletalMeshComponent&) {});

    TArray<FName> Names;
    Mesh->GetBoneNames(Names);
    ASSERT_EQ(Names.Num(), 3);
    EXPECT_EQ(Names[0], FName("pelvis"));
    EXPECT_EQ(Names[1], FName("spine"));
    EXPECT_EQ(Names[2], FName("head"));
    EXPECT_EQ(Mesh->GetParentBone(FName("head")), FName("spine"));
    EXPECT_EQ(Mesh->GetParentBone(FName("pelvis")), NAME_None);

    // Yaw 90 turns the spine's 10 cm forward offset onto +Y.
    EXPECT_TRUE(NearVector(Mesh->GetBoneLocation(FName("spine")), FVector(100.f, 10.f, 80.f), 1e-3f));
    // The head adds 30 cm along Z, which the yaw leaves alone, so it is straight above the spine:
    // 50 + 30 + 30 = 110.
    EXPECT_TRUE(NearVector(Mesh->GetBoneLocation(FName("head")), FVector(100.f, 10.f, 110.f), 1e-3f));

    FBodyInstance* Root = Mesh->GetBodyInstance();
    FBodyInstance* Head = Mesh->GetBodyInstance(FName("head"), false);
    // The root bone has no body of its own beside the component's: asking without a name, or for
    // "pelvis", gives the component's BodyInstance.
    EXPECT_EQ(Root, &Mesh->BodyInstance);
    EXPECT_EQ(Mesh->GetBodyInstance(FName("pelvis")), Root);
    ASSERT_NE(Head, nullptr);
    EXPECT_NE(Head, Root);
    EXPECT_TRUE(Head->IsValidBodyInstance());
    EXPECT_EQ(Head->BoneName, FName("head"));
    // An unknown bone gives null rather than falling back to the root.
    EXPECT_EQ(Mesh->GetBodyInstance(FName("tail")), nullptr);
    EXPECT_TRUE(NearVector(Mesh->GetCenterOfMass(FName("head")), FVector(100.f, 10.f, 110.f), 1e-2f));

    EXPECT_FLOAT_EQ(Mesh->CalculateMass(FName("spine")), 5.f);
    // Without a name the mass is the root's 10, not the sum. Only GetTotalMass adds the bones up,
    // 10 + 5 + 3 = 18, and an unknown bone weighs 0.
    EXPECT_FLOAT_EQ(Mesh->CalculateMass(), 10.f);
    EXPECT_FLOAT_EQ(Mesh->CalculateMass(FName("tail")), 0.f);
    EXPECT_FLOAT_EQ(Mesh->GetMass(), 10.f);
    EXPECT_FLOAT_EQ(Head->GetBodyMass(), 3.f);
    EXPECT_FLOAT_EQ(Mesh->GetTotalMass(), 18.f);
    EXPECT_FALSE(Mesh->IsSimulatingPhysics());

    // A joint is found by the name of its child bone, so the root, which has no parent to be
    // joined to, has none.
    ASSERT_NE(Mesh->FindJoint(FName("head")), nullptr);
    EXPECT_EQ(Mesh->FindJoint(FName("pelvis")), nullptr);

    // Bodies that do not simulate follow the component.
    Mesh->GetOwner()->SetActorLocation(FVector(100.f, 0.f, 250.f));
    EXPECT_TRUE(NearVector(Head->GetCOMPosition(), FVector(100.f, 10.f, 310.f), 1e-2f));
}

TEST(SkeletalMeshTest, TracesReportTheBoneTheyHit)
{
    FTestWorld World;
    USkeletalMeshComponent* Mesh = SpawnChain(World.Get(), FTransform(FVector::ZeroVector), [](USkeletalMeshComponent&) {});
    struct FCase
    {
        FVector Start, End;
        const char* Bone;
    };
    // The second ray runs at a height of 30, between the top of the pelvis box and the bottom of
    // the head sphere, so only the spine can stop it.
    const std::vector<FCase> Cases = {
        {FVector(10.f, 0.f, 300.f), FVector(10.f, 0.f, -100.f), "head"},    // from above: the head first
        {FVector(10.f, 200.f, 30.f), FVector(10.f, -200.f, 30.f), "spine"}, // across the spine
        {FVector(0.f, 200.f, 0.f), FVector(0.f, -200.f, 0.f), "pelvis"},    // across the root
    };
    for (const FCase& Case : Cases)
    {
        FHitResult Hit;
        ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Case.Start, Case.End, ECC_Visibility)) << Case.Bone;
        // The component is the same for the three rays; only the bone name tells the bodies apart.
        EXPECT_EQ(Hit.GetComponent(), Mesh) << Case.Bone;
        EXPECT_EQ(Hit.BoneName, FName(Case.Bone));
    }
}

TEST(SkeletalMeshTest, PerBoneCallsMoveOneBoneAndTheJointsHoldTheChain)
{
    FTestWorld World;
    // With gravity off, whatever the pelvis and spine do later can only come through the joints.
    NoGravity(World);
    USkeletalMeshComponent* Mesh = SpawnChain(
        World.Get(), FTransform(FVector::ZeroVector), [](USkeletalMeshComponent& M) { M.BodyInstance.bSimulatePhysics = true; });
    EXPECT_TRUE(Mesh->IsSimulatingPhysics());
    // Setup switched simulation on in the component's own body alone, so the head shows that
    // registration carries the setting to the other bones.
    EXPECT_TRUE(Mesh->IsSimulatingPhysics(FName("head")));

    // The last argument makes this a change of velocity, with mass left out: the head gets 300
    // cm/s, where an impulse shared over its mass of 3 would give 100.
    Mesh->AddImpulse(FVector(0.f, 300.f, 0.f), FName("head"), true);
    EXPECT_TRUE(NearVector(Mesh->GetPhysicsLinearVelocity(FName("head")), FVector(0.f, 300.f, 0.f), 1e-3f));
    // No step has run yet, so the joints have had no chance to pass the motion on and the other
    // bones must still be at rest.
    EXPECT_TRUE(NearVector(Mesh->GetPhysicsLinearVelocity(FName("spine")), FVector::ZeroVector, 1e-6f));
    EXPECT_TRUE(NearVector(Mesh->GetPhysicsLinearVelocity(), FVector::ZeroVector, 1e-6f));

    // Half a second later a free head would be 150 cm away; the joints keep every bone at
    // its distance from its parent's origin, and the pull has set the whole chain moving.
    World.Tick(1.f / 60.f, 30);
    const FVector Pelvis = Mesh->GetBoneLocation(FName("pelvis"));
    const FVector Spine = Mesh->GetBoneLocation(FName("spine"));
    const FVector Head = Mesh->GetBoneLocation(FName("head"));
    // The spine's offset (10, 0, 30) has length sqrt(100 + 900), about 31.6 cm. The chain may
    // swing, so the distance is compared and not the position; the 1 cm allows for the joints'
    // give.
    EXPECT_NEAR((Spine - Pelvis).Size(), FMath::Sqrt(1000.f), 1.f);
    EXPECT_NEAR((Head - Spine).Size(), 30.f, 1.f);
    // Shared over the whole chain, the head's push is 3 * 300 / 18, about 50 cm/s. The pelvis may
    // have more or less than that at a given moment, so the bound only asks that it moves.
    EXPECT_GT(Mesh->GetPhysicsLinearVelocity().Y, 1.f);
    // The component follows its root body.
    EXPECT_TRUE(NearVector(Mesh->GetComponentLocation(), Pelvis, 1e-3f));

    Mesh->SetEnableGravity(false);
    // The component-wide setters are checked on child bones, the spine here and the head below,
    // because reaching the root alone would not be enough.
    EXPECT_FALSE(Mesh->GetBodyInstance(FName("spine"))->bEnableGravity);
    Mesh->SetSimulatePhysics(false);
    EXPECT_FALSE(Mesh->IsSimulatingPhysics(FName("head")));
}

TEST(SkeletalMeshTest, GravityPullsEveryBoneAndTheMeshFallsAsOne)
{
    FTestWorld World;
    USkeletalMeshComponent* Mesh = SpawnChain(
        World.Get(), FTransform(FVector(0.f, 0.f, 1000.f)), [](USkeletalMeshComponent& M) { M.BodyInstance.bSimulatePhysics = true; });
    World.Tick(1.f / 60.f, 30);
    // Semi-implicit steps of 1/60 s: after n steps the drop is g dt² n (n + 1) / 2 (126.5 cm),
    // less about 0.3 cm for the bodies' default damping of 0.01/s.
    const float Drop = 980.f * (1.f / 3600.f) * 30.f * 31.f / 2.f;
    EXPECT_NEAR(Mesh->GetBoneLocation(FName("pelvis")).Z, 1000.f - Drop, 1.f);
    // The head starts 60 cm above the pelvis and must drop by the same amount: bodies that fall
    // alike put no strain on the joints.
    EXPECT_NEAR(Mesh->GetBoneLocation(FName("head")).Z, 1060.f - Drop, 1.f);
}

TEST(SkeletalMeshTest, AssetFilesGiveTheBonesAndBadOnesAreRefusedWithTheReason)
{
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "selvarine_skeletal";
    std::filesystem::create_directories(Dir);
    struct FCase
    {
        const char* File;
        const char* Json;
        // Otherwise a piece of text that the error must contain, so the wording around it can
        // change.
        const char* Expected; // empty: loads
    };
    // Each bad file breaks one rule and leaves the rest to defaults, so the reason is not in
    // doubt. In the "twice" file the second bone names an existing parent, which leaves its
    // repeated name as the error; the "short" file gives no shape and so is judged as the default
    // capsule.
    const std::vector<FCase> Cases = {
        {"good.skelmesh",
            R"({ "Bones": [ { "Name": "root", "Shape": "SBS_Box", "Size": [10, 10, 10], "Mass": 4 },
                            { "Name": "arm", "Parent": "root", "Location": [0, 0, 20], "Mass": 2, "TwistLimit": 0 } ] })",
            ""},
        {"empty.skelmesh", R"({ "Bones": [] })", "at least one bone"},
        {"twice.skelmesh", R"({ "Bones": [ { "Name": "a" }, { "Name": "a", "Parent": "a" } ] })", "no other bone"},
        {"orphan.skelmesh", R"({ "Bones": [ { "Name": "a" }, { "Name": "b", "Parent": "c" } ] })", "earlier bone"},
        {"rooted.skelmesh", R"({ "Bones": [ { "Name": "a", "Parent": "b" } ] })", "no parent"},
        {"weightless.skelmesh", R"({ "Bones": [ { "Name": "a", "Mass": 0 } ] })", "Mass"},
        {"short.skelmesh", R"({ "Bones": [ { "Name": "a", "Size": [20, 20, 10] } ] })", "capsule"},
        {"flat.skelmesh", R"({ "Bones": [ { "Name": "a", "Shape": "SBS_Box", "Size": [20, 0, 10] } ] })", "Size"},
        {"unknown.skelmesh", R"({ "Bones": [ { "Name": "a", "Colour": 3 } ] })", "Colour"},
        {"array.skelmesh", R"([1, 2])", "JSON object"},
    };
    // One cache serves all the cases, which works because each has its own file name and cannot be
    // answered with another's result.
    FAssetLoaders::FLoadCache Cache;
    for (const FCase& Case : Cases)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it.
        std::ofstream((Dir / Case.File).string()) << Case.Json;
        FString Error;
        UObject* Loaded = Cache.Load(FString((Dir / Case.File).string()), USkeletalMesh::StaticClass(), Error);
        if (*Case.Expected == '\0')
        {
            auto* Mesh = Cast<USkeletalMesh>(Loaded);
            // The loader hands back a plain UObject, so the cast also checks that the file
            // produced a skeletal mesh; the bones are read only after that.
            ASSERT_NE(Mesh, nullptr) << *Error;
            ASSERT_EQ(Mesh->Bones.Num(), 2);
            EXPECT_EQ(Mesh->Bones[1].Parent, FName("root"));
            EXPECT_EQ(Mesh->Bones[1].Shape, SBS_Capsule); // the default
            EXPECT_FLOAT_EQ(Mesh->Bones[1].TwistLimit, 0.f);
            continue;
        }
        // A refusal has two parts: no object comes back, and the error gives the reason.
        EXPECT_EQ(Loaded, nullptr) << Case.File;
        EXPECT_NE(Error.ToStdString().find(Case.Expected), std::string::npos) << Case.File << ": " << *Error;
    }
    std::filesystem::remove_all(Dir);
}
