// Content classes over the network: a client's copy of a content class's actor starts from
// the class's values, and the life span those values give runs only on the server.

#include "NetSession.h"
#include "NetTestTypes.h"

#include "object/ContentClass.h"

#include <gtest/gtest.h>

TEST(NetContentClassTest, ACopyOfAShortLivedContentClassGetsNoLifeSpanTimerOfItsOwn)
{
    ANetTestActor::StaticClass(); // registers the parent
    std::vector<UClass*> Created;
    FImportError Error;
    ASSERT_TRUE(FContentClasses::Define(nlohmann::json::parse(R"([{ "name": "ShortLivedNetTest", "parent": "NetTestActor",
        "properties": { "InitialLifeSpan": 0.5, "Label": "brief" } }])"),
        {}, Created, Error))
        << Error.ToString();
    UClass* ShortLived = UClass::FindClass(FName("ShortLivedNetTest"));
    ASSERT_NE(ShortLived, nullptr);

    FNetSession Session(ENetTestTransport::Loopback);
    ASSERT_TRUE(Session.WaitForClients());
    AActor* Actor = Session.Server()->SpawnActor(ShortLived);
    ASSERT_NE(Actor, nullptr);
    EXPECT_GT(Actor->GetLifeSpan(), 0.f) << "the server runs the timer";
    ANetTestActor* Copy = nullptr;
    ASSERT_TRUE(Session.PumpUntil([&] { return (Copy = Session.CopyOf<ANetTestActor>(0, Actor)) != nullptr; }));
    EXPECT_EQ(Copy->GetClass(), ShortLived);
    EXPECT_TRUE(Copy->HasActorBegunPlay());
    EXPECT_FLOAT_EQ(Copy->InitialLifeSpan, 0.5f) << "the class's value";
    EXPECT_FLOAT_EQ(Copy->GetLifeSpan(), 0.f) << "but no timer without authority";
    EXPECT_EQ(Copy->Label, FString("brief"));
    // The server's timer ends the actor, and with it the copy.
    const TWeakObjectPtr<ANetTestActor> CopyAlive(Copy);
    EXPECT_TRUE(Session.PumpUntil([&] { return !CopyAlive.IsValid(); }));
}
