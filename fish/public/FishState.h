#pragma once

// The three states of a flocking fish. The fish chooses one afresh every tick and owns it
// until it chooses the next; a state keeps nothing of its own beyond its target.

#include "core/CoreTypes.h"
#include "object/WeakObjectPtr.h"

class AActor;
class AFlockFish;

/// Which state a fish is in.
enum class EFishStateKind : uint8
{
    Seek,  // a leader seeks its target, a follower swims behind its leader
    Chase, // chases and catches prey
    Flee,  // swims away from an enemy
};

/// A state of a fish: computes the fish's rotation target, speed and offset for one update.
class FFishState
{
public:
    explicit FFishState(AFlockFish* InOwner) : Owner(InOwner) {}
    virtual ~FFishState() = default;
    FFishState(const FFishState&) = delete;
    FFishState& operator=(const FFishState&) = delete;

    /// Runs the state's steering over DeltaSeconds (s).
    virtual void Update(float DeltaSeconds) = 0;
    /// Which state this is.
    virtual EFishStateKind GetKind() const = 0;

    AFlockFish* Owner = nullptr; // the fish; owns the state
};

/// Seek: a leader (or a follower without one) heads for its target, a follower for its leader.
class FFishSeekState final : public FFishState
{
public:
    using FFishState::FFishState;
    void Update(float DeltaSeconds) override;
    EFishStateKind GetKind() const override { return EFishStateKind::Seek; }
};

/// Flee from Target.
class FFishFleeState final : public FFishState
{
public:
    FFishFleeState(AFlockFish* InOwner, AActor* InTarget) : FFishState(InOwner), Target(InTarget) {}
    void Update(float DeltaSeconds) override;
    EFishStateKind GetKind() const override { return EFishStateKind::Flee; }

    TWeakObjectPtr<AActor> Target; // the enemy
};

/// Catch and chase Target.
class FFishChaseState final : public FFishState
{
public:
    FFishChaseState(AFlockFish* InOwner, AActor* InTarget) : FFishState(InOwner), Target(InTarget) {}
    void Update(float DeltaSeconds) override;
    EFishStateKind GetKind() const override { return EFishStateKind::Chase; }

    TWeakObjectPtr<AActor> Target; // the prey
};
