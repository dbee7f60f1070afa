#pragma once

// The views of a world: each local player's camera is one view.

#include "core/Array.h"
#include "render/SceneView.h"

class UWorld;

/// One view per local player controller of World, in controller order, from its camera.
TArray<FSceneView> GetLocalPlayerViews(const UWorld& World);
/// Renders World's local player views once (after its tick; the host does this every
/// frame): the proxies draw on the rendering thread. A world without a local player has
/// no views and draws nothing. Returns the number of views.
int32 RenderWorldViews(UWorld& World);
