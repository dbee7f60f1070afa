#pragma once

// The query a bullet's traces share within a step, and the lease that lends it.

#include "core/Array.h"
#include "physics/CollisionQueryParams.h"
#include "world/HitResult.h"

#include <memory>

class AActor;

/// Reused query buffers, so a flight's traces allocate nothing once warm.
struct FLXTraceQuery
{
    FCollisionQueryParams Params; // what the traces ignore, and their flags
    TArray<FHitResult> Hits;      // the last trace's hits
    TArray<AActor*> SafeActors;   // the safe-launch actors the params were built from
    bool bInUse = false;          // lent out
    bool bStale = true;           // Params must be built again before the next trace
};

/// Lends the shared query, or a query of its own to a trace started from inside an event of
/// another trace. A lent query starts stale.
class FLXTraceQueryLease
{
public:
    FLXTraceQueryLease();
    ~FLXTraceQueryLease();
    FLXTraceQueryLease(const FLXTraceQueryLease&) = delete;
    FLXTraceQueryLease& operator=(const FLXTraceQueryLease&) = delete;
    FLXTraceQuery& Get() { return bShared ? Shared() : *Own; }

private:
    static FLXTraceQuery& Shared();
    bool bShared;
    std::unique_ptr<FLXTraceQuery> Own;
};
