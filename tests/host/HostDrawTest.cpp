// run --draw: the picture of a run's debug drawing and actor paths, and its command line.

#include "HostProcess.h"

#include <filesystem>
#include <string>

TEST_F(FHostTest, RunDrawWritesBothViewsWithEveryShapeCounted)
{
    // The process id in the name keeps concurrent test processes from writing the same picture.
    const std::filesystem::path Svg = std::filesystem::temp_directory_path() / ("selvarine-draw-" + std::to_string(::getpid()) + ".svg");
    const FHostResult Result = RunHost({"run", "drawn.json", "--seconds", "1", "--fps", "30", "--draw", Svg.string()});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::string Text = ReadWhole(Svg);
    // The text is already in memory, so deleting the file before the checks leaves nothing behind
    // when one fails.
    std::filesystem::remove(Svg);
    EXPECT_EQ(Text.rfind("<?xml", 0), 0u);
    // The closing tag and its newline are 7 characters, so the last match must start 7 before the
    // end, with nothing after it.
    EXPECT_EQ(Text.rfind("</svg>\n"), Text.size() - 7);
    for (const char* Part : {"top view", "side view", " m</text>", "selvarine run drawn.json, world time 0.00 to 1.00 s", ">Ball</text>"})
    {
        EXPECT_NE(Text.find(Part), std::string::npos) << Part;
    }
    // Four test points a frame for 30 frames.
    EXPECT_NE(Text.find("drawn of 120</text>"), std::string::npos) << Text;
}

TEST_F(FHostTest, RunDrawRefusesABadFileOrCommand)
{
    struct FCase
    {
        std::vector<std::string> Args;
        int ExitCode;
        const char* Error;
    };
    // Exit code 2 goes with a refused command line, 1 with a run whose picture cannot be written.
    // An empty file name is treated like a missing one, and call does not accept the option at
    // all. The last case runs for 0 seconds, as only the write matters.
    const FCase Cases[] = {
        {{"run", "drawn.json", "--draw"}, 2, "--draw needs a file name"},
        {{"run", "drawn.json", "--draw", ""}, 2, "--draw needs a file name"},
        {{"call", "drawn.json", "--draw", "x.svg", "Ball", "GetActorLocation"}, 2, "unknown option --draw"},
        {{"run", "drawn.json", "--seconds", "0", "--draw", "no/such/folder/x.svg"}, 1, "cannot write no/such/folder/x.svg"},
    };
    for (const FCase& Case : Cases)
    {
        const FHostResult Result = RunHost(Case.Args);
        EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Case.Error;
        EXPECT_NE(Result.Err.find(Case.Error), std::string::npos) << Result.Err;
    }
}
