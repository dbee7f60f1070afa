#pragma once

// Script calls a level makes at given times of its run:
//
//     "calls": [ { "at": 2.0, "target": "Turret.Barrel", "function": "Shoot", "args": { "Trigger": true } } ]
//
// A runner is a tick function of one world. Each frame it makes, in list order, every
// call whose time the world's clock has reached and that belongs to the world's side: a
// client world makes the calls "on" clients, any other world those on the server. A call
// whose target is gone is reported and skipped; the run goes on.

#include "world/TickFunction.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FObjectResolver;
class UWorld;

/// The worlds a timed call runs in.
enum class ETimedCallSide : uint8
{
    Server,  // the authority: a standalone, listen or dedicated server world
    Clients, // every client world
};

/// One timed call, as the level file gives it.
struct FTimedCall
{
    double At = 0.0; // s of world time
    ETimedCallSide On = ETimedCallSide::Server;
    std::string Target;                                  // as FScriptCall takes it
    std::string Function;                                // reflected function name
    nlohmann::json Arguments = nlohmann::json::object(); // by parameter name
    int Line = 0;                                        // line of the entry in its file
};

class FTimedCallRunner final : public FTickFunction
{
public:
    /// Receives a failed call's message, "FILE:LINE: call of TARGET FUNCTION at T s: WHY".
    using FReport = std::function<void(const std::string& Message)>;

    /// Registers with World. Asset arguments are relative to AssetDirectory, inside ContentRoot;
    /// File names the level in reports. Report defaults to standard error.
    FTimedCallRunner(UWorld& World, std::vector<FTimedCall> InCalls, const std::filesystem::path& AssetDirectory,
        const std::filesystem::path& ContentRoot, std::string InFile, FReport InReport = {});
    ~FTimedCallRunner() override;

    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;

    /// Calls made so far in this world, including those that failed.
    int32 GetNumMade() const { return NumMade; }

private:
    UWorld& World;
    std::vector<FTimedCall> Calls;
    std::vector<bool> bDone;
    std::unique_ptr<FObjectResolver> Resolver;
    std::string File;
    FReport Report;
    double Clock = 0.0; // s of world time, summed in double so a call at 2 s comes on time
    int32 NumMade = 0;
};
