/*
 * Keeps the scene component it is attached to near the local player's view. Each tick picks a
 * target point from the camera or the pawn, stretches the parent in X and Y by the camera's height
 * above or below it, then moves the parent to the target's X and Y, snapped to a grid. The parent
 * keeps its own Z throughout. The component holds no state between ticks except the cached world.
 */
#include "InfiniteSystemComponent.h"

#include "core/math/MathUtility.h"
#include "core/math/Plane.h"
#include "object/Reflection.h"
#include "world/GameplayStatics.h"
#include "world/Pawn.h"
#include "world/PlayerCameraManager.h"
#include "world/PlayerController.h"
#include "world/World.h"

template <>
UEnum* StaticEnum<EFollowMethod>()
{
    static UEnum* Enum = DefineEnum<EFollowMethod>("/Script/OceanPlugin", "EFollowMethod",
        {
            {"LookAtLocation", EFollowMethod::LookAtLocation},
            {"FollowCamera", EFollowMethod::FollowCamera},
            {"FollowPawn", EFollowMethod::FollowPawn},
            {"Stationary", EFollowMethod::Stationary},
        });
    return Enum;
}

UClass* UInfiniteSystemComponent::StaticClass()
{
    static UClass* Class = DefineClass<UInfiniteSystemComponent>(
        "/Script/OceanPlugin", "InfiniteSystemComponent", CLASS_None, [](TClassBuilder<UInfiniteSystemComponent>& B) {
            B.Property("UpdateInEditor", &UInfiniteSystemComponent::UpdateInEditor, Reflect::Edit);
            B.Property("FollowMethod", &UInfiniteSystemComponent::FollowMethod, Reflect::Edit);
            B.Property("GridSnapSize", &UInfiniteSystemComponent::GridSnapSize, Reflect::Edit);
            B.Property("MaxLookAtDistance", &UInfiniteSystemComponent::MaxLookAtDistance, Reflect::Edit);
            B.Property("ScaleByDistance", &UInfiniteSystemComponent::ScaleByDistance, Reflect::Edit);
            B.Property("ScaleDistanceFactor", &UInfiniteSystemComponent::ScaleDistanceFactor, Reflect::Edit);
            B.Property("ScaleStartDistance", &UInfiniteSystemComponent::ScaleStartDistance, Reflect::Edit);
            B.Property("ScaleMin", &UInfiniteSystemComponent::ScaleMin, Reflect::Edit);
            B.Property("ScaleMax", &UInfiniteSystemComponent::ScaleMax, Reflect::Edit);
        });
    return Class;
}

UInfiniteSystemComponent::UInfiniteSystemComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    bAutoActivate = true;
    // BeginPlay reads the world again; while it is null, TickComponent returns before touching the
    // parent.
    CachedWorld = GetWorld();
}

UInfiniteSystemComponent::~UInfiniteSystemComponent() = default;

void UInfiniteSystemComponent::BeginPlay()
{
    UActorComponent::BeginPlay();
    CachedWorld = GetWorld();
}

void UInfiniteSystemComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UActorComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    USceneComponent* Parent = GetAttachParent();
    if (!IsActive() || !Parent || !CachedWorld)
    {
        return;
    }
    // Only a game or play world has a player's camera; elsewhere the parent is left as it is.
    if (CachedWorld->WorldType != EWorldType::Game && CachedWorld->WorldType != EWorldType::PIE)
    {
        return;
    }
    const APlayerController* Controller = UGameplayStatics::GetPlayerController(CachedWorld, 0);
    if (!Controller || !Controller->PlayerCameraManager)
    {
        return;
    }
    FVector CameraLocation;
    FRotator CameraRotation;
    Controller->PlayerCameraManager->GetCameraViewPoint(CameraLocation, CameraRotation);
    const FVector ParentLocation = Parent->GetComponentLocation();
    const APawn* Pawn = Controller->GetPawn();
    // Without a pawn this falls back to the parent's own place, so FollowPawn then moves it by no
    // more than the grid snap.
    const FVector PawnLocation = UGameplayStatics::GetPlayerPawn(CachedWorld, 0) && Pawn ? Pawn->GetActorLocation() : ParentLocation;

    FVector Target = ParentLocation;
    switch (FollowMethod)
    {
    case EFollowMethod::LookAtLocation:
    {
        const FVector End = CameraLocation + CameraRotation.Vector() * MaxLookAtDistance;
        // A horizontal plane at the parent's height: the target is where the view ray meets it. A
        // camera 1000 cm above the plane looking 45 degrees down gives a point 1000 cm ahead.
        const FPlane WaterPlane(ParentLocation, FVector(0.f, 0.f, 1.f));
        if (!FMath::SegmentPlaneIntersection(CameraLocation, End, WaterPlane, Target))
        {
            // Looking level or upward, or too far from the plane, the ray has no hit; its far end
            // serves instead, and only its X and Y are used.
            Target = End;
        }
        break;
    }
    case EFollowMethod::FollowCamera:
        Target = CameraLocation;
        break;
    case EFollowMethod::FollowPawn:
        Target = PawnLocation;
        break;
    case EFollowMethod::Stationary:
        break;
    }

    float Scale = 1.f;
    if (ScaleByDistance)
    {
        const float Height = FMath::Abs(CameraLocation.Z - ParentLocation.Z);
        // With start 1000, factor 2000 and minimum 1, a height of 5000 gives (5000 - 1000) / 2000
        // = 2. Just above the start distance the quotient is close to 0, so the minimum holds
        // until a height of 3000.
        Scale = ScaleMin;
        if (Height > ScaleStartDistance)
        {
            Scale = FMath::Max(Height - ScaleStartDistance, 0.f) / ScaleDistanceFactor;
            if (Scale < ScaleMin)
            {
                Scale = ScaleMin;
            }
            else if (Scale >= ScaleMax)
            {
                Scale = ScaleMax;
            }
        }
    }
    // Runs before the Stationary return, so a stationary parent is still scaled. Z stays 1, so
    // only the horizontal extent grows.
    Parent->SetRelativeScale3D(FVector(Scale, Scale, 1.f));

    if (FollowMethod == EFollowMethod::Stationary)
    {
        return;
    }
    // A grid size of 0 turns snapping off. With a size of 100, a target at 1234 puts the parent at
    // 1200, so it moves in whole steps instead of sliding with the camera.
    const float X = GridSnapSize != 0.f ? FMath::GridSnap(Target.X, GridSnapSize) : Target.X;
    const float Y = GridSnapSize != 0.f ? FMath::GridSnap(Target.Y, GridSnapSize) : Target.Y;
    Parent->SetWorldLocation(FVector(X, Y, Parent->GetComponentLocation().Z), false, nullptr, ETeleportType::None);
}
