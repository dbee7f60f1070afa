// Overlap events: begin and end on moves, teleports, registration and destruction, the
// pairing rules, and the overlap lists.

#include "PhysicsTestHelpers.h"

#include "object/Reflection.h"
#include "world/HitResult.h"

#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
/// Records the overlap events a component receives, with their arguments checked.
class UOverlapRecorder : public UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass();

    // Entries are "begin" or "end" plus the other component's name, in order of arrival. Tests
    // compare the whole list or its size, so a repeated event fails them too.
    std::vector<std::string> Log;
    // The component this recorder is bound to, set by SpawnSensor. One recorder serves one sensor,
    // since a second would overwrite this and the handlers' checks would fail.
    UPrimitiveComponent* Watched = nullptr;

    void OnBegin(UPrimitiveComponent* Overlapped, AActor* OtherActor, UPrimitiveComponent* Other, int32 BodyIndex, bool bFromSweep, const FHitResult&)
    {
        EXPECT_EQ(Overlapped, Watched);
        EXPECT_EQ(OtherActor, Other->GetOwner());
        EXPECT_EQ(BodyIndex, 0);
        // The moves in these tests are made without a sweep or by the simulation, so a begin event
        // must not claim to come from one.
        EXPECT_FALSE(bFromSweep);
        Log.push_back("begin " + Other->GetName().ToStdString());
    }
    void OnEnd(UPrimitiveComponent* Overlapped, AActor* OtherActor, UPrimitiveComponent* Other, int32)
    {
        EXPECT_EQ(Overlapped, Watched);
        // This also holds when the end is caused by Destroy or by collection: the other component
        // must still be able to give its owner and name while the event runs.
        EXPECT_EQ(OtherActor, Other->GetOwner());
        Log.push_back("end " + Other->GetName().ToStdString());
    }
};

UClass* UOverlapRecorder::StaticClass()
{
    // The static local defines the class once, on the first call. The builder callback is empty
    // because the recorder has no reflected properties.
    static UClass* Class = DefineClass<UOverlapRecorder>(
        "/Script/EngineTests", "OverlapRecorder", CLASS_None, [](TClassBuilder<UOverlapRecorder>&) {});
    return Class;
}

// Spawns a sphere of radius 50, so two sensors overlap when their centres are less than 100 cm
// apart. Name is not applied to the component, which is why tests read the real one with GetName.
// The handlers are bound in the spawn callback, before registration, so overlaps found while
// registering are logged as well.
USphereComponent* SpawnSensor(UWorld* World, const FVector& Location, const char* Name, UOverlapRecorder* Recorder = nullptr)
{
    return SpawnRoot<USphereComponent>(World, FTransform(Location), [&](USphereComponent& Sphere) {
        Sphere.SphereRadius = 50.f;
        if (Recorder)
        {
            Recorder->Watched = &Sphere;
            Sphere.OnComponentBeginOverlap.AddDynamic(Recorder, &UOverlapRecorder::OnBegin);
            Sphere.OnComponentEndOverlap.AddDynamic(Recorder, &UOverlapRecorder::OnEnd);
        }
        (void)Name;
    });
}

using FLog = std::vector<std::string>;
} // namespace

TEST(PhysicsOverlapTest, MovesInAndOutRaiseBeginAndEndOnBothSides)
{
    FTestWorld World;
    UOverlapRecorder* RecordA = NewObject<UOverlapRecorder>();
    UOverlapRecorder* RecordB = NewObject<UOverlapRecorder>();
    USphereComponent* A = SpawnSensor(World.Get(), FVector::ZeroVector, "A", RecordA);
    USphereComponent* B = SpawnSensor(World.Get(), FVector(500.f, 0.f, 0.f), "B", RecordB);
    // The centres are 500 cm apart, so registering B must not raise anything.
    EXPECT_TRUE(RecordA->Log.empty());
    const std::string NameA = A->GetName().ToStdString();
    const std::string NameB = B->GetName().ToStdString();

    // At 90 cm the spheres reach 10 cm into each other. The events come during this call: no tick
    // runs between the move and the checks.
    B->GetOwner()->SetActorLocation(FVector(90.f, 0.f, 0.f));
    EXPECT_EQ(RecordA->Log, FLog({"begin " + NameB}));
    EXPECT_EQ(RecordB->Log, FLog({"begin " + NameA}));
    EXPECT_TRUE(A->IsOverlappingComponent(B));
    EXPECT_TRUE(B->IsOverlappingActor(A->GetOwner()));
    TArray<AActor*> Actors;
    A->GetOverlappingActors(Actors);
    EXPECT_EQ(Actors, (TArray<AActor*>{B->GetOwner()}));

    // Moving within the overlap changes nothing; a teleport out ends it.
    B->GetOwner()->SetActorLocation(FVector(80.f, 0.f, 0.f));
    EXPECT_EQ(RecordA->Log.size(), 1u);
    // The spheres are now 300 cm apart, and the teleport flag must not suppress the end events.
    B->GetOwner()->SetActorLocation(FVector(300.f, 0.f, 0.f), false, nullptr, ETeleportType::TeleportPhysics);
    EXPECT_EQ(RecordA->Log, FLog({"begin " + NameB, "end " + NameB}));
    EXPECT_EQ(RecordB->Log, FLog({"begin " + NameA, "end " + NameA}));
    TArray<UPrimitiveComponent*> Components;
    A->GetOverlappingComponents(Components);
    EXPECT_TRUE(Components.IsEmpty());
}

