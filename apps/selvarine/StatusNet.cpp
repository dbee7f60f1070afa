// Status section of a networked world. A server: its connected clients, its replicated actors
// and the bytes it sent per second since the last line. A client: whether it is connected, its
// copies of the server's actors, the pawn it was given (name#net GUID), the bytes it received
// per second and the largest correction so far (cm, see NetCorrections.h); then up to
// MaxListed copies (player controllers aside) by name and location (cm).

#include "StatusLine.h"

#include "NetCorrections.h"

#include "net/NetConnection.h"
#include "net/NetDriver.h"
#include "world/Actor.h"
#include "world/Pawn.h"
#include "world/PlayerController.h"
#include "world/World.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace
{
constexpr int32 MaxListed = 8;

// Bytes per second since the last line of this driver.
double BytesPerSecond(const FNetDriver& Net, int64 Bytes, double Now)
{
    struct FLast
    {
        int64 Bytes = 0;
        double Time = 0.0;
    };
    static std::unordered_map<const FNetDriver*, FLast> LastByDriver;
    FLast& Last = LastByDriver[&Net];
    const double Span = Now - Last.Time;
    const double Rate = Span > 0.0 ? static_cast<double>(Bytes - Last.Bytes) / Span : 0.0;
    Last = FLast{Bytes, Now};
    return Rate;
}

std::string NetStatus(UWorld& World)
{
    FNetDriver* Net = FNetDriver::FindForWorld(&World);
    if (!Net)
    {
        return std::string();
    }
    const double Now = World.GetRealTimeSeconds();
    int32 Replicated = 0;
    int32 NumListed = 0;
    std::string Listed;
    const APawn* OwnPawn = nullptr;
    const APlayerController* OwnController = Net->IsConnected() ? Net->GetServerConnection()->GetPlayerController() : nullptr;
    for (AActor* Actor : World.GetActors())
    {
        if (!IsValid(Actor) || Net->GetNetGUID(Actor) == 0)
        {
            continue;
        }
        ++Replicated;
        if (Net->IsServer() || Cast<APlayerController>(Actor))
        {
            continue;
        }
        const APawn* Pawn = Cast<APawn>(Actor);
        if (Pawn && OwnController && Pawn->GetController() == OwnController)
        {
            OwnPawn = Pawn;
        }
        if (++NumListed <= MaxListed)
        {
            // Whole cm, without a sign on zero.
            const FVector At(std::round(Actor->GetActorLocation().X) + 0.f, std::round(Actor->GetActorLocation().Y) + 0.f,
                std::round(Actor->GetActorLocation().Z) + 0.f);
            char Part[160];
            std::snprintf(Part, sizeof(Part), " %s@(%.0f,%.0f,%.0f)", *Actor->GetName(), static_cast<double>(At.X), static_cast<double>(At.Y),
                static_cast<double>(At.Z));
            Listed += Part;
        }
    }
    const FNetDriverStats& Stats = Net->GetStats();
    char Text[192];
    if (Net->IsServer())
    {
        std::snprintf(Text, sizeof(Text), "net server clients=%d actors=%d sent=%.0fB/s", Net->GetClientConnections().Num(), Replicated,
            BytesPerSecond(*Net, Stats.BytesSent, Now));
        return Text;
    }
    const std::string Pawn = OwnPawn ? OwnPawn->GetName().ToStdString() + "#" + std::to_string(Net->GetNetGUID(OwnPawn)) : std::string("none");
    std::snprintf(Text, sizeof(Text), "net client %s copies=%d pawn=%s received=%.0fB/s correction=%.1fcm",
        Net->IsConnected() ? "connected" : "unconnected", Replicated, Pawn.c_str(), BytesPerSecond(*Net, Stats.BytesReceived, Now),
        FNetCorrections::GetLargest(World));
    return Text + Listed;
}

const FStatusLine::FRegistrar GNetStatus("net", &NetStatus);
} // namespace
