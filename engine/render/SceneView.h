#pragma once

// What one frame is rendered for: a family of views, each the eye of one local player.

#include "core/Array.h"
#include "core/math/LinearColor.h"
#include "core/math/Rotator.h"
#include "core/math/Vector.h"

class FSceneViewFamily;

/// Which kind of view a family renders.
struct FEngineShowFlags
{
    bool Game = true; // a game view; otherwise an editor view, which also shows what is hidden in game
};

/// One view of a frame.
class FSceneView
{
public:
    const FSceneViewFamily* Family = nullptr;                                  // the frame this view belongs to
    FVector ViewLocation = FVector::ZeroVector;                                // world space, cm
    FRotator ViewRotation = FRotator::ZeroRotator;                             // degrees
    int32 PlayerIndex = INDEX_NONE;                                            // the local player whose camera it is
    FLinearColor SelectionOutlineColor = FLinearColor(1.f, 0.4f, 0.f);         // colour of what is selected itself
    FLinearColor SubduedSelectionOutlineColor = FLinearColor(0.5f, 0.2f, 0.f); // colour of what is selected with its parent
    float HoverHighlightIntensity = 0.5f;                                      // brightening of what the cursor is over
};

/// The views of one frame.
class FSceneViewFamily
{
public:
    TArray<const FSceneView*> Views;  // at most 32; a proxy's visibility map has one bit per view
    FEngineShowFlags EngineShowFlags; // game or editor views
    float CurrentWorldTime = 0.f;     // s, the world's game time of the frame
    uint64 FrameNumber = 0;           // the world's frame number
};
