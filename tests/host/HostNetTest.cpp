// Network play through the host: serve and join as two processes over UDP, and play with a
// server and its clients in one process. net.json holds two replicated actors, Beacon at
// (100, 200, 300) and Buoy at (-50, 0, 40), and names Diver as the player pawn. At 1 s a timed
// call on the server moves Beacon to (0, 0, 777), and one in every client world calls the local
// pawn, which fails (on standard error) unless the client knows its pawn.

#include "HostProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The value after Key in Line ("pawn=" -> "Diver_0#5"), up to the next space; empty when absent.
std::string Field(const std::string& Line, const std::string& Key)
{
    const size_t At = Line.find(Key);
    if (At == std::string::npos)
    {
        return std::string();
    }
    const size_t Start = At + Key.size();
    return Line.substr(Start, Line.find(' ', Start) - Start);
}

bool AnyLineHas(const std::vector<std::string>& Lines, const std::vector<std::string>& Fragments)
{
    for (const std::string& Line : Lines)
    {
        bool bAll = true;
        for (const std::string& Fragment : Fragments)
        {
            bAll = bAll && Line.find(Fragment) != std::string::npos;
        }
        if (bAll)
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST_F(FHostTest, AClientProcessReceivesTheServersActorsAndItsOwnPawn)
{
    FBackgroundHost Server({"serve", "net.json", "--port", "0", "--seconds", "6", "--fps", "30"});
    std::string Port;
    for (std::string Line; Port.empty() && Server.ReadLine(Line);)
    {
        Port = Field(Line, "serving on port ");
    }
    Port = Port.substr(0, Port.find(','));
    ASSERT_GT(std::atoi(Port.c_str()), 0) << Server.Finish().Out;

    const FHostResult Client = RunHost({"join", "127.0.0.1:" + Port, "net.json", "--seconds", "3", "--fps", "30"});
    ASSERT_EQ(Client.ExitCode, 0) << Client.Err << Client.Out;
    const std::vector<std::string> Lines = LinesStartingWith(Client.Out, "t=");
    ASSERT_EQ(Lines.size(), 3u) << Client.Out;
    const std::string& Last = Lines.back();
    // The client's own, unreplicated part of the level; then the server's actors and its pawn.
    EXPECT_NE(Last.find("ocean (0,0) h="), std::string::npos) << Last;
    EXPECT_NE(Last.find("net client connected copies=4 "), std::string::npos) << Last;
    EXPECT_NE(Last.find("@(0,0,777)"), std::string::npos) << Last; // moved by the server's timed call
    EXPECT_EQ(Last.find("@(100,200,300)"), std::string::npos) << Last;
    EXPECT_NE(Last.find("@(-50,0,40)"), std::string::npos) << Last;
    EXPECT_EQ(Field(Last, "pawn=").rfind("Diver_", 0), 0u) << Last;
    EXPECT_EQ(Client.Err.find("call of"), std::string::npos) << Client.Err;

    const FHostResult Served = Server.Finish();
    ASSERT_EQ(Served.ExitCode, 0) << Served.Out;
    const std::vector<std::string> Status = LinesStartingWith(Served.Out, "t=");
    ASSERT_EQ(Status.size(), 6u) << Served.Out;
    // With the client: both level actors, its controller and its pawn; after it left, the two.
    EXPECT_TRUE(AnyLineHas(Status, {"net server clients=1 actors=4 "})) << Served.Out;
    EXPECT_NE(Status.back().find("net server clients=0 actors=2 "), std::string::npos) << Status.back();
}

TEST_F(FHostTest, PlayRunsAServerAndItsClientsEachWithItsOwnPawn)
{
    const FHostResult Result = RunHost({"play", "net.json", "--clients", "2", "--seconds", "2", "--fps", "30", "--latency", "2"});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const std::vector<std::string> Server = LinesStartingWith(Result.Out, "server t=");
    const std::vector<std::string> First = LinesStartingWith(Result.Out, "client1 t=");
    const std::vector<std::string> Second = LinesStartingWith(Result.Out, "client2 t=");
    ASSERT_EQ(Server.size(), 2u) << Result.Out;
    ASSERT_EQ(First.size(), 2u) << Result.Out;
    ASSERT_EQ(Second.size(), 2u) << Result.Out;
    EXPECT_NE(Server.back().find("net server clients=2 actors=6 "), std::string::npos) << Server.back();
    // Each client: both level actors, its own controller and both pawns.
    for (const std::string* Line : {&First.back(), &Second.back()})
    {
        EXPECT_NE(Line->find("net client connected copies=5 "), std::string::npos) << *Line;
        EXPECT_NE(Line->find("@(0,0,777)"), std::string::npos) << *Line;
    }
    EXPECT_EQ(Result.Err.find("call of"), std::string::npos) << Result.Err;
    const std::string FirstPawn = Field(First.back(), "pawn=");
    const std::string SecondPawn = Field(Second.back(), "pawn=");
    ASSERT_NE(FirstPawn.find('#'), std::string::npos) << First.back();
    ASSERT_NE(SecondPawn.find('#'), std::string::npos) << Second.back();
    EXPECT_EQ(FirstPawn.rfind("Diver_", 0), 0u);
    EXPECT_EQ(SecondPawn.rfind("Diver_", 0), 0u);
    // Told apart by the server's net GUID, which both clients share.
    EXPECT_NE(FirstPawn.substr(FirstPawn.find('#')), SecondPawn.substr(SecondPawn.find('#')));
}

TEST_F(FHostTest, AClientThatHearsNoServerFails)
{
    // Nothing listens on port 1; the client loads no level.
    const FHostResult Result = RunHost({"join", "127.0.0.1:1", "--seconds", "0.5", "--fps", "30"});
    EXPECT_EQ(Result.ExitCode, 1) << Result.Out;
    EXPECT_NE(Result.Err.find("no word from a server at 127.0.0.1:1"), std::string::npos) << Result.Err;
    EXPECT_NE(Result.Out.find("with no level"), std::string::npos) << Result.Out;
}
