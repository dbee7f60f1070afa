#pragma once

// The pawn a server gives each client: the world's PlayerPawnClass, possessed by the client's
// player controller, so the client owns it and what is attached to it.

class APawn;
class APlayerController;

/// Spawns the world's PlayerPawnClass at the world origin, makes it replicate and has Controller
/// possess it; null when the world names no pawn class or the spawn fails.
APawn* SpawnPlayerPawn(APlayerController& Controller);
/// Destroys the pawn Controller possesses, if any.
void DestroyPlayerPawn(APlayerController& Controller);
