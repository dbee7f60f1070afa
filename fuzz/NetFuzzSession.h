#pragma once

// A server and one client on the loopback network, with a player controller and two test
// actors (one owned by the client) replicated: what the packet fuzz targets feed their input
// into. It is rebuilt when the input ends the connection or leaves too many copies behind.

#include "NetTestTypes.h"

#include "net/LoopbackNetwork.h"
#include "net/NetDriver.h"

#include <memory>

class FNetFuzzSession
{
public:
    FNetFuzzSession();
    ~FNetFuzzSession();
    FNetFuzzSession(const FNetFuzzSession&) = delete;
    FNetFuzzSession& operator=(const FNetFuzzSession&) = delete;

    /// The session of this process, rebuilt first when it is no longer usable.
    static FNetFuzzSession& Get();

    /// Delivers Data to the server as a packet from the client, then runs a frame.
    void SendToServer(const uint8* Data, int32 Num);
    /// Delivers Data to the client as a packet from the server, then runs a frame.
    void SendToClient(const uint8* Data, int32 Num);
    /// One frame of the server, then of the client.
    void Frame();

    bool IsUsable() const;

private:
    FLoopbackNetwork Network;
    UWorld* ServerWorld = nullptr;
    UWorld* ClientWorld = nullptr;
    std::unique_ptr<FNetDriver> Server;
    std::unique_ptr<FNetDriver> Client;
};
