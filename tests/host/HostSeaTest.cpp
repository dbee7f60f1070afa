// The sea's content in level files: a pontoon (a simulating hull, a buoyant mesh attached
// to it and a water height grid) floats on calm water at the draft of its density, and an
// ocean plane follows the player's camera.

#include "HostProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

TEST(HostSeaTest, LevelPontoonSettlesAtTheDraftOfItsDensity)
{
    const FHostResult Result = RunHost({"run", "pontoon.json", "--seconds", "8", "--fps", "30", "--content-root", SourceDir().string()});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Status = LinesStartingWith(Result.Out, "t=8.00s");
    ASSERT_EQ(Status.size(), 1u) << Result.Out;
    const size_t At = Status[0].find("hulls Pontoon z=");
    ASSERT_NE(At, std::string::npos) << Status[0];
    // 60 cm high at 500 kg/m³ in water of 1027 kg/m³: centre 30 − 60 × 500 / 1027 cm above the water.
    const double Height = std::atof(Status[0].c_str() + At + 16);
    EXPECT_NEAR(Height, 30.0 - 60.0 * 500.0 / 1027.0, 0.3) << Status[0];
    EXPECT_NE(Status[0].find("tilt=0.0"), std::string::npos) << Status[0];
}

TEST(HostSeaTest, LevelOceanPlaneFollowsThePlayersCamera)
{
    const FHostResult Result = RunHost({"run", "plane.json", "--seconds", "1", "--fps", "30"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Status = LinesStartingWith(Result.Out, "t=1.00s");
    ASSERT_EQ(Status.size(), 1u) << Result.Out;
    // Camera at (1250, −30, 5001): snapped to 500 cm, (1500, 0); scale (5001 − 1) / 1000.
    EXPECT_NE(Status[0].find("plane OceanPlane at (1500,0,0) scale (5.00,5.00)"), std::string::npos) << Status[0];
}
