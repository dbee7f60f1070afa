// Every spawnable reflected class, with bad property values, in a served world over a sea and a
// floor: 300 frames must run without a crash, and no NaN or inf may reach a physics body, a
// component transform or a client.

#include "NetSession.h"
#include "PropertyFuzzer.h"

#include "OceanManager.h"
#include "core/math/MathUtility.h"
#include "object/PropertyTypes.h"
#include "physics/PhysicsScene.h"
#include "world/ActorIterator.h"
#include "world/BoxComponent.h"
#include "world/LevelLoader.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneComponent.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// At the 1/60 s step of the level test this is five seconds of play.
constexpr int32 Frames = 300;
constexpr int32 ClientCheckEvery = 30; // frames
constexpr float Spacing = 600.f;       // cm between spawned actors
constexpr int32 GridColumns = 12;

bool IsFinite(const btVector3& V)
{
    return std::isfinite(V.x()) && std::isfinite(V.y()) && std::isfinite(V.z());
}

bool IsFinite(const btTransform& T)
{
    // The rotation is tested through the quaternion derived from the basis, so four values stand
    // for the nine of the matrix.
    const btQuaternion Q = T.getRotation();
    return IsFinite(T.getOrigin()) && std::isfinite(Q.x()) && std::isfinite(Q.y()) && std::isfinite(Q.z()) && std::isfinite(Q.w());
}

/// Whether a text form holds a NaN or an infinity anywhere.
bool HasNonFinite(const nlohmann::json& Json)
{
    // Only floating-point nodes can hold NaN or infinity. Arrays and objects are searched to any
    // depth and the search ends at the first hit; integers, flags, strings and null count as
    // finite.
    if (Json.is_number_float())
    {
        return !std::isfinite(Json.get<double>());
    }
    if (Json.is_array() || Json.is_object())
    {
        for (const auto& Item : Json)
        {
            if (HasNonFinite(Item))
            {
                return true;
            }
        }
    }
    return false;
}

std::string Describe(const UObject* Object)
{
    // Null is allowed because a physics body may have no owning component, and a component may
    // have no actor to name.
    return Object ? Object->GetClass()->GetName().ToStdString() + " '" + Object->GetName().ToStdString() + "'" : std::string("(none)");
}

/// Classes content can place: actors, and components on an actor of their own.
std::vector<UClass*> SpawnableClasses()
{
    std::vector<UClass*> Out;
    for (UClass* Class : FTypeRegistry::Get().GetClasses())
    {
        // Abstract classes cannot be instantiated, and those flagged CLASS_Content are left out as
        // well. What remains keeps the registry's order, which decides the grid place and the
        // random numbers each class gets.
        if (Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Content))
        {
            continue;
        }
        if (Class->IsChildOf(AActor::StaticClass()) || Class->IsChildOf(UActorComponent::StaticClass()))
        {
            Out.push_back(Class);
        }
    }
    return Out;
}

/// Collects what went non-finite, each finding once.
class FNonFiniteChecks
{
public:
    // A limit the frame loops ask about through IsFull. Fail does not enforce it, so one bad frame
    // may still record more than 20.
    static constexpr size_t MaxFailures = 20;

    /// Records What once, with the first frame it was seen in.
    void Fail(int32 Frame, const std::string& What)
    {
        // The set is keyed by the text without the frame number. A body that stays bad for 300
        // frames therefore gives one line, carrying the frame it first went bad.
        if (Reported.insert(What).second)
        {
            Failures.push_back("frame " + std::to_string(Frame) + ": " + What);
        }
    }

