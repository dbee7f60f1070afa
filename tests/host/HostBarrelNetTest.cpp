// A client's barrel over the network through the host: serve and join as two processes over
// UDP. In barrel_net.json each client's pawn carries a barrel that the client's own timed calls
// fire for half a second at 10 rounds per second, at a board that every round passes through.

#include "HostProcess.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The number after Key in Line ("impacts=" -> 4); -1 when absent.
long long Count(const std::string& Line, const std::string& Key)
{
    const size_t At = Line.find(Key);
    return At == std::string::npos ? -1 : std::atoll(Line.c_str() + At + Key.size());
}
} // namespace

TEST_F(FHostTest, AClientsShotsAreFiredOnTheServerAndItSeesTheirImpacts)
{
    FBackgroundHost Server({"serve", "barrel_net.json", "--port", "0", "--seconds", "5", "--fps", "30"});
    std::string Port;
    for (std::string Line; Port.empty() && Server.ReadLine(Line);)
    {
        if (const size_t At = Line.find("serving on port "); At != std::string::npos)
        {
            Port = std::to_string(std::atoi(Line.c_str() + At + 16));
        }
    }
    ASSERT_GT(std::atoi(Port.c_str()), 0) << Server.Finish().Out;

    const FHostResult Client = RunHost({"join", "127.0.0.1:" + Port, "barrel_net.json", "--seconds", "3", "--fps", "30"});
    ASSERT_EQ(Client.ExitCode, 0) << Client.Err << Client.Out;
    const std::vector<std::string> Seen = LinesStartingWith(Client.Out, "t=");
    ASSERT_FALSE(Seen.empty()) << Client.Out;
    // The client flies its copies of the server's rounds and sees each one meet the board.
    EXPECT_GT(Count(Seen.back(), " impacts="), 0) << Seen.back();
    EXPECT_GT(Count(Seen.back(), "barrels 1 shots="), 0) << Seen.back();

    const FHostResult Served = Server.Finish();
    ASSERT_EQ(Served.ExitCode, 0) << Served.Out;
    long long Fired = 0;
    long long Impacts = 0;
    for (const std::string& Line : LinesStartingWith(Served.Out, "t="))
    {
        Fired = std::max(Fired, Count(Line, " client1="));
        Impacts = std::max(Impacts, Count(Line, " impacts="));
    }
    // Half a second at 10 rounds per second: five or six shots, the first at once.
    EXPECT_GE(Fired, 4) << Served.Out;
    EXPECT_LE(Fired, 7) << Served.Out;
    EXPECT_GE(Impacts, Fired) << Served.Out;
}