TEST(PhysicsOverlapTest, RegistrationFindsInitialOverlapsAndDestructionEndsThem)
{
    FTestWorld World;
    UOverlapRecorder* Record = NewObject<UOverlapRecorder>();
    USphereComponent* A = SpawnSensor(World.Get(), FVector::ZeroVector, "A", Record);
    USphereComponent* B = SpawnSensor(World.Get(), FVector(60.f, 0.f, 0.f), "B");
    // The name is copied while B is alive, as it is needed after the destruction.
    const std::string NameB = B->GetName().ToStdString();
    // A was there first and never moved; it hears of B because B's registration looks for overlaps
    // at 60 cm and tells both sides.
    EXPECT_EQ(Record->Log, FLog({"begin " + NameB}));
    B->GetOwner()->Destroy();
    EXPECT_EQ(Record->Log, FLog({"begin " + NameB, "end " + NameB}));
    // B is destroyed but still a readable object here; the tick that may collect it comes after
    // this check.
    EXPECT_FALSE(A->IsOverlappingComponent(B));
    World.Tick();
}

TEST(PhysicsOverlapTest, PairingRulesDecideWhetherEventsFire)
{
    struct FCase
    {
        const char* Name;
        // A plain function pointer, so the lambdas in the table can't capture and work only on the
        // two spheres passed in.
        void (*Change)(USphereComponent& A, USphereComponent& B);
        bool bOverlap;
    };
    // A pair overlaps when both sides generate events, both have collision that answers queries,
    // and the weaker of the two responses is overlap. Block with overlap therefore counts, while
    // block with block and anything with ignore do not.
    const std::vector<FCase> Cases = {
        {"defaults overlap", [](USphereComponent&, USphereComponent&) {}, true},
        {"block and overlap overlap", [](USphereComponent& A, USphereComponent&) { A.BodyInstance.CollisionResponses.SetAllChannels(ECR_Block); },
            true},
        {"block and block do not",
            [](USphereComponent& A, USphereComponent& B) {
                A.BodyInstance.CollisionResponses.SetAllChannels(ECR_Block);
                B.BodyInstance.CollisionResponses.SetAllChannels(ECR_Block);
            },
            false},
        {"ignore does not",
            [](USphereComponent&, USphereComponent& B) { B.BodyInstance.CollisionResponses.SetResponse(ECC_WorldDynamic, ECR_Ignore); }, false},
        {"one without events does not", [](USphereComponent&, USphereComponent& B) { B.bGenerateOverlapEvents = false; }, false},
        {"physics only does not", [](USphereComponent&, USphereComponent& B) { B.BodyInstance.CollisionEnabled = ECollisionEnabled::PhysicsOnly; },
            false},
    };
    for (const FCase& Case : Cases)
    {
        FTestWorld World;
        USphereComponent* A = nullptr;
        USphereComponent* B = nullptr;
        // A has to be spawned first, because B's callback passes both spheres to Change. B starts
        // 1000 cm away, so the move further down is what brings the pair together.
        SpawnRoot<USphereComponent>(World.Get(), FTransform(FVector::ZeroVector), [&](USphereComponent& Sphere) { A = &Sphere; });
        SpawnRoot<USphereComponent>(World.Get(), FTransform(FVector(1000.f, 0.f, 0.f)), [&](USphereComponent& Sphere) {
            B = &Sphere;
            // This runs before B registers, so B's body is made with the changed settings. A
            // already has its body by now and needs the rebuild that follows.
            Case.Change(*A, *B);
        });
        A->RecreatePhysicsState(); // A's settings changed after it registered
        B->GetOwner()->SetActorLocation(FVector(10.f, 0.f, 0.f));
        EXPECT_EQ(A->IsOverlappingComponent(B), Case.bOverlap) << Case.Name;
        EXPECT_EQ(B->IsOverlappingComponent(A), Case.bOverlap) << Case.Name;
    }
}

