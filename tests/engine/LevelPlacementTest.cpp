// What a level places: a chosen root, actors attached to other actors' components,
// component references, a player controller's pawn, rotation and view, the world origin.

#include "TestActors.h"

#include "world/LevelLoader.h"
#include "world/Pawn.h"
#include "world/PlayerCameraManager.h"
#include "world/PlayerController.h"
#include "world/SphereComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace
{
// Gives each test a scratch directory and a loader helper that writes a level to disk first, so
// the tests go through the same file path as a real load. The directory lives from SetUp to
// TearDown.
class FPlacementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory. Tests within one process reuse the name, which works because TearDown removes
        // the directory after each of them.
        Dir = std::filesystem::temp_directory_path() / ("selvarine-placement-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    /// Loads Text; on failure returns false with the formatted message.
    bool Load(FLevelLoader& Loader, const std::string& Text, std::string& OutMessage) const
    {
        const std::string Path = (Dir / "level.json").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file. A named stream still open here could leave the loader
        // reading a short file. Each call overwrites the previous level.
        std::ofstream(Path, std::ios::binary) << Text;
        FLevelError Error;
        const bool bLoaded = Loader.Load(Path, Error);
        // The message is formatted with a fixed file name instead of Path, so the expected texts
        // do not depend on the temporary directory.
        OutMessage = bLoaded ? std::string() : Error.Format("level.json");
        return bLoaded;
    }

    // Looks the actor up by its level name through the loader's resolver, then casts it to the
    // class the test expects.
    template <typename T>
    static T* Find(const FLevelLoader& Loader, const char* Name)
    {
        return Cast<T>(Loader.GetResolver().FindActor(FString(Name)));
    }

    std::filesystem::path Dir;
};

// World positions come out of composed transforms, so they are compared within a thousandth of a
// unit instead of exactly.
bool Near(const FVector& A, const FVector& B)
{
    return A.Equals(B, 1e-3f);
}
} // namespace

TEST_F(FPlacementTest, RootAttachmentAndComponentReferencesPlaceActorsWhereTheLevelSays)
{
    // Ship gets a new root, Hull, with Mast 50 above it. Flag names a component as its parent and
    // Boat names just the actor, which covers both forms of attachTo. Flag also uses the same
    // "Ship.Mast" text as a property value.
    const std::string Level = R"({
      "world": { "origin": [100000, 0, -5000] },
      "actors": [
        { "class": "TestActor", "name": "Ship", "location": [100, 0, 0],
          "components": [
            { "class": "SphereComponent", "name": "Hull", "root": true, "properties": { "SphereRadius": 40 } },
            { "class": "SceneComponent", "name": "Mast", "attachTo": "Hull", "properties": { "RelativeLocation": [0, 0, 50] } } ] },
        { "class": "TestActor", "name": "Flag", "attachTo": "Ship.Mast", "location": [0, 0, 5],
          "properties": { "Anchor": "Ship.Mast" } },
        { "class": "TestActor", "name": "Boat", "attachTo": "Ship", "location": [0, 10, 0] } ] })";
    FLevelLoader Loader;
    std::string Message;
    ASSERT_TRUE(Load(Loader, Level, Message)) << Message;
    EXPECT_EQ(Loader.GetWorld()->OriginLocation, FIntVector(100000, 0, -5000));

    ATestActor* Ship = Find<ATestActor>(Loader, "Ship");
    USphereComponent* Hull = Cast<USphereComponent>(Ship->GetRootComponent());
    ASSERT_NE(Hull, nullptr) << "the entry marked root replaces the class's root";
    EXPECT_EQ(Hull->GetFName(), FName("Hull"));
    // The root the class made is still found by name after the replacement: it now hangs below
    // Hull, and with no offset of its own it stays at the ship's location.
    const USceneComponent* OldRoot = Cast<USceneComponent>(Ship->FindDefaultSubobjectByName(FName("Root")));
    ASSERT_NE(OldRoot, nullptr);
    EXPECT_EQ(OldRoot->GetAttachParent(), Hull);
    EXPECT_TRUE(Near(OldRoot->GetComponentLocation(), FVector(100.f, 0.f, 0.f)));
    EXPECT_TRUE(Near(Ship->GetActorLocation(), FVector(100.f, 0.f, 0.f)));

    ATestActor* Flag = Find<ATestActor>(Loader, "Flag");
    // Anchor was given as text in the level and must now point at the very component of Ship,
    // which the owner check confirms.
    USceneComponent* Mast = Flag->Anchor;
    ASSERT_NE(Mast, nullptr);
    EXPECT_EQ(Mast->GetOwner(), Ship);
    EXPECT_EQ(Flag->GetRootComponent()->GetAttachParent(), Mast);
    EXPECT_EQ(Flag->GetAttachParentActor(), Ship);
    // Ship at x 100, the mast 50 up, the flag 5 above the mast.
    EXPECT_TRUE(Near(Flag->GetActorLocation(), FVector(100.f, 0.f, 55.f))) << Flag->GetActorLocation().ToString().ToStdString();
    // Boat's location is relative to Hull, so the ship's (100, 0, 0) plus (0, 10, 0) gives (100,
    // 10, 0).
    ATestActor* Boat = Find<ATestActor>(Loader, "Boat");
    EXPECT_EQ(Boat->GetRootComponent()->GetAttachParent(), Hull) << "an actor name attaches to its root";
    EXPECT_TRUE(Near(Boat->GetActorLocation(), FVector(100.f, 10.f, 0.f)));
}

