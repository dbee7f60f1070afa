/*
 * Builds a world together with its net driver and takes both down again in a fixed order. Both
 * public load calls meet in Load, which has the level loader call CreateDriver just before play
 * begins, while a client without a level makes its own world and calls CreateDriver itself.
 */
#include "NetWorld.h"

#include "net/NetConnection.h"
#include "net/NetTransport.h"
#include "world/Actor.h"
#include "world/PlayerController.h"
#include "world/PlayerPawn.h"
#include "world/World.h"

FNetWorld::~FNetWorld()
{
    // The driver ends its connections before its world goes.
    if (Driver)
    {
        Driver->Shutdown();
        Driver.reset();
    }
    Level.reset();
    if (EmptyWorld)
    {
        UWorld::DestroyWorld(EmptyWorld);
    }
}

UWorld* FNetWorld::GetWorld() const
{
    return Level ? Level->GetWorld() : EmptyWorld;
}

bool FNetWorld::LoadServer(const std::string& LevelPath, std::unique_ptr<INetTransport> Transport, std::string& OutError)
{
    return Load(LevelPath, true, std::move(Transport), OutError);
}

bool FNetWorld::LoadClient(const std::string& LevelPath, std::unique_ptr<INetTransport> Transport, std::string& OutError)
{
    if (!LevelPath.empty())
    {
        return Load(LevelPath, false, std::move(Transport), OutError);
    }
    EmptyWorld = UWorld::CreateWorld(EWorldType::Game);
    EmptyWorld->InitWorld();
    // Keeps by hand the order that the loader's hook gives a level: the driver comes after
    // InitWorld and before BeginPlay.
    CreateDriver(*EmptyWorld, false, std::move(Transport));
    EmptyWorld->BeginPlay();
    return true;
}

bool FNetWorld::Load(const std::string& LevelPath, bool bServer, std::unique_ptr<INetTransport> Transport, std::string& OutError)
{
    Level = std::make_unique<FLevelLoader>();
    Level->SetContentRoot(ContentRoot);
    // The hook holds Transport by reference, so it may run only while this call is active.
    Level->SetBeforeBeginPlay([this, bServer, &Transport](UWorld& World, std::string&) {
        if (!bServer)
        {
            // Runs before the driver exists, so the level's own copies never stand beside those
            // the server sends.
            for (AActor* Actor : World.GetActors())
            {
                if (Actor->GetIsReplicated())
                {
                    Actor->Destroy();
                }
            }
        }
        return CreateDriver(World, bServer, std::move(Transport));
    });
    FLevelError Error;
    const bool bLoaded = Level->Load(LevelPath, Error);
    // Cleared on success and failure alike, since Transport ends with this call.
    Level->SetBeforeBeginPlay({});
    if (!bLoaded)
    {
        OutError = Error.Format(LevelPath);
        // A load can fail after the hook has made the driver, which must then go before Level, as
        // it points at the level's world.
        if (Driver)
        {
            Driver->Shutdown();
            Driver.reset();
        }
        Level.reset();
        return false;
    }
    return true;
}

bool FNetWorld::CreateDriver(UWorld& World, bool bServer, std::unique_ptr<INetTransport> Transport)
{
    // A client adds no pawn handlers, because pawns are made and destroyed on the server.
    if (!bServer)
    {
        Driver = FNetDriver::CreateClient(&World, std::move(Transport));
        return true;
    }
    Driver = FNetDriver::CreateServer(&World, std::move(Transport));
    Driver->OnClientConnected.AddLambda([](FNetConnection& Connection) {
        if (APlayerController* Controller = Connection.GetPlayerController())
        {
            SpawnPlayerPawn(*Controller);
        }
    });
    Driver->OnClientDisconnected.AddLambda([](FNetConnection& Connection) {
        if (APlayerController* Controller = Connection.GetPlayerController())
        {
            DestroyPlayerPawn(*Controller);
        }
    });
    return true;
}