TEST(PhysicsOverlapTest, ComponentsOfOneActorNeverOverlapEachOther)
{
    FTestWorld World;
    USphereComponent* Root = SpawnSensor(World.Get(), FVector::ZeroVector, "Root");
    // The child gets the same actor as outer and sits on the root at the same place. Only the
    // shared owner keeps the two from overlapping.
    USphereComponent* Child = NewObject<USphereComponent>(Root->GetOwner());
    Child->SetupAttachment(Root);
    Child->RegisterComponent();
    EXPECT_FALSE(Root->IsOverlappingComponent(Child));
    USphereComponent* Stranger = SpawnSensor(World.Get(), FVector(20.f, 0.f, 0.f), "Stranger");
    EXPECT_TRUE(Root->IsOverlappingComponent(Stranger));
    // The child counts as a component of its own toward others: the stranger overlaps both it and
    // the root, 20 cm away.
    EXPECT_TRUE(Child->IsOverlappingComponent(Stranger));
    TArray<AActor*> Actors;
    Stranger->GetOverlappingActors(Actors);
    EXPECT_EQ(Actors.Num(), 1); // one actor for its two components
}

TEST(PhysicsOverlapTest, SwitchingOverlapEventsOrCollisionOffEndsOverlaps)
{
    FTestWorld World;
    UOverlapRecorder* Record = NewObject<UOverlapRecorder>();
    USphereComponent* A = SpawnSensor(World.Get(), FVector::ZeroVector, "A", Record);
    USphereComponent* B = SpawnSensor(World.Get(), FVector(30.f, 0.f, 0.f), "B");
    ASSERT_TRUE(A->IsOverlappingComponent(B));
    A->SetGenerateOverlapEvents(false);
    EXPECT_FALSE(B->IsOverlappingComponent(A));
    // The log holds the begin from B's registration and one end. A is told of the end although its
    // own events have just been switched off.
    EXPECT_EQ(Record->Log.size(), 2u);
    A->SetGenerateOverlapEvents(true);
    // Switching events back on looks for overlaps at once; neither sphere has moved.
    EXPECT_TRUE(B->IsOverlappingComponent(A));
    // Now the change is on the other side: B loses its collision, and the overlap must leave A's
    // list as well.
    B->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    EXPECT_FALSE(A->IsOverlappingComponent(B));
}

TEST(PhysicsOverlapTest, SimulatedBodiesUpdateOverlapsAsTheyMove)
{
    FTestWorld World;
    UOverlapRecorder* Record = NewObject<UOverlapRecorder>();
    // Despite its name this is an overlap sensor, not a floor, so the box falls through it.
    SpawnSensor(World.Get(), FVector(0.f, 0.f, 0.f), "Floor", Record);
    UBoxComponent* Falling = SpawnSolidBox(World.Get(), FVector(0.f, 0.f, 200.f), FVector(10.f), true);
    // The box needs both settings to pair with the sensor: events of its own, and an overlap
    // response to the sensor's channel. It is still at 200, far above the sphere, so nothing is
    // logged yet.
    Falling->SetGenerateOverlapEvents(true);
    Falling->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
    World.Tick(1.f / 60.f, 35); // 171.5 cm down: inside the sensor
    ASSERT_EQ(Record->Log.size(), 1u);
    // After 95 ticks in all the box has fallen about 1240 cm, far below the sphere, so exactly one
    // end must have joined the begin.
    World.Tick(1.f / 60.f, 60);
    EXPECT_EQ(Record->Log.size(), 2u); // and out of it
}

TEST(PhysicsOverlapTest, ComponentCollectedWhileRegisteredLeavesItsOverlaps)
{
    FTestWorld World;
    USphereComponent* Host = SpawnSensor(World.Get(), FVector(1000.f, 0.f, 0.f), "Host");
    // Outer a component, not an actor: no owner unregisters it, collection does.
    USphereComponent* Rider = NewObject<USphereComponent>(Host);
    // Rider is not attached to Host, so it can lie at the origin, 10 cm from where Other will be,
    // while Host stays 1000 cm away and out of the test.
    Rider->SetWorldLocation(FVector::ZeroVector);
    Rider->RegisterComponent();
    UOverlapRecorder* Record = NewObject<UOverlapRecorder>();
    USphereComponent* Other = SpawnSensor(World.Get(), FVector(10.f, 0.f, 0.f), "Other", Record);
    ASSERT_TRUE(Other->IsOverlappingComponent(Rider));
    // This destroys Host but does not unregister Rider, which stays in Other's list until the
    // collection in the next tick. After that tick the Rider pointer must not be used, so the
    // checks go through Other and the log.
    Host->GetOwner()->Destroy();
    World.Tick();
    TArray<UPrimitiveComponent*> Left;
    Other->GetOverlappingComponents(Left);
    EXPECT_TRUE(Left.IsEmpty());
    EXPECT_EQ(Record->Log.size(), 2u); // begin, then end at collection
}
