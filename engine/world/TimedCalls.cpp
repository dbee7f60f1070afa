/*
 * Makes a level's timed script calls from a tick function that runs before physics. The
 * constructor registers with the world; each tick then advances a private clock and scans the
 * whole list, and a flag per entry keeps a call from being made twice. Calls go through
 * FScriptCall with the runner's own resolver, and only failures reach Report.
 */
#include "world/TimedCalls.h"

#include "world/ObjectResolver.h"
#include "world/ScriptCall.h"
#include "world/World.h"

#include <cstdio>
#include <sstream>

namespace
{
// Frame steps are floats, so a sum of them misses a whole time by a rounding; this much of a step is forgiven.
constexpr double StepTolerance = 1e-3;

ETimedCallSide SideOf(const UWorld& World)
{
    return World.GetNetMode() == NM_Client ? ETimedCallSide::Clients : ETimedCallSide::Server;
}
} // namespace

FTimedCallRunner::FTimedCallRunner(UWorld& InWorld, std::vector<FTimedCall> InCalls, const std::filesystem::path& AssetDirectory,
    const std::filesystem::path& ContentRoot, std::string InFile, FReport InReport)
    : World(InWorld), Calls(std::move(InCalls)), bDone(Calls.size(), false),
      Resolver(std::make_unique<FObjectResolver>(InWorld, AssetDirectory, ContentRoot)), File(std::move(InFile)), Report(std::move(InReport)),
      Clock(InWorld.GetTimeSeconds())
{
    if (!Report)
    {
        Report = [](const std::string& Message) { std::fprintf(stderr, "%s\n", Message.c_str()); };
    }
    bCanEverTick = true;
    TickGroup = TG_PrePhysics;
    RegisterTickFunction(&World);
}

FTimedCallRunner::~FTimedCallRunner()
{
    UnRegisterTickFunction();
}

void FTimedCallRunner::ExecuteTick(float DeltaTime, ELevelTick)
{
    Clock += DeltaTime;
    // With a step of 0.016 s, 0.000016 s is forgiven: a call at 2.0 still runs when the rounded
    // sum gives 1.99999.
    const double Reached = Clock + StepTolerance * DeltaTime;
    const ETimedCallSide Side = SideOf(World);
    for (size_t Index = 0; Index < Calls.size(); ++Index)
    {
        const FTimedCall& Call = Calls[Index];
        if (bDone[Index] || Call.At > Reached)
        {
            continue;
        }
        // Marked before the side test and the call, so an entry for the other side is dropped for
        // good and a failed call is not retried.
        bDone[Index] = true;
        if (Call.On != Side)
        {
            continue;
        }
        ++NumMade;
        std::string Result;
        FScriptCall::FFault Fault;
        if (!FScriptCall::Call(*Resolver, Call.Target, Call.Function, Call.Arguments, Result, Fault))
        {
            std::ostringstream Message;
            Message << File << ":" << Call.Line << ": call of " << Call.Target << " " << Call.Function << " at " << Call.At
                    << " s: " << Fault.Message;
            Report(Message.str());
        }
    }
}
