// Script calls through the reflection thunks: results a JSON reader can see, even when
// a float is not finite.

#include "TestActors.h"

#include "TestWorld.h"
#include "world/ObjectResolver.h"
#include "world/ScriptCall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

TEST(ScriptCallTest, NonFiniteFloatsPrintAsNamedStrings)
{
    FTestWorld World;
    FActorSpawnParameters Params;
    Params.Name = FName("Probe");
    ATestActor* Actor = World->SpawnActor<ATestActor>(ATestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    ASSERT_NE(Actor, nullptr);
    // AddSpeed returns Speed + Amount and scales Offset by it: inf times 1, -1 and 0.
    Actor->Speed = std::numeric_limits<float>::infinity();
    Actor->Offset = FVector(1.f, -1.f, 0.f);
    FObjectResolver Resolver(*World.Get(), std::filesystem::temp_directory_path());
    std::string Result;
    std::string Error;
    ASSERT_TRUE(FScriptCall::Call(Resolver, "Probe", "AddSpeed", R"({"Amount": 1})", Result, Error)) << Error;
    EXPECT_EQ(Result, R"({"ReturnValue":"Infinity","OutScaled":{"X":"Infinity","Y":"-Infinity","Z":"NaN"}})");

    Actor->Speed = 1.5f;
    ASSERT_TRUE(FScriptCall::Call(Resolver, "Probe", "AddSpeed", R"({"Amount": 1})", Result, Error)) << Error;
    EXPECT_EQ(Result, R"({"ReturnValue":2.5,"OutScaled":{"X":2.5,"Y":-2.5,"Z":0.0}})") << "finite values stay numbers";
}
