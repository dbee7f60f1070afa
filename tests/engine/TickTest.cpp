/*
 * Checks the order in which a world runs its tick functions: by group around the physics step, by
 * prerequisite, by registration, and when functions come or go in mid-frame. Each test points its
 * tick functions, actors or components at one local log, drives the world and compares the log
 * with an exact sequence, so both a missing entry and a misplaced one fail. The log is declared
 * ahead of the world and the tick functions, and so outlives everything that holds a pointer to
 * it.
 */
#include "TestActors.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

namespace
{
// Fixed names keep the log predictable, because actor entries begin with the actor's name.
FActorSpawnParameters Named(const char* Name)
{
    FActorSpawnParameters Params;
    Params.Name = FName(Name);
    return Params;
}

// A tick function with no actor or component behind it. Log must be set before the first frame, as
// it is used without a check; OnTick is optional.
struct FLoggingTick final : public FTickFunction
{
    std::vector<std::string>* Log = nullptr;
    std::string Name;
    std::function<void()> OnTick;
    void ExecuteTick(float, ELevelTick) override
    {
        // Logged before the callback, so a function that changes registrations still shows its own
        // turn first.
        Log->push_back(Name);
        if (OnTick)
        {
            OnTick();
        }
    }
};
} // namespace

TEST(TickTest, GroupsRunInOrderWithThePhysicsStepBetween)
{
    std::vector<std::string> Log;
    FTestWorld World;
    World->SetPhysicsStep([&](UWorld&, float) { Log.push_back("physics"); });
    FLoggingTick Post;
    Post.bCanEverTick = true;
    Post.TickGroup = TG_PostPhysics;
    Post.Log = &Log;
    Post.Name = "post";
    FLoggingTick Pre;
    Pre.bCanEverTick = true;
    Pre.TickGroup = TG_PrePhysics;
    Pre.Log = &Log;
    Pre.Name = "pre";
    // Registered in the reverse of the expected order, so the result can come only from the
    // groups.
    Post.RegisterTickFunction(World.Get());
    Pre.RegisterTickFunction(World.Get());
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"pre", "physics", "post"}));
}

TEST(TickTest, APrerequisiteInALaterGroupTakesItsDependentThere)
{
    // Registered c (post), a (pre, waits for b), b (post), d (pre): a runs after b, in b's group,
    // and the later group keeps the order in which the functions were reached.
    std::vector<std::string> Log;
    FTestWorld World;
    World->SetPhysicsStep([&](UWorld&, float) { Log.push_back("physics"); });
    FLoggingTick Ticks[4];
    const char* TickNames[] = {"c", "a", "b", "d"};
    const ETickingGroup Groups[] = {TG_PostPhysics, TG_PrePhysics, TG_PostPhysics, TG_PrePhysics};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        Ticks[Index].bCanEverTick = true;
        Ticks[Index].TickGroup = Groups[Index];
        Ticks[Index].Log = &Log;
        Ticks[Index].Name = TickNames[Index];
    }
    // Ticks[1] is "a" and Ticks[2] is "b": a pre-physics function now waits for a post-physics
    // one.
    Ticks[1].AddPrerequisite(World.Get(), Ticks[2]);
    for (FLoggingTick& Tick : Ticks)
    {
        Tick.RegisterTickFunction(World.Get());
    }
    World.Tick();
    // Only d is left before physics. Afterwards c was reached first, and a pulls b in ahead of
    // itself.
    EXPECT_EQ(Log, (std::vector<std::string>{"d", "physics", "c", "b", "a"}));
}

