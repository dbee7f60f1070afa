#include "LXBullet.h"
#include "LXTraceQuery.h"

#include "core/Log.h"
#include "world/GameplayStatics.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <cmath>

void ALXBullet::BeginPlay()
{
    // A copy that arrives from the server carries the state after the server's first step,
    // its stream included, so it takes no first step of its own.
    const bool bArrivingCopy = !bHasBegunPlayOnce && GetLocalRole() != ROLE_Authority;
    if (!bHasBegunPlayOnce)
    {
        Super::BeginPlay();
        bHasBegunPlayOnce = true;
    }
    else
    {
        ReceiveBeginPlay();
    }
    bFlying = true;
    if (SafeLaunch)
    {
        OwnerSafe = true;
    }
    if (!DoFirstStepImmediately || bArrivingCopy || !IsFlying())
    {
        return;
    }
    const UWorld* World = GetWorld();
    float FirstStep = World ? World->GetDeltaSeconds() : 0.f;
    if (RandomFirstStepDelta)
    {
        FirstStep *= RandomStream.GetFraction();
    }
    if (FixedStep)
    {
        FirstStep = FixedStepSeconds;
    }
    Step(FirstStep);
}

void ALXBullet::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Without a positive step length the fixed loop could never end: step once with the frame.
    if (!FixedStep || !(FixedStepSeconds > 0.f))
    {
        if (IsFlying())
        {
            Step(DeltaSeconds);
        }
        return;
    }
    FixedStepAccumulator += DeltaSeconds;
    while (FixedStepAccumulator >= FixedStepSeconds)
    {
        if (IsFlying())
        {
            Step(FixedStepSeconds);
        }
        FixedStepAccumulator -= FixedStepSeconds;
    }
}

void ALXBullet::TraceLoop(
    FLXTraceQuery& Query, FVector Start, float Time, FVector PreviousVelocity, ECollisionChannel Channel, bool& bOutTrajectoryChanged)
{
    // A budget below one traces once, as the loop's first pass does; counting down from it could overflow.
    int32 Budget = FMath::Max(MaxTracesPerStep, 1);
    do
    {
        Time = TraceStepWith(Query, Start, PreviousVelocity, Time, Channel);
        Start = GetActorLocation();
        PreviousVelocity = Velocity;
        --Budget;
        if (!(Time > 0.f)) // a NaN time left would never run out
        {
            return;
        }
        bOutTrajectoryChanged = true;
    } while (Budget > 0 && IsFlying());
}

void ALXBullet::Step(float DeltaTime)
{
    // One query serves the step's traces until an outcome or content may have changed it.
    FLXTraceQueryLease Lease;
    FLXTraceQuery& Query = Lease.Get();
    bool bTrajectoryChanged = false;
    if (Retrace && bRetracePending)
    {
        // The bullet goes back along its last segment; every outcome of the trace places it, so
        // it is not moved to the segment's start first.
        Velocity = RetraceVelocity;
        TraceLoop(Query, RetraceStart, RetraceTime, RetracePreviousVelocity,
            RetraceOnAnotherChannel ? RetraceChannel.GetValue() : TraceChannel.GetValue(), bTrajectoryChanged);
    }
    bRetracePending = false;

    if (IsFlying())
    {
        const FVector PreviousVelocity = Velocity;
        Velocity = UpdateVelocity(GetWorld(), GetActorLocation(), PreviousVelocity, DeltaTime);
        if (Velocity.ContainsNaN() || GetActorLocation().ContainsNaN())
        {
            // Values that give no finite motion (a NaN or infinite velocity, mass or drag): the bullet stops.
            Logf(ELogLevel::Warning, "%s: the bullet's motion is not finite; it is deactivated", *GetName());
            Velocity = PreviousVelocity.ContainsNaN() ? FVector::ZeroVector : PreviousVelocity;
            bFlying = false;
            Deactivate();
            return;
        }
        TraceLoop(Query, GetActorLocation(), DeltaTime, PreviousVelocity, TraceChannel.GetValue(), bTrajectoryChanged);
    }

    if (bTrajectoryChanged)
    {
        const FVector_NetQuantize Location(UGameplayStatics::RebaseLocalOriginOntoZero(this, GetActorLocation()));
        if (ReliableReplication)
        {
            VelocityChangeBroadcastReliable(Location, Velocity);
        }
        else
        {
            VelocityChangeBroadcast(Location, Velocity);
        }
    }

    if (SafeDelay > 0.f)
    {
        SafeDelay -= DeltaTime;
    }
    else
    {
        OwnerSafe = false;
    }

    if (RotateActor)
    {
        FaceVelocity();
    }
}

void ALXBullet::FaceVelocity()
{
    // Pitch and yaw of the rotation whose X axis is the velocity; the roll stays.
    USceneComponent* Root = GetRootComponent();
    if (!Root)
    {
        return;
    }
    const float Roll = !Root->GetAttachParent() ? Root->GetRelativeRotation().Roll : GetActorRotation().Roll;
    FRotator Facing(0.f, 0.f, Roll);
    if (Velocity.IsNearlyZero(0.f))
    {
        SetActorRotation(Facing, ETeleportType::None);
        return;
    }
    const float Horizontal = FMath::Sqrt(Velocity.X * Velocity.X + Velocity.Y * Velocity.Y);
    const float Length = FMath::Sqrt(Horizontal * Horizontal + Velocity.Z * Velocity.Z);
    // Lengths whose squares lose precision or overflow, straight up or down, and a roll that
    // would need reducing take the general conversion.
    if (!(Horizontal > 1.e-10f && Length < 1.e18f) || !(FMath::Abs(Roll) < 360.f))
    {
        Facing.Yaw = FMath::RadiansToDegrees(FMath::Atan2(Velocity.Y, Velocity.X));
        Facing.Pitch = FMath::RadiansToDegrees(FMath::Atan2(Velocity.Z, Horizontal));
        SetActorRotation(Facing, ETeleportType::None);
        return;
    }
    Facing.Yaw = FMath::RadiansToDegrees(FMath::Atan2Fast(Velocity.Y, Velocity.X));
    Facing.Pitch = FMath::RadiansToDegrees(FMath::Atan2Fast(Velocity.Z, Horizontal));
    // The quaternion of Facing from the direction's own cosines and sines, by half angles: yaw in
    // (-180, 180] and pitch in [-90, 90] have half angles whose cosines are not negative.
    const float CosYaw = Velocity.X / Horizontal;
    const float SinYaw = Velocity.Y / Horizontal;
    float SY = 0.f;
    float CY = 0.f;
    if (CosYaw >= 0.f)
    {
        CY = FMath::Sqrt((1.f + CosYaw) * 0.5f);
        SY = SinYaw / (2.f * CY);
    }
    else
    {
        SY = std::copysign(FMath::Sqrt((1.f - CosYaw) * 0.5f), SinYaw);
        CY = SinYaw / (2.f * SY);
    }
    const float CP = FMath::Sqrt((1.f + Horizontal / Length) * 0.5f);
    const float SP = (Velocity.Z / Length) / (2.f * CP);
    float SR = 0.f;
    float CR = 1.f;
    FMath::SinCos(&SR, &CR, Roll * (PI / 180.f / 2.f));
    const FQuat Quat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY, CR * CP * CY + SR * SP * SY);
    Root->SetWorldRotation(Facing, Quat, ETeleportType::None);
}

void ALXBullet::ApplyWorldOffset(const FVector& InOffset, bool bWorldShift)
{
    Super::ApplyWorldOffset(InOffset, bWorldShift);
    RetraceStart += InOffset;
}
