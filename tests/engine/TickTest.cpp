#include "TestActors.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

namespace
{
FActorSpawnParameters Named(const char* Name)
{
    FActorSpawnParameters Params;
    Params.Name = FName(Name);
    return Params;
}

struct FLoggingTick final : public FTickFunction
{
    std::vector<std::string>* Log = nullptr;
    std::string Name;
    std::function<void()> OnTick;
    void ExecuteTick(float, ELevelTick) override
    {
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
    Post.RegisterTickFunction(World.Get());
    Pre.RegisterTickFunction(World.Get());
    World.Tick();
    EXPECT_EQ(Log, (std::vector<std::string>{"pre", "physics", "post"}));
}

TEST(TickTest, PrerequisitesOrderWithinAFrameAndComponentsFollowTheirActor)
{
    std::vector<std::string> Log;
    FTestWorld World;
    ATestActor* First = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("First"));
    ATestActor* Second = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Named("Second"));
    First->Log = &Log;
    Second->Log = &Log;
    First->PrimaryActorTick.AddPrerequisite(Second, Second->PrimaryActorTick);
    UTestComponent* Component = NewObject<UTestComponent>(Second, UTestComponent::StaticClass(), FName("Part"));
    Component->Log = &Log;
    Component->PrimaryComponentTick.TickGroup = TG_PrePhysics;
    Component->RegisterComponent();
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
    Toggled.bStartWithTickEnabled = false;
    Toggled.Log = &Log;
    Toggled.Name = "toggled";
    Toggled.TickGroup = TG_PostPhysics;
    Toggled.RegisterTickFunction(World.Get());
    FLoggingTick Starter;
    Starter.bCanEverTick = true;
    Starter.Log = &Log;
    Starter.Name = "starter";
    Starter.OnTick = [&] {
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
    Params.bDeferConstruction = true;
    ATestActor* Actor = Cast<ATestActor>(World->SpawnActor(ATestActor::StaticClass(), static_cast<const FTransform*>(nullptr), Params));
    Actor->Log = &Log;
    UTestComponent* Component = NewObject<UTestComponent>(Actor, UTestComponent::StaticClass(), FName("Part"));
    Component->Log = &Log;
    Actor->FinishSpawning(FTransform::Identity);
    EXPECT_EQ(Log, (std::vector<std::string>{"Part:Initialize", "Host:BeginPlay", "Part:BeginPlay"}));
}
