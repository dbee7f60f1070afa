// A boat hull set up in a level file (a simulating hull from an OBJ file and a triangle
// buoyancy component naming it) floats upright and at rest on calm water.

#include "HostProcess.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
/// The number after Key in Line, or NaN.
double Field(const std::string& Line, const std::string& Key)
{
    const size_t At = Line.find(Key);
    return At == std::string::npos ? NAN : std::atof(Line.c_str() + At + Key.size());
}
} // namespace

TEST(HostBoatTest, LevelBoatFloatsUprightOnCalmWater)
{
    const FHostResult Result = RunHost({"run", "boat.json", "--seconds", "10", "--fps", "30", "--content-root", SourceDir().string()});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Before = LinesStartingWith(Result.Out, "t=9.00s");
    const std::vector<std::string> Status = LinesStartingWith(Result.Out, "t=10.00s");
    ASSERT_EQ(Status.size(), 1u) << Result.Out;
    ASSERT_EQ(Before.size(), 1u) << Result.Out;
    ASSERT_NE(Status[0].find("boats Boat draft="), std::string::npos) << Status[0];
    // The hull is 125 cm deep: afloat, neither sunk nor lifted clear, and no longer moving.
    const double Draft = Field(Status[0], "draft=");
    EXPECT_GT(Draft, 20.0) << Status[0];
    EXPECT_LT(Draft, 100.0) << Status[0];
    EXPECT_NEAR(Field(Before[0], "draft="), Draft, 0.2) << Before[0];
    EXPECT_LT(std::abs(Field(Status[0], "roll=")), 1.0) << Status[0];
    EXPECT_LT(std::abs(Field(Status[0], "pitch=")), 3.0) << Status[0];
}
