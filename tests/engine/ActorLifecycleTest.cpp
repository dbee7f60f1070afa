// Actor life cycle as pooling relies on it: play ending and beginning again, ticking by
// the enabled flag, life spans with and without authority, and the engine calls around it.

#include "TestActors.h"
#include "TestWorld.h"

#include "physics/BodyInstance.h"
#include "physics/CollisionChannel.h"
#include "world/Engine.h"
#include "world/GameplayStatics.h"
#include "world/Pawn.h"
#include "world/PhysicsVolume.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Matches whole entries, not parts of them, and gives 0 when the entry is absent.
int32 CountOf(const std::vector<std::string>& Log, const std::string& Entry)
{
    return static_cast<int32>(std::count(Log.begin(), Log.end(), Entry));
}
} // namespace

// The switch that stops ticking is separate from the one that ends play, so the tick count tells
// them apart: 0 after three frames with the tick off, 2 after two frames back in play, 3 after one
// more frame with play ended but the tick on.
TEST(ActorLifecycleTest, AnActorTakenOutOfPlayBeginsAgainAndTicksWhileEnabled)
{
    // Declared before the world so that it is destroyed after it: the actors hold a raw pointer to
    // this log.
    std::vector<std::string> Log;
    FTestWorld World;
    FActorSpawnParameters Params;
    // The name has to be fixed in the spawn parameters because it becomes the prefix of the log
    // entries counted below, such as "Pooled:EndPlay".
    Params.Name = FName("Pooled");
    ATestActor* Actor = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
    Actor->Log = &Log;
    // Part joins an actor that is already in play, so the checks on it show that ending and
    // beginning the actor's play also reaches a component added at run time.
    UTestComponent* Part = NewObject<UTestComponent>(Actor, UTestComponent::StaticClass(), FName("Part"));
    Part->SetupAttachment(Actor->GetRootComponent());
    Part->RegisterComponent();
    ASSERT_TRUE(Actor->HasActorBegunPlay());

    // Into the pool: tick off, then play ends.
    Actor->SetActorTickEnabled(false);
    Actor->EndPlay(EEndPlayReason::RemovedFromWorld);
    EXPECT_FALSE(Actor->HasActorBegunPlay());
    EXPECT_FALSE(Part->HasBegunPlay());
    World.Tick(1.f / 60.f, 3);
    EXPECT_EQ(Actor->TickCount, 0);

    // Out again: the tick is enabled before BeginPlay runs, as a pool does it.
    Actor->SetActorTickEnabled(true);
    Actor->BeginPlay();
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_TRUE(Part->HasBegunPlay());
    World.Tick(1.f / 60.f, 2);
    EXPECT_EQ(Actor->TickCount, 2);
    EXPECT_EQ(CountOf(Log, "Pooled:BeginPlay"), 1); // the log was attached after the spawn's BeginPlay
    EXPECT_EQ(CountOf(Log, "Pooled:EndPlay"), 1);

    // A reused actor whose play has ended but whose tick is enabled keeps ticking.
    Actor->EndPlay(EEndPlayReason::RemovedFromWorld);
    // Play has ended and the tick was left on, so the count goes from 2 to 3. Ending play alone
    // does not silence an actor; a pool has to disable the tick itself.
    World.Tick(1.f / 60.f, 1);
    EXPECT_EQ(Actor->TickCount, 3);
}

// SetLifeSpan does two things: it stores the value in InitialLifeSpan whatever the role, and it
// starts the countdown only with authority. GetLifeSpan reads the countdown, which is why it gives
// 0 on the copy while InitialLifeSpan still gives 0.5.
TEST(ActorLifecycleTest, LifeSpanIsStoredAndTimedOnlyWithAuthority)
{
    FTestWorld World;
    ATestActor* Authority = World.Spawn<ATestActor>();
    Authority->SetLifeSpan(0.5f);
    EXPECT_FLOAT_EQ(Authority->InitialLifeSpan, 0.5f);
    EXPECT_FLOAT_EQ(Authority->GetLifeSpan(), 0.5f);

    ATestActor* Copy = World.Spawn<ATestActor>();
    // The role has to change before SetLifeSpan, since the role at the time of that call decides
    // whether a countdown starts.
    Copy->SetRole(ROLE_SimulatedProxy);
    Copy->SetLifeSpan(0.5f);
    EXPECT_FLOAT_EQ(Copy->InitialLifeSpan, 0.5f);
    EXPECT_FLOAT_EQ(Copy->GetLifeSpan(), 0.f);

    // A weak pointer, because the actor is destroyed during the ticks below and a raw pointer
    // could then point at freed memory. Copy is expected to survive, so it is read directly.
    const TWeakObjectPtr<ATestActor> AuthorityAlive(Authority);
    // Three steps of 0.25 s make 0.75 s, past the 0.5 s span.
    World.Tick(0.25f, 3);
    EXPECT_FALSE(AuthorityAlive.IsValid()) << "its life span ran out";
    EXPECT_FALSE(Copy->IsActorBeingDestroyed());

    ATestActor* Cleared = World.Spawn<ATestActor>();
    Cleared->SetLifeSpan(0.5f);
    // Zero cancels the countdown started one line earlier. Without that, the 0.75 s ticked below
    // would destroy the actor as it did the first one.
    Cleared->SetLifeSpan(0.f);
    EXPECT_FLOAT_EQ(Cleared->InitialLifeSpan, 0.f);
    World.Tick(0.25f, 3);
    EXPECT_FALSE(Cleared->IsActorBeingDestroyed());
}

