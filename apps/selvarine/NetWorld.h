#pragma once

// A world of serve, join or play: its level (or none, for a client) and its net driver, which
// is created after the world initialises and before it begins play.
//
// A server gives each client that connects a pawn of the level's "playerPawn" class and
// destroys it when the client leaves. A client loads the level without its replicated actors,
// since the server sends every one of them.

#include "net/NetDriver.h"
#include "world/LevelLoader.h"

#include <memory>
#include <string>

class INetTransport;
class UWorld;

class FNetWorld
{
public:
    FNetWorld() = default;
    ~FNetWorld();
    FNetWorld(const FNetWorld&) = delete;
    FNetWorld& operator=(const FNetWorld&) = delete;

    /// Loads LevelPath as a server listening through Transport; false with OutError.
    bool LoadServer(const std::string& LevelPath, std::unique_ptr<INetTransport> Transport, std::string& OutError);
    /// Loads LevelPath (or, when it is empty, an empty world) as a client connecting through
    /// Transport; false with OutError.
    bool LoadClient(const std::string& LevelPath, std::unique_ptr<INetTransport> Transport, std::string& OutError);

    UWorld* GetWorld() const;
    FNetDriver* GetDriver() const { return Driver.get(); }
    /// The level, or null for a client that loaded none.
    FLevelLoader* GetLevel() const { return Level.get(); }

    /// Name printed before each of its status lines: "server", "client1", ...
    std::string Machine;
    /// Folder the level's asset paths stay inside; empty for the level's folder.
    std::string ContentRoot;

private:
    bool Load(const std::string& LevelPath, bool bServer, std::unique_ptr<INetTransport> Transport, std::string& OutError);
    bool CreateDriver(UWorld& World, bool bServer, std::unique_ptr<INetTransport> Transport);

    std::unique_ptr<FLevelLoader> Level;
    UWorld* EmptyWorld = nullptr; // a client's world without a level
    std::unique_ptr<FNetDriver> Driver;
};
