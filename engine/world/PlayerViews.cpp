/*
 * Turns the local players' cameras into scene views and hands them to the scene. Pending render
 * changes are sent before the views are gathered and drawn.
 */
#include "world/PlayerViews.h"

#include "world/PlayerController.h"
#include "world/Scene.h"
#include "world/World.h"

TArray<FSceneView> GetLocalPlayerViews(const UWorld& World)
{
    TArray<FSceneView> Views;
    int32 PlayerIndex = 0;
    for (const APlayerController* Controller : World.GetPlayerControllers())
    {
        if (!IsValid(Controller) || !Controller->IsLocalController())
        {
            continue;
        }
        FSceneView View;
        Controller->GetPlayerViewPoint(View.ViewLocation, View.ViewRotation);
        // Counts local players only: for a remote controller followed by two local ones, the views
        // get indices 0 and 1.
        View.PlayerIndex = PlayerIndex++;
        Views.Add(View);
    }
    return Views;
}

int32 RenderWorldViews(UWorld& World)
{
    FScene* Scene = World.GetScene();
    if (!Scene)
    {
        return 0;
    }
    // Runs before the check for views, so queued proxy changes are sent even when nothing is
    // drawn.
    Scene->SendAllEndOfFrameUpdates();
    const TArray<FSceneView> Views = GetLocalPlayerViews(World);
    if (Views.IsEmpty())
    {
        return 0;
    }
    FEngineShowFlags ShowFlags;
    ShowFlags.Game = World.WorldType == EWorldType::Game || World.WorldType == EWorldType::PIE || World.WorldType == EWorldType::GamePreview;
    Scene->RenderViews(Views, ShowFlags);
    return Views.Num();
}
