#pragma once

// Keeps a finite ocean plane under the viewer: every frame the component moves its
// attach parent horizontally to the player's camera, pawn or look-at point, optionally
// snapped to a grid, and scales the parent in X and Y with the camera's height above it.
// The parent keeps its height.

#include "FollowMethod.h"
#include "world/SceneComponent.h"

class UWorld;

class UInfiniteSystemComponent : public USceneComponent
{
public:
    using Super = USceneComponent;
    static UClass* StaticClass(); // reflected class "InfiniteSystemComponent"

    UInfiniteSystemComponent();
    ~UInfiniteSystemComponent() override;

    // ---- Reflected properties, in declaration order ----
    bool UpdateInEditor = true;                               // a setting for content; not read
    EFollowMethod FollowMethod = EFollowMethod::FollowCamera; // what the parent follows
    float GridSnapSize = 0.f;                                 // cm, grid of the parent's X and Y; 0 for none
    float MaxLookAtDistance = 20000.f;                        // cm, length of the view ray of LookAtLocation
    bool ScaleByDistance = true;                              // scale the parent by the camera's height above it
    float ScaleDistanceFactor = 1000.f;                       // cm of camera height per unit of scale
    float ScaleStartDistance = 1.f;                           // cm of camera height up to which the scale is ScaleMin
    float ScaleMin = 1.f;                                     // smallest X and Y scale
    float ScaleMax = 100.f;                                   // largest X and Y scale

    void BeginPlay() override;
    /// Moves and scales the attach parent; in a world that is not a game or play world, nothing.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    UWorld* CachedWorld = nullptr; // the component's world, stored at construction and at BeginPlay
};