TEST_F(FPlacementTest, APlayerControllerPossessesItsPawnAndLooksWhereTheLevelSays)
{
    // The values are chosen to tell sources apart: the pawn's yaw is 45 and the control yaw 90,
    // and the view target is Tower and not the possessed Hero. A field left at what possession set
    // would therefore fail.
    const std::string Level = R"({ "actors": [
        { "class": "Pawn", "name": "Hero", "location": [0, 0, 100], "rotation": [0, 45, 0] },
        { "class": "TestActor", "name": "Tower", "location": [500, 0, 0] },
        { "class": "PlayerController", "name": "Player", "possess": "Hero",
          "controlRotation": [-10, 90, 0], "viewTarget": "Tower" } ] })";
    FLevelLoader Loader;
    std::string Message;
    ASSERT_TRUE(Load(Loader, Level, Message)) << Message;
    APlayerController* Player = Find<APlayerController>(Loader, "Player");
    APawn* Hero = Find<APawn>(Loader, "Hero");
    ASSERT_NE(Player, nullptr);
    // Possession is a link in both directions, so the controller and the pawn are each checked for
    // the other.
    EXPECT_EQ(Player->GetPawn(), Hero);
    EXPECT_EQ(Hero->GetController(), Player);
    EXPECT_EQ(Player->GetControlRotation(), FRotator(-10.f, 90.f, 0.f)) << "set after possession, which takes the pawn's rotation";
    ASSERT_NE(Player->PlayerCameraManager, nullptr);
    EXPECT_EQ(Player->PlayerCameraManager->GetViewTarget(), Find<AActor>(Loader, "Tower"));
    EXPECT_EQ(Loader.GetWorld()->GetFirstPlayerController(), Player);
}

TEST_F(FPlacementTest, PlacementsThatCannotBeMadeAreRefused)
{
    struct FCase
    {
        std::string Level;
        const char* Expected;
    };
    // In the first case A refers to B, which is listed later, yet the complaint is about B's
    // missing component: names are looked up after the actors exist. In the loop case A's
    // attachment to B is accepted first, so the error falls on B. The two-root case spans two
    // lines and is reported on the second, where the second root stands.
    const FCase Cases[] = {
        {R"({"actors": [{"class": "TestActor", "name": "A", "attachTo": "B.Part"}, {"class": "TestActor", "name": "B"}]})",
            "level.json:1: actor 'A': actor 'B' has no component named 'Part'"},
        {R"({"actors": [{"class": "TestActor", "name": "A", "attachTo": "A"}]})", "level.json:1: actor 'A': an actor cannot be attached to itself"},
        {R"({"actors": [{"class": "TestActor", "name": "A", "attachTo": "B"}, {"class": "TestActor", "name": "B", "attachTo": "A"}]})",
            "level.json:1: actor 'B': attaching to 'A' would make a loop"},
        {R"({"actors": [{"class": "TestActor", "name": "A", "possess": "A"}]})", "level.json:1: actor 'A': \"possess\" is for a player controller"},
        {R"({"actors": [{"class": "TestActor", "name": "A"}, {"class": "PlayerController", "name": "P", "possess": "A"}]})",
            "level.json:1: actor 'P': 'A' is not a pawn"},
        {R"({"actors": [{"class": "TestActor", "name": "A", "properties": {"Anchor": "A"}}]})",
            "level.json:1: actor 'A', property 'Anchor': a component is named as \"Actor.Component\", not 'A' (USceneComponent*)"},
        {R"({"actors": [{"class": "TestActor", "name": "A", "components": [{"class": "SceneComponent", "name": "X", "root": true},
            {"class": "SceneComponent", "name": "Y", "root": true}]}]})",
            "level.json:2: actor 'A': only one component can be the root"},
        {R"({"world": {"origin": [1.5, 0, 0]}})", "level.json:1: property 'origin': X: expected a whole number"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Level);
        // A fresh loader for each case keeps a refused level from affecting the next.
        FLevelLoader Loader;
        std::string Message;
        EXPECT_FALSE(Load(Loader, Case.Level, Message));
        // The whole message is compared, so the line, the actor and the property named in it are
        // part of what is checked.
        EXPECT_EQ(Message, Case.Expected);
    }
}