// A deferred spawn leaves a gap between construction and BeginPlay in which the caller can set
// values. FinishSpawningActor closes the gap, hands back the same actor, and passes a null actor
// through as null.
TEST(ActorLifecycleTest, DeferredSpawnFinishesThroughGameplayStaticsAndPawnsTick)
{
    std::vector<std::string> Log;
    FTestWorld World;
    const FTransform Where(FRotator::ZeroRotator, FVector(10.f, 20.f, 30.f));
    ATestActor* Actor = World->SpawnActorDeferred<ATestActor>(ATestActor::StaticClass(), FTransform::Identity);
    Actor->Log = &Log;
    EXPECT_FALSE(Actor->HasActorBegunPlay());
    // The transform given here wins over the identity used when the spawn was started, so the
    // actor ends at (10, 20, 30).
    EXPECT_EQ(UGameplayStatics::FinishSpawningActor(Actor, Where), Actor);
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_EQ(Actor->GetActorLocation(), FVector(10.f, 20.f, 30.f));
    EXPECT_EQ(UGameplayStatics::FinishSpawningActor(nullptr, Where), nullptr);

    APawn* Pawn = World.Spawn<APawn>();
    // A plain pawn must be able to tick without a subclass asking for it, and spawning alone must
    // register its tick.
    EXPECT_TRUE(Pawn->PrimaryActorTick.bCanEverTick);
    EXPECT_TRUE(Pawn->PrimaryActorTick.IsTickFunctionRegistered());
}

// Late is spawned first, so spawn order alone would favour it. Only its later tick group can put
// it behind Early, which keeps the default group.
TEST(ActorLifecycleTest, TickGroupSetOnTheActorOrdersItsTick)
{
    std::vector<std::string> Log;
    FTestWorld World;
    FActorSpawnParameters Late;
    Late.Name = FName("Late");
    FActorSpawnParameters Early;
    Early.Name = FName("Early");
    ATestActor* First = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Late);
    ATestActor* Second = World.Spawn<ATestActor>(FVector::ZeroVector, FRotator::ZeroRotator, Early);
    First->Log = &Log;
    Second->Log = &Log;
    // Changed after the spawn, so the new group has to take effect on an actor that is already in
    // the world, from the next frame on.
    First->SetTickGroup(TG_PostPhysics);
    EXPECT_EQ(First->PrimaryActorTick.TickGroup, TG_PostPhysics);
    World.Tick();
    // Comparing the whole log also proves that each actor ticked exactly once. The BeginPlay calls
    // are missing because the log was attached after them.
    EXPECT_EQ(Log, (std::vector<std::string>{"Early:Tick", "Late:Tick"}));
}

// The authority check sits on the reflected call path: the first call raises Speed from 10 to 15,
// and the same call on a simulated proxy is dropped without an error, leaving 15.
TEST(ActorLifecycleTest, AuthorityOnlyFunctionsCalledThroughReflectionNeedAuthority)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    const UFunction* Accelerate = Actor->FindFunction(FName("Accelerate"));
    ASSERT_NE(Accelerate, nullptr);
    const auto Call = [&](float Amount) {
        // The parameter block takes its layout from the function, so Amount is written at the
        // offset its property reports rather than at an assumed one. A fresh block is built for
        // each call.
        FFunctionParams Params(*Accelerate);
        *static_cast<float*>(Accelerate->FindPropertyByName(FName("Amount"))->ContainerPtrToValuePtr(Params.GetData())) = Amount;
        Accelerate->Invoke(Actor, Params.GetData());
    };
    Call(5.f);
    EXPECT_FLOAT_EQ(Actor->Speed, 15.f);
    Actor->SetRole(ROLE_SimulatedProxy);
    Call(5.f);
    EXPECT_FLOAT_EQ(Actor->Speed, 15.f);
}