    /// Every rigid body and every component transform of World.
    void CheckWorld(UWorld* World, int32 Frame)
    {
        // Physics bodies and component transforms are checked separately, since a component
        // without a body shows up only in the second loop and a bad velocity only in the first.
        const btDiscreteDynamicsWorld* Dynamics = World->GetPhysicsScene()->GetDynamicsWorld();
        for (int32 Index = 0; Index < Dynamics->getNumCollisionObjects(); ++Index)
        {
            const btCollisionObject* Object = Dynamics->getCollisionObjectArray()[Index];
            // The upcast gives null for collision objects that are not rigid bodies; for those the
            // transform alone is tested, as they have no velocities.
            const btRigidBody* Body = btRigidBody::upcast(Object);
            if (!IsFinite(Object->getWorldTransform()) || (Body && (!IsFinite(Body->getLinearVelocity()) || !IsFinite(Body->getAngularVelocity()))))
            {
                // The cast from the void user pointer is unchecked, so every collision object in
                // this scene must carry an FBodyInstance or null there.
                const auto* Instance = static_cast<const FBodyInstance*>(Object->getUserPointer());
                const UPrimitiveComponent* Owner = Instance ? Instance->GetOwnerComponent() : nullptr;
                Fail(Frame, "a physics body of " + Describe(Owner) + " of " + Describe(Owner ? Owner->GetOwner() : nullptr) + " is not finite");
            }
        }
        for (TActorIterator<AActor> It(World); It; ++It)
        {
            for (UActorComponent* Component : It->GetComponents())
            {
                const auto* Scene = Cast<USceneComponent>(Component);
                if (Scene && Scene->GetComponentTransform().ContainsNaN())
                {
                    Fail(Frame, "the transform of " + Describe(Scene) + " of " + Describe(*It) + " is not finite");
                }
            }
        }
    }

    bool IsFull() const { return Failures.size() >= MaxFailures; }
    bool IsEmpty() const { return Failures.empty(); }
    std::string Report() const
    {
        std::ostringstream Out;
        for (const std::string& Failure : Failures)
        {
            Out << "\n  " << Failure;
        }
        return Out.str();
    }

private:
    std::vector<std::string> Failures;
    std::set<std::string> Reported;
};

// A served world holding one instance of each spawnable class. The constructor connects the client
// and spawns everything, Run steps the session and gathers findings, and the getters are read
// afterwards. Session is declared first, so it is built before the other members and destroyed
// after them.
class FContentFuzzWorld
{
public:
    FContentFuzzWorld(EFuzzValue Kind, uint32 Seed) : Fuzzer(Kind, Seed)
    {
        // The engine's random numbers get the same seed as the fuzzer, so that a failing kind can
        // be run again with the same draws.
        FMath::RandInit(static_cast<int32>(Seed));
        // Clients join before anything is spawned. It is EXPECT and not ASSERT because a fatal
        // assertion returns from its function, which GoogleTest does not allow in a constructor.
        EXPECT_TRUE(Session.WaitForClients());
        SpawnSea();
        SpawnFloor();
        int32 Index = 0;
        for (UClass* Class : SpawnableClasses())
        {
            // The index runs along the columns, then the rows: 25 gives column 1, row 2, so (600,
            // 1200, 0).
            const FTransform Where(FVector((Index % GridColumns) * Spacing, (Index / GridColumns) * Spacing, 0.f));
            ++Index;
            if (Class->IsChildOf(AActor::StaticClass()))
            {
                SpawnActorOf(Class, Where);
            }
            else
            {
                SpawnComponentOf(Class, Where);
            }
        }
    }

    /// Runs the frames, checking the server's bodies and transforms every frame and the client's
    /// replicated values every few.
    void Run()
    {
        // Ends early once enough findings are gathered, so a badly broken world does not run all
        // its frames.
        for (int32 Frame = 0; Frame < Frames && !Checks.IsFull(); ++Frame)
        {
            Session.Frame();
            Checks.CheckWorld(Session.Server(), Frame);
            // The +1 puts the checks at frames 29, 59 and so on up to 299, so the last frame is
            // covered; frame 0 is not.
            if ((Frame + 1) % ClientCheckEvery == 0)
            {
                CheckClient(Frame);
            }
        }
    }

