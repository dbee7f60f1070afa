// The loopback network's own promises: whole frames of latency, and loss and reordering that
// repeat exactly for the same seed.

#include "NetSession.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

namespace
{
// Frames from a change on the server until the client's copy shows it.
int32 FramesUntilSeen(int32 LatencyFrames)
{
    FNetSessionOptions Options;
    Options.Loopback.LatencyFrames = LatencyFrames;
    FNetSession Session(ENetTestTransport::Loopback, Options);
    EXPECT_TRUE(Session.WaitForClients());
    ANetTestActor* Actor = Session.Spawn<ANetTestActor>();
    EXPECT_TRUE(Session.PumpUntil([&] { return Session.CopyOf<ANetTestActor>(0, Actor) != nullptr; }));
    ANetTestActor* Copy = Session.CopyOf<ANetTestActor>(0, Actor);
    Actor->Counter = 1;
    int32 Frames = 0;
    while (Copy->Counter != 1 && Frames < 50)
    {
        Session.Frame();
        ++Frames;
    }
    return Frames;
}

// The unreliable values a client receives out of 200 sent under loss and reordering.
TArray<int32> ReceivedUnderTrouble(int32 Seed)
{
    FNetSession Session(ENetTestTransport::Loopback);
    EXPECT_TRUE(Session.WaitForClients());
    ANetTestActor* Actor = Session.Spawn<ANetTestActor>();
    EXPECT_TRUE(Session.PumpUntil([&] { return Session.CopyOf<ANetTestActor>(0, Actor) != nullptr; }));
    FLoopbackSettings Settings;
    Settings.UnreliableLoss = 0.3f;
    Settings.ReorderChance = 0.3f;
    Settings.Seed = Seed;
    Session.Loopback()->SetSettings(Settings);
    for (int32 Value = 0; Value < 200; ++Value)
    {
        Actor->MulticastPingUnreliable(Value);
        Session.Frame();
    }
    Session.Settle();
    return Session.CopyOf<ANetTestActor>(0, Actor)->UnreliableValues;
}

TEST(NetLoopbackTest, LatencyAddsWholeFrames)
{
    const int32 Immediate = FramesUntilSeen(0);
    EXPECT_EQ(Immediate, 1); // sent by the server's flush, delivered before the client's tick
    EXPECT_EQ(FramesUntilSeen(3), Immediate + 3);
}

TEST(NetLoopbackTest, LossAndReorderingRepeatForTheSameSeed)
{
    const TArray<int32> First = ReceivedUnderTrouble(7);
    EXPECT_EQ(ReceivedUnderTrouble(7), First);
    EXPECT_NE(ReceivedUnderTrouble(8), First);
    EXPECT_LT(First.Num(), 200);
    bool bReordered = false;
    for (int32 Index = 1; Index < First.Num(); ++Index)
    {
        bReordered = bReordered || First[Index] < First[Index - 1];
    }
    EXPECT_TRUE(bReordered);
}
} // namespace