// Inner is created inside another component, not directly inside the actor. It is neither attached
// nor registered here, so ownership, membership and world must all follow from creation alone.
TEST(ActorLifecycleTest, ComponentsInsideComponentsBelongToTheActorAndFindTheVolume)
{
    FTestWorld World;
    ATestActor* Actor = World.Spawn<ATestActor>();
    USceneComponent* Root = Actor->GetRootComponent();
    USceneComponent* Inner = NewObject<USceneComponent>(Root, USceneComponent::StaticClass(), FName("Inner"));
    EXPECT_EQ(Inner->GetOwner(), Actor);
    EXPECT_TRUE(Actor->GetComponents().Contains(Inner));
    EXPECT_EQ(Inner->GetWorld(), World.Get());

    // No other volume is placed in this world, so the lookup ends at the world's default one,
    // whose gravity must agree with the world's.
    APhysicsVolume* Volume = Root->GetPhysicsVolume();
    ASSERT_NE(Volume, nullptr);
    EXPECT_EQ(Volume, World->GetDefaultPhysicsVolume());
    EXPECT_FLOAT_EQ(Volume->GetGravityZ(), World->GetGravityZ());
    // With no outer there is no owner and no world to ask, so the answer is null instead of a
    // default volume.
    USceneComponent* Loose = NewObject<USceneComponent>(nullptr, USceneComponent::StaticClass(), FName("Loose"));
    EXPECT_EQ(Loose->GetPhysicsVolume(), nullptr);
}

#if !UE_BUILD_SHIPPING
TEST(OnScreenMessageTest, MessagesExpireAndKeyedOnesReplaceWithoutGrowing)
{
    ASSERT_NE(GEngine, nullptr);
    FTestWorld World;
    // The message list belongs to the global engine, not to the test world, so leftovers from an
    // earlier test would upset the counts below.
    GEngine->ClearOnScreenDebugMessages();
    // The same key every frame: one message, and the same text keeps its serial.
    for (int32 Frame = 0; Frame < 100; ++Frame)
    {
        // The 100 frames of 0.1 s add up to 10 s, ten times the message's life, so it survives
        // only because adding it again renews its time.
        GEngine->AddOnScreenDebugMessage(2, 1.f, FColor::White, "steady");
        World.Tick(0.1f);
    }
    ASSERT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 1);
    // Copied by value, since the next add changes the message in place. A higher serial afterwards
    // marks changed text.
    const uint64 SteadySerial = GEngine->GetOnScreenDebugMessages()[0].Serial;
    GEngine->AddOnScreenDebugMessage(2, 1.f, FColor::White, "changed");
    EXPECT_GT(GEngine->GetOnScreenDebugMessages()[0].Serial, SteadySerial);

    // Key -1 stands for no key, so this adds a second message instead of replacing one.
    GEngine->AddOnScreenDebugMessage(-1, 0.5f, FColor::White, "short");
    ASSERT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 2);
    // After 0.4 s "short" has 0.1 s left. The next 0.2 s ends it while "changed" still has 0.4 s,
    // and the last 0.5 s ends that one too.
    World.Tick(0.4f);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 2);
    World.Tick(0.2f); // "short" has had its 0.5 s
    ASSERT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 1);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].Text, FString("changed"));
    World.Tick(0.5f); // and "changed" its 1 s
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 0);
}

// Both worlds tick in each frame, but the shared list must age by 0.1 s, not 0.2 s. Aged twice,
// the message would have lived 1.2 s after six rounds and be gone at the first check; aged once,
// it goes in the eleventh round.
TEST(OnScreenMessageTest, TwoWorldsTickingInOneFrameAgeMessagesOnce)
{
    FTestWorld Server;
    FTestWorld Client;
    GEngine->ClearOnScreenDebugMessages();
    GEngine->AddOnScreenDebugMessage(-1, 1.f, FColor::White, "once");
    for (int32 Frame = 0; Frame < 6; ++Frame)
    {
        Server.Tick(0.1f);
        Client.Tick(0.1f);
    }
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 1); // 0.6 s of 1 s
    for (int32 Frame = 0; Frame < 5; ++Frame)
    {
        Server.Tick(0.1f);
        Client.Tick(0.1f);
    }
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 0);
}
#endif

