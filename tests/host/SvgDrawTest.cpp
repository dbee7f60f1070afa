// The SVG picture of a run: where shapes and paths land in both views, and how the
// file stays small when a run draws much.

#include "SvgDraw.h"
#include "TestWorld.h"

#include "render/DebugDrawRecorder.h"
#include "world/Actor.h"
#include "world/DebugDraw.h"
#include "world/SceneComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

namespace
{
FDebugDrawRecord LineRecord(UWorld* World, const FVector& Start, const FVector& End, const FColor& Color = FColor::Red)
{
    FDebugDrawRecord Line;
    Line.Shape = EDebugShape::Line;
    Line.Start = Start;
    Line.End = End;
    Line.Color = Color;
    Line.RecordedAt = World->GetTimeSeconds();
    return Line;
}

AActor* SpawnMover(FTestWorld& World, const char* Name)
{
    FActorSpawnParameters Params;
    Params.Name = FName(Name);
    AActor* Actor = World.Spawn<AActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
    USceneComponent* Root = NewObject<USceneComponent>(Actor, USceneComponent::StaticClass(), FName("Root"));
    Actor->SetRootComponent(Root);
    Root->RegisterComponent();
    return Actor;
}

size_t Count(const std::string& Text, const std::string& Part)
{
    size_t Found = 0;
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
    {
        ++Found;
    }
    return Found;
}
} // namespace

TEST(SvgDrawTest, ALinePlacedInBothViewsAtOneScale)
{
    FTestWorld World;
    FSvgDraw Draw(*World.Get());
    AddDebugDrawRecords(World.Get(), {LineRecord(World.Get(), FVector(0, 0, 0), FVector(2000, 1000, -500))});
    const std::string Svg = Draw.Compose("line");
    // Frame, each axis padded by 6 % or to 10 m: X -120..2120, Y -60..1060, Z -750..250 cm.
    // Scale min(1000/2240, 480/1120, 480/1000) = 3/7 px/cm; the top view starts at (24, 64),
    // the side view 480 + 56 px below it.
    EXPECT_NE(Svg.find(R"(d="M75.4 89.7L932.6 518.3")"), std::string::npos) << Svg;  // top
    EXPECT_NE(Svg.find(R"(d="M75.4 707.1L932.6 921.4")"), std::string::npos) << Svg; // side
    EXPECT_NE(Svg.find("stroke=\"#ff0000\""), std::string::npos);
    // A round bar near a fifth of the 22.4 m width: 2 m, 2 m * 3/7 px/cm = 85.7 px.
    EXPECT_NE(Svg.find("h85.7v-5"), std::string::npos);
    EXPECT_NE(Svg.find(">2 m</text>"), std::string::npos);
    EXPECT_NE(Svg.find("line: 1 drawn of 1"), std::string::npos);
    EXPECT_EQ(Svg.rfind("</svg>\n"), Svg.size() - 7);
}

TEST(SvgDrawTest, AFarStrayIsLeftOutOfTheFrame)
{
    FTestWorld World;
    FSvgDraw Draw(*World.Get());
    for (int32 Index = 0; Index < 20; ++Index)
    {
        SpawnMover(World, ("Post" + std::to_string(Index)).c_str())->SetActorLocation(FVector(Index * 2000.f / 19.f, 0, 0));
    }
    Draw.SampleActors();
    AddDebugDrawRecords(World.Get(), {LineRecord(World.Get(), FVector(0, 0, 0), FVector(100000, 0, 0))});
    const std::string Svg = Draw.Compose("stray");
    // The posts span X 0..20 m, padded to -1.2..21.2 m; Y and Z pad to 10 m. The scale is
    // 1000 px / 2240 cm, so the 2 m bar is 89.3 px long; with the 1 km line in the frame it
    // would be 200 m.
    EXPECT_NE(Svg.find("h89.3v-5"), std::string::npos) << Svg;
    EXPECT_NE(Svg.find(">2 m</text>"), std::string::npos);
}