    const FNonFiniteChecks& GetChecks() const { return Checks; }
    int64 GetNumWritten() const { return Fuzzer.GetNumWritten(); }
    int32 GetNumSpawned() const { return NumSpawned; }

private:
    // The sea itself is never fuzzed here, so the other actors meet valid waves around Z = 0.
    void SpawnSea()
    {
        FActorSpawnParameters Params;
        Params.Name = FName("FuzzSea");
        AOceanManager* Ocean = Session.Server()->SpawnActor<AOceanManager>(
            AOceanManager::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
        // The root is added only if the class brings none. The actor has already finished spawning
        // by then, so the new component has to be registered by hand.
        if (!Ocean->GetRootComponent())
        {
            auto* Root = NewObject<USceneComponent>(Ocean, USceneComponent::StaticClass(), FName("Root"));
            Ocean->SetRootComponent(Root);
            Root->RegisterComponent();
        }
    }

    void SpawnFloor()
    {
        FActorSpawnParameters Params;
        Params.Name = FName("FuzzFloor");
        // Construction is deferred so that the box, with its extent set, is already the root when
        // FinishSpawning runs.
        Params.bDeferConstruction = true;
        const FTransform Where(FVector(0.f, 0.f, -3000.f));
        AActor* Floor = Session.Server()->SpawnActor(AActor::StaticClass(), &Where, Params);
        auto* Box = NewObject<UBoxComponent>(Floor, UBoxComponent::StaticClass(), FName("Box"));
        Box->BoxExtent = FVector(100000.f, 100000.f, 100.f);
        Floor->SetRootComponent(Box);
        Floor->FinishSpawning(Where);
    }

    // Spawning is split in two so that the bad values are in place before the actor finishes, as
    // they would be with values loaded from content. An actor that cannot be spawned is skipped
    // and not counted.
    void SpawnActorOf(UClass* Class, const FTransform& Where)
    {
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        Params.bNoFail = true;
        AActor* Actor = Session.Server()->SpawnActor(Class, &Where, Params);
        if (!Actor)
        {
            return;
        }
        Fuzzer.FuzzObject(*Actor);
        // Reaches the components that exist at this point; ones added while the actor finishes
        // spawning keep their own values.
        for (UActorComponent* Component : Actor->GetComponents())
        {
            Fuzzer.FuzzObject(*Component);
        }
        // Set after fuzzing, because the fuzzer also writes random flags and could switch
        // replication off again.
        Actor->bReplicates = true; // so that every actor's values go out to the client
        Actor->FinishSpawning(Where);
        ++NumSpawned;
    }

    // Puts the component on a plain actor of its own, fuzzes it before the spawn is finished and
    // leaves the owner's own properties alone.
    void SpawnComponentOf(UClass* Class, const FTransform& Where)
    {
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        Params.bNoFail = true;
        AActor* Owner = Session.Server()->SpawnActor(AActor::StaticClass(), &Where, Params);
        UActorComponent* Component = NewObject<UActorComponent>(Owner, Class, FName("Fuzzed"));
        if (!Component)
        {
            // The owner has already been spawned in deferred form, so it is finished even without
            // a component rather than left half built. It does not count as spawned.
            Owner->FinishSpawning(Where);
            return;
        }
        if (auto* Scene = Cast<USceneComponent>(Component))
        {
            // A scene component becomes the root, which gives the owner a transform to place at
            // Where. Other components leave the owner without a root.
            Owner->SetRootComponent(Scene);
        }
        Fuzzer.FuzzObject(*Component);
        Owner->bReplicates = true;
        Owner->FinishSpawning(Where);
        ++NumSpawned;
    }

    // Looks at the first client's copy of the world. The actor and its components go through one
    // list because both can have replicated properties.
    void CheckClient(int32 Frame)
    {
        for (TActorIterator<AActor> It(Session.Client(0)); It; ++It)
        {
            std::vector<UObject*> Objects{*It};
            for (UActorComponent* Component : It->GetComponents())
            {
                Objects.push_back(Component);
            }
            for (UObject* Object : Objects)
            {
                // The cast gives null for the actor itself, so this test concerns scene components
                // only.
                if (const auto* Scene = Cast<USceneComponent>(Object); Scene && Scene->GetComponentTransform().ContainsNaN())
                {
                    Checks.Fail(Frame, "the client's transform of " + Describe(Object) + " is not finite");
                }
                for (const FProperty* Property : Object->GetClass()->GetProperties())
                {
                    // Going through the text form lets one search cover plain numbers as well as
                    // those inside structures and arrays. Properties not marked as replicated are
                    // passed over, since they are not values the server sends.
                    if (Property->HasAnyPropertyFlags(CPF_Replicated) && HasNonFinite(Property->ExportJson(Property->ContainerPtrToValuePtr(Object))))
                    {
                        Checks.Fail(Frame, "the client received a non-finite " + Property->GetName().ToStdString() + " of " + Describe(Object));
                    }
                }
            }
        }
    }

    FNetSession Session{ENetTestTransport::Loopback};
    FPropertyFuzzer Fuzzer;
    int32 NumSpawned = 0;
    FNonFiniteChecks Checks;
};

class ContentFuzzTest : public ::testing::TestWithParam<EFuzzValue>
{
};

TEST_P(ContentFuzzTest, EveryClassRunsWithBadValuesAndNothingNonFiniteEscapes)
{
    // Each kind has its own fixed seed: 1000 for Zero up to 1007 for Mixed.
    FContentFuzzWorld World(GetParam(), 1000u + static_cast<uint32>(GetParam()));
    // These two guards keep the test from passing on an empty world or with nothing fuzzed.
    ASSERT_GT(World.GetNumSpawned(), 0);
    EXPECT_GT(World.GetNumWritten(), 0);
    World.Run();
    EXPECT_TRUE(World.GetChecks().IsEmpty()) << World.GetChecks().Report();
}

// Without the environment variable the root is found from this source file: three parents up from
// tests/reliability/ContentFuzzTest.cpp is the directory that holds levels.
std::string LevelPath(const char* Relative)
{
    const char* Source = std::getenv("SELVARINE_SOURCE_DIR");
    const std::filesystem::path Root = Source ? std::filesystem::path(Source)
                                              : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return (Root / "levels" / Relative).string();
}

// The shipped levels hold configured content (meshes, materials, curves, species); bad values
// written over a running level reach the paths that only configured objects take.
TEST_P(ContentFuzzTest, ShippedLevelsRunWithBadValuesWrittenWhilePlaying)
{
    for (const char* Level : {"demo.json", "ballistics/range.json"})
    {
        SCOPED_TRACE(Level);
        FMath::RandInit(2000 + static_cast<int32>(GetParam()));
        FLevelLoader Loader;
        FLevelError Error;
        ASSERT_TRUE(Loader.Load(LevelPath(Level), Error)) << Error.Format(Level);
        UWorld* World = Loader.GetWorld();
        // A rate of 0.3 in place of the default 0.5 leaves more of the configured values standing.
        // The fuzzer is new for each level, so its record of visited assets starts empty.
        FPropertyFuzzer Fuzzer(GetParam(), 3000u + static_cast<uint32>(GetParam()), 0.3);
        Fuzzer.SetFollowAssets(true);
        // One good frame first, so the bad values land in a level that is already running.
        World->Tick(1.f / 60.f);
        for (TActorIterator<AActor> It(World); It; ++It)
        {
            Fuzzer.FuzzObject(**It);
            for (UActorComponent* Component : It->GetComponents())
            {
                Fuzzer.FuzzObject(*Component);
            }
        }
        EXPECT_GT(Fuzzer.GetNumWritten(), 0);
        FNonFiniteChecks Checks;
        for (int32 Frame = 0; Frame < Frames && !Checks.IsFull(); ++Frame)
        {
            World->Tick(1.f / 60.f);
            // There is no client in this test; only the world's own bodies and transforms are
            // checked.
            Checks.CheckWorld(World, Frame);
        }
        EXPECT_TRUE(Checks.IsEmpty()) << Checks.Report();
    }
}

// Eight kinds times two tests. The last argument names each case, and GoogleTest accepts only
// unique names of letters, digits and underscores, so a new kind needs its own text in
// FuzzValueName.
INSTANTIATE_TEST_SUITE_P(Values, ContentFuzzTest,
    ::testing::Values(EFuzzValue::Zero, EFuzzValue::Negative, EFuzzValue::NaN, EFuzzValue::PlusInf, EFuzzValue::MinusInf, EFuzzValue::Huge,
        EFuzzValue::Random, EFuzzValue::Mixed),
    [](const ::testing::TestParamInfo<EFuzzValue>& Info) { return std::string(FuzzValueName(Info.param)); });
} // namespace