TEST(TickTest, PrerequisitesOrderWithinAFrameAndComponentsFollowTheirActor)
{
    std::vector<std::string> Log;
    FTestWorld World;
    ATestActor* First = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("First"));
    ATestActor* Second = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Second"));
    First->Log = &Log;
    Second->Log = &Log;
    // First was spawned earlier, so without this prerequisite it would be expected to tick before
    // Second.
    First->PrimaryActorTick.AddPrerequisite(Second, Second->PrimaryActorTick);
    UTestComponent* Component = NewObject<UTestComponent>(Second, UTestComponent::StaticClass(), FName("Part"));
    Component->Log = &Log;
    // In a later group the component would run after both actors for that reason alone, which
    // would prove nothing about following its actor.
    Component->PrimaryComponentTick.TickGroup = TG_PrePhysics;
    Component->RegisterComponent();
    // Drops anything logged during set-up, so the comparison covers just the two frames below.
    Log.clear();
    World.Tick();
    World.Tick();
    // Registration order, with each prerequisite moved before what waits for it.
    const std::vector<std::string> Frame{"Second:Tick", "First:Tick", "Part:Tick"};
    std::vector<std::string> Expected = Frame;
    Expected.insert(Expected.end(), Frame.begin(), Frame.end());
    EXPECT_EQ(Log, Expected);
}

TEST(TickTest, RegisteredOrEnabledDuringAFrameFirstRunsNextFrame)
{
    std::vector<std::string> Log;
    FTestWorld World;
    FLoggingTick Late;
    Late.bCanEverTick = true;
    Late.Log = &Log;
    Late.Name = "late";
    FLoggingTick Toggled;
    Toggled.bCanEverTick = true;
    // Registered but disabled, the counterpart of Late, which is enabled but not yet registered.
    Toggled.bStartWithTickEnabled = false;
    Toggled.Log = &Log;
    Toggled.Name = "toggled";
    // Its group runs after Starter's, so it is enabled before its turn could come in the first
    // frame, and must still wait for the next one.
    Toggled.TickGroup = TG_PostPhysics;
    Toggled.RegisterTickFunction(World.Get());
    FLoggingTick Starter;
    Starter.bCanEverTick = true;
    Starter.Log = &Log;
    Starter.Name = "starter";
    Starter.OnTick = [&] {
        // Makes the callback act once; in later frames Late is already registered.
        if (!Late.IsTickFunctionRegistered())
        {
            Late.RegisterTickFunction(World.Get());
            Toggled.SetTickFunctionEnable(true);
        }
    };
    Starter.RegisterTickFunction(World.Get());
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"starter"}));
    Log.clear();
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"starter", "late", "toggled"}));
    Log.clear();
    Starter.SetTickFunctionEnable(false); // the flag is the only gate
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"late", "toggled"}));
}

TEST(TickTest, ComponentsInitialiseAndBeginPlayWithTheirActor)
{
    std::vector<std::string> Log;
    FTestWorld World;
    FActorSpawnParameters Params = Named("Host");
    // Deferring leaves time to set the log and add a component; after an ordinary spawn, the
    // host's BeginPlay would already have passed unlogged.
    Params.bDeferConstruction = true;
    ATestActor* Actor = Cast<ATestActor>(World->SpawnActor(ATestActor::StaticClass(), static_cast<const FTransform*>(nullptr), Params));
    Actor->Log = &Log;
    UTestComponent* Component = NewObject<UTestComponent>(Actor, UTestComponent::StaticClass(), FName("Part"));
    Component->Log = &Log;
    // The component is never registered by the test itself, so finishing the spawn has to pick it
    // up.
    Actor->FinishSpawning(FTransform::Identity);
    EXPECT_EQ(Log, (std::vector<std::string>{"Part:Initialize", "Host:BeginPlay", "Part:BeginPlay"}));
}