TEST(SvgDrawTest, RepeatsAreKeptOnceAndEachKindIsThinnedToItsLimit)
{
    FTestWorld World;
    FSvgDraw::FLimits Limits;
    Limits.MaxShapesPerKind = 50;
    FSvgDraw Draw(*World.Get(), Limits);
    for (int32 Frame = 0; Frame < 100; ++Frame)
    {
        // The same arrow every frame, and a line that moves 10 cm a frame.
        FDebugDrawRecord Arrow = LineRecord(World.Get(), FVector(0, 0, 0), FVector(100, 0, 0), FColor::Green);
        Arrow.Shape = EDebugShape::DirectionalArrow;
        AddDebugDrawRecords(World.Get(), {Arrow, LineRecord(World.Get(), FVector(Frame * 10.f, 0, 0), FVector(Frame * 10.f, 100, 0))});
        World.Tick();
    }
    EXPECT_EQ(Draw.GetNumShapesSeen(), 200u);
    const std::string Svg = Draw.Compose("thin");
    EXPECT_NE(Svg.find("arrow: 1 drawn of 100"), std::string::npos);
    EXPECT_NE(Svg.find("line: 50 drawn of 100"), std::string::npos);
    // Two views of 50 lines, each "M..L..".
    std::smatch Match;
    ASSERT_TRUE(std::regex_search(Svg, Match, std::regex(R"re(class="line" d="([^"]*)")re")));
    EXPECT_EQ(Count(Match[1].str(), "M"), 50u);
}

TEST(SvgDrawTest, PathsAreSimplifiedAndBreakWhereAnActorVanishesOrJumps)
{
    FTestWorld World;
    FSvgDraw Draw(*World.Get());
    AActor* Straight = SpawnMover(World, "Straight");
    AActor* Blink = SpawnMover(World, "Blink");
    AActor* Wrap = SpawnMover(World, "Wrap");
    for (int32 Frame = 0; Frame <= 2000; ++Frame)
    {
        // 2001 samples along straight lines, 20 m long. Blink hides for frames 900..1099;
        // Wrap goes 10 cm a frame and jumps back 9.9 m every 100 frames.
        Straight->SetActorLocation(FVector(Frame * 1.f, Frame * 0.5f, 0));
        Blink->SetActorLocation(FVector(Frame * 1.f, 500.f, 0));
        Blink->SetActorHiddenInGame(Frame >= 900 && Frame < 1100);
        Wrap->SetActorLocation(FVector((Frame % 100) * 10.f, -500.f, 0));
        Draw.SampleActors();
    }
    const std::string Svg = Draw.Compose("paths");
    const std::regex PathOf(R"re(<path d="([^"]*)" fill="none" stroke="[^"]*" stroke-width="1.2")re");
    std::vector<std::string> Paths;
    for (std::sregex_iterator It(Svg.begin(), Svg.end(), PathOf), End; It != End; ++It)
    {
        Paths.push_back((*It)[1].str());
    }
    ASSERT_EQ(Paths.size(), 6u) << Svg; // three actors in two views, by name
    struct FExpected
    {
        const char* Name;
        size_t Moves, Lines;
    };
    // Each straight piece is its two ends; Wrap's last piece is the one point of frame 2000.
    const FExpected Expected[] = {{"Blink", 2, 2}, {"Straight", 1, 1}, {"Wrap", 21, 20}};
    for (size_t Index = 0; Index < Paths.size(); ++Index)
    {
        const FExpected& Path = Expected[Index % 3];
        EXPECT_EQ(Count(Paths[Index], "M"), Path.Moves) << Path.Name << ": " << Paths[Index];
        EXPECT_EQ(Count(Paths[Index], "L"), Path.Lines) << Path.Name << ": " << Paths[Index];
    }
    EXPECT_NE(Svg.find(">Straight</text>"), std::string::npos);
    EXPECT_NE(Svg.find("Actor (3)"), std::string::npos);
}

TEST(SvgDrawTest, AManyShapedRunStaysSmall)
{
    FTestWorld World;
    FSvgDraw Draw(*World.Get());
    AActor* Mover = SpawnMover(World, "Wanderer");
    for (int32 Frame = 0; Frame < 3600; ++Frame)
    {
        // A wavy path and 20 moving points a frame: 72,000 shapes over a minute at 60 frames per second.
        Mover->SetActorLocation(FVector(Frame * 2.f, 300.f * std::sin(Frame * 0.05f), 100.f * std::cos(Frame * 0.031f)));
        TArray<FDebugDrawRecord> Points;
        for (int32 Index = 0; Index < 20; ++Index)
        {
            FDebugDrawRecord Point = LineRecord(World.Get(), FVector(Frame * 2.f, Index * 50.f, -100.f), FVector::ZeroVector);
            Point.Shape = EDebugShape::Point;
            Point.Size = 4.f;
            Points.Add(Point);
        }
        if (Frame % 360 == 0)
        {
            // A rare blue point, ten in all, that thinning keeps.
            FDebugDrawRecord Rare = Points[0];
            Rare.Start.Y = -500.f;
            Rare.Color = FColor::Blue;
            Points.Add(Rare);
        }
        AddDebugDrawRecords(World.Get(), Points);
        Draw.SampleActors();
        World.Tick();
    }
    const std::string Svg = Draw.Compose("busy");
    EXPECT_EQ(Draw.GetNumShapesSeen(), 72010u);
    EXPECT_NE(Svg.find("point: 1500 drawn of 72010"), std::string::npos);
    std::smatch Blue;
    ASSERT_TRUE(std::regex_search(Svg, Blue, std::regex(R"re(class="point" d="([^"]*)" fill="#0000ff")re")));
    EXPECT_EQ(Count(Blue[1].str(), "M"), 10u);
    EXPECT_LT(Svg.size(), 400u * 1024u);
}