TEST(CollisionChannelTest, ChannelDefaultsSeedNewBodiesAndAreReflectedByName)
{
    // The channel settings are shared by the whole process, so the test starts from the defaults
    // and puts them back at the end for the tests that follow.
    FCollisionChannelSettings::Reset();
    EXPECT_EQ(FCollisionChannelSettings::GetDisplayName(ECC_GameTraceChannel4), FName("GameTraceChannel4"));
    FCollisionChannelSettings::SetDefaultResponse(ECC_GameTraceChannel4, ECR_Ignore);
    FCollisionChannelSettings::SetDisplayName(ECC_GameTraceChannel4, FName("FishObstacle"));
    // The body copies the channel defaults when it is constructed, so it has to be created after
    // SetDefaultResponse.
    FBodyInstance Body;
    EXPECT_EQ(Body.GetResponseToChannel(ECC_GameTraceChannel4), ECR_Ignore);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Visibility), ECR_Block);
    EXPECT_EQ(FCollisionChannelSettings::GetDisplayName(ECC_GameTraceChannel4), FName("FishObstacle"));

    const UScriptStruct* Struct = FBodyInstance::StaticStruct();
    const FProperty* Responses = Struct->FindPropertyByName(FName("CollisionResponses"));
    ASSERT_NE(Responses, nullptr);
    FImportError Error;
    // The keys in the data are the channels' own names: "GameTraceChannel4" is still accepted
    // although its display name is now "FishObstacle". Channels left out of the data keep their
    // response, as Visibility shows below.
    ASSERT_TRUE(Responses->ImportJson(
        Responses->ContainerPtrToValuePtr(&Body), nlohmann::json::parse(R"({"GameTraceChannel4": "ECR_Block", "Pawn": "ECR_Overlap"})"), {}, Error))
        << Error.ToString();
    EXPECT_EQ(Body.GetResponseToChannel(ECC_GameTraceChannel4), ECR_Block);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Pawn), ECR_Overlap);
    EXPECT_EQ(Body.GetResponseToChannel(ECC_Visibility), ECR_Block);
    // An unknown response name fails the import, and the export below shows that Pawn kept its
    // earlier overlap.
    EXPECT_FALSE(Responses->ImportJson(Responses->ContainerPtrToValuePtr(&Body), nlohmann::json::parse(R"({"Pawn": "ECR_Sometimes"})"), {}, Error));
    const nlohmann::json Exported = Responses->ExportJson(Responses->ContainerPtrToValuePtr(&Body));
    EXPECT_EQ(Exported["Pawn"], "ECR_Overlap");
    FCollisionChannelSettings::Reset();
    EXPECT_EQ(FBodyInstance().GetResponseToChannel(ECC_GameTraceChannel4), ECR_Block);
}

// SetOwner walks up from the proposed owner before accepting it. A refusal is silent and leaves
// the owner as it was, which is null for the actors refused here.
TEST(ActorOwnerTest, SetOwnerRefusesLoopsAndOverlongChainsAndEndsOnABrokenChain)
{
    FTestWorld World;
    TArray<AActor*> Chain; // Chain[i] is owned by Chain[i - 1]
    for (int32 Index = 0; Index < AActor::MaxOwnerChain; ++Index)
    {
        Chain.Add(World.Spawn<ATestActor>(FVector::ZeroVector));
        // Built from the top down, so each call sees the complete chain above its new owner.
        Chain.Last()->SetOwner(Index > 0 ? Chain[Index - 1] : nullptr);
    }
    // Chain.Last() is MaxOwnerChain - 1 links below the top: one more actor fits, a second does not.
    EXPECT_EQ(Chain.Last()->GetOwner(), Chain[AActor::MaxOwnerChain - 2]);
    AActor* Fits = World.Spawn<ATestActor>(FVector::ZeroVector);
    // Fits gets the same owner as Chain.Last() and so sits at the same, deepest allowed level.
    // TooDeep, placed under Chain.Last(), would be one link further down.
    Fits->SetOwner(Chain[AActor::MaxOwnerChain - 2]);
    EXPECT_EQ(Fits->GetOwner(), Chain[AActor::MaxOwnerChain - 2]);
    AActor* TooDeep = World.Spawn<ATestActor>(FVector::ZeroVector);
    TooDeep->SetOwner(Chain.Last());
    EXPECT_EQ(TooDeep->GetOwner(), nullptr);

    // Loops: onto itself, and onto an actor it owns.
    Chain[0]->SetOwner(Chain[0]);
    // Chain[3] leads up through Chain[2] and Chain[1] to Chain[0], so accepting this would close a
    // loop of four.
    Chain[0]->SetOwner(Chain[3]);
    EXPECT_EQ(Chain[0]->GetOwner(), nullptr);

    // A loop written past SetOwner, as a raw property write would: the walk still ends.
    AActor* Looped = World.Spawn<ATestActor>(FVector::ZeroVector);
    const FProperty* OwnerProperty = AActor::StaticClass()->FindPropertyByName(FName("Owner"));
    *static_cast<AActor**>(OwnerProperty->ContainerPtrToValuePtr(Looped)) = Looped;
    AActor* Child = World.Spawn<ATestActor>(FVector::ZeroVector);
    // Walking up from Looped meets neither Child nor a top owner, so a search for those two alone
    // would run forever. The walk has to give up and refuse the owner.
    Child->SetOwner(Looped);
    EXPECT_EQ(Child->GetOwner(), nullptr);
}
