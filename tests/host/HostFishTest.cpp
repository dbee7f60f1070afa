// The fish of the demo level: content species schooled by a fish manager, and the status
// section that counts them by state and gives the followers' mean distance from their leaders.

#include "HostProcess.h"

#include <cstdio>
#include <string>
#include <vector>

TEST(HostFishTest, DemoSchoolsAreCountedByStateEverySecond)
{
    const FHostResult Result = RunHost({"run", (SourceDir() / "levels" / "demo.json").string(), "--seconds", "3", "--fps", "30"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Status = LinesStartingWith(Result.Out, "t=");
    ASSERT_EQ(Status.size(), 3u) << Result.Out;
    for (const std::string& Line : Status)
    {
        const size_t At = Line.find("| fish ");
        ASSERT_NE(At, std::string::npos) << Line;
        int Fish = 0;
        int Seek = 0;
        int Chase = 0;
        int Flee = 0;
        double Follow = 0.0;
        ASSERT_EQ(std::sscanf(Line.c_str() + At, "| fish %d seek=%d chase=%d flee=%d follow=%lf", &Fish, &Seek, &Chase, &Flee, &Follow), 5) << Line;
        EXPECT_EQ(Fish, 43) << "40 sardines and 3 barracudas";
        EXPECT_EQ(Seek + Chase + Flee, Fish) << Line;
        EXPECT_GT(Follow, 0.0) << Line;
    }
}
