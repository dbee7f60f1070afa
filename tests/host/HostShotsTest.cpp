// The shots section of the status line, counted from the bullets' events. bullet_hits.json
// fires, from 3000 cm in front of its targets at 50000 cm/s (so no first step reaches them at
// 30 frames per second): a Stopper into a 100 cm block at 0.2 s (no ricochet, at most 20 cm
// deep: it stops), a Piercer through a 2 cm sheet at 0.4 s (it passes), a Bouncer into the
// block at 0.6 s (no depth, certain ricochet) and the pooled Stopper again at 1.5 s. Flights
// that do not stop end after their 0.5 s life span, so by 1 s the Stopper and the Piercer are
// pooled, and by 2 s all three bullets.

#include "HostProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The number after Key in Line ("corrections=" -> 4), or -1 when absent.
double Number(const std::string& Line, const std::string& Key)
{
    const size_t At = Line.find(Key);
    return At == std::string::npos ? -1.0 : std::atof(Line.c_str() + At + Key.size());
}
} // namespace

TEST_F(FHostTest, ShotsAreCountedByOutcomeAndPooledBulletsByTheirPools)
{
    const FHostResult Result = RunHost({"run", "bullet_hits.json", "--seconds", "2", "--fps", "30"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Status = LinesStartingWith(Result.Out, "t=");
    ASSERT_EQ(Status.size(), 2u) << Result.Out;
    EXPECT_NE(Status[0].find("shots fired=3 penetrations=1 ricochets=1 stops=1 pooled=2 "), std::string::npos) << Status[0];
    EXPECT_NE(Status[1].find("shots fired=4 penetrations=1 ricochets=1 stops=2 pooled=3 "), std::string::npos) << Status[1];
    EXPECT_EQ(Status[1].find("corrections="), std::string::npos) << Status[1];
}

TEST_F(FHostTest, EachClientCountsItsCopiesAndTheCorrectionsTheServerSent)
{
    const FHostResult Result = RunHost({"play", "bullet_hits.json", "--clients", "2", "--seconds", "2", "--fps", "30"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Server = LinesStartingWith(Result.Out, "server t=");
    ASSERT_EQ(Server.size(), 2u) << Result.Out;
    EXPECT_NE(Server.back().find("shots fired=4 penetrations=1 ricochets=1 stops=2 pooled=3 "), std::string::npos) << Server.back();
    for (const char* Client : {"client1 t=", "client2 t="})
    {
        const std::vector<std::string> Lines = LinesStartingWith(Result.Out, Client);
        ASSERT_EQ(Lines.size(), 2u) << Result.Out;
        const std::string& Line = Lines.back();
        // The copies fly by themselves and make the server's choices; one correction follows
        // each of the server's four impacts. Locations travel in whole cm, so a copy that flew
        // the server's path is off by at most half a cm on each axis: sqrt(3) / 2 = 0.87 cm.
        EXPECT_NE(Line.find("shots fired=4 penetrations=1 ricochets=1 stops=2 pooled=3 corrections=4 gap="), std::string::npos) << Line;
        EXPECT_GE(Number(Line, "gap="), 0.0) << Line;
        EXPECT_LE(Number(Line, "gap="), 0.87) << Line;
    }
}