TEST(TickTest, RemovalDuringAFrameSkipsTheFunctionAndKeepsTheOthersInOrder)
{
    std::vector<std::string> Log;
    FTestWorld World;
    FLoggingTick Ticks[4];
    const char* TickNames[] = {"a", "b", "c", "d"};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        Ticks[Index].bCanEverTick = true;
        Ticks[Index].Log = &Log;
        Ticks[Index].Name = TickNames[Index];
        Ticks[Index].RegisterTickFunction(World.Get());
    }
    FLoggingTick& A = Ticks[0];
    FLoggingTick& B = Ticks[1];
    FLoggingTick& C = Ticks[2];
    FLoggingTick& D = Ticks[3];
    // Captured by reference: the test sets it before each tick to choose what A does in that
    // frame.
    int32 Frame = 0;
    A.OnTick = [&] {
        if (Frame == 0)
        {
            // A runs first, so B and C are removed while their turns are still ahead.
            C.UnRegisterTickFunction();
            B.UnRegisterTickFunction(); // registered again at once: last in order, from next frame
            B.RegisterTickFunction(World.Get());
        }
        else if (Frame == 1)
        {
            D.UnRegisterTickFunction();
        }
    };
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"a", "d"}));
    // Four functions, less b and c, plus b again.
    EXPECT_EQ(World->GetTickTaskManager().NumRegistered(), 3);
    Log.clear();
    Frame = 1;
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"a", "b"})); // d, now before b, is removed before its turn
    Log.clear();
    Frame = 2;
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(World->GetTickTaskManager().NumRegistered(), 2);
}

TEST(TickTest, ManyRemovalsAcrossFramesKeepTheOrderAndEveryFunctionRemovable)
{
    // Few removals leave gaps in the list; enough of them compact it. Either way the order
    // holds and each function can still be removed by its slot.
    std::vector<std::string> Log;
    FTestWorld World;
    constexpr int32 Count = 40;
    FLoggingTick Ticks[Count];
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Ticks[Index].bCanEverTick = true;
        Ticks[Index].Log = &Log;
        Ticks[Index].Name = std::to_string(Index);
        Ticks[Index].RegisterTickFunction(World.Get());
    }
    // The expected order, changed in step with the real registrations: removal erases an index and
    // registration appends it.
    std::vector<int32> Order(Count);
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Order[Index] = Index;
    }
    // Changes the world and the model together. Each index appears in Order at most once, so
    // erasing by value removes just that entry.
    auto Unregister = [&](int32 Index) {
        Ticks[Index].UnRegisterTickFunction();
        std::erase(Order, Index);
    };
    // Runs one frame and compares it with Order, both by sequence and by registered count; When
    // labels a failure with the step that led to it.
    auto ExpectFrame = [&](const char* When) {
        Log.clear();
        World.Tick();
        std::vector<std::string> Expected;
        for (const int32 Index : Order)
        {
            Expected.push_back(std::to_string(Index));
        }
        EXPECT_EQ(Log, Expected) << When;
        EXPECT_EQ(World->GetTickTaskManager().NumRegistered(), static_cast<int32>(Order.size())) << When;
    };

    // Removes 3 from inside the tick of 0, while the frame is still being run.
    Ticks[0].OnTick = [&] { Unregister(3); };
    Log.clear();
    World.Tick();
    // Cleared so that later frames do not unregister 3 again.
    Ticks[0].OnTick = nullptr;
    ExpectFrame("after a removal during a frame");

    Unregister(7);
    Ticks[7].RegisterTickFunction(World.Get()); // back, last in order
    Order.push_back(7);
    Unregister(10);
    ExpectFrame("with a few gaps");

    // The 41 slots are the original 40 plus the new one for 7. The gaps are at 3, the old slot of
    // 7, 10, 20, 21 and 22, which leaves 35 functions.
    Unregister(20);
    Unregister(21);
    Unregister(22); // six gaps in 41 slots
    ExpectFrame("after enough removals to compact");

    // Compaction has moved functions to new slots, so a slot number left stale would remove the
    // wrong function and show up in the next frame. The four removals take in the first entry, 0,
    // and the last, 7, and leave 31.
    Unregister(4); // moved into the first gap
    Unregister(30);
    Unregister(7);
    Unregister(0);
    ExpectFrame("after removals from the compacted list");
}
