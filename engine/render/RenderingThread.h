#pragma once

// The rendering thread and its command queue. Render commands run there one at a time,
// in the order they were enqueued. A command enqueued on the rendering thread itself, or
// while no rendering thread runs (before it starts, after it stops, or in a build with
// SELVARINE_RENDER_INLINE), runs inline at once.
//
//     ENQUEUE_RENDER_COMMAND(CopyBuffers)([Source, Target](FRHICommandListImmediate& RHICmdList) { ... });
//     FlushRenderingCommands();

#include "core/CoreTypes.h"

#include <memory>
#include <type_traits>
#include <utility>

/// What a render command receives: the immediate command list of the rendering thread.
/// This engine keeps no GPU, so it only marks that the code runs on the render side.
class FRHICommandListImmediate
{
};

/// Starts the rendering thread (the engine does this at start-up); the calling thread
/// becomes the game thread. Does nothing when it runs already or rendering is inline.
void StartRenderingThread();
/// Runs every queued command, then ends the thread (the engine does this at exit).
void StopRenderingThread();
/// True while commands go to a rendering thread of their own.
bool IsThreadedRendering();
/// True on the rendering thread, and on any thread while rendering is not threaded.
bool IsInRenderingThread();
/// True on the thread that started the rendering thread, and on any thread before that.
bool IsInGameThread();

/// Blocks until every command enqueued before the call has run. A check that failed
/// inside a command is reported again here, on the calling thread. The argument is
/// accepted for callers of the engine's signature; there are no deferred deletions.
void FlushRenderingCommands(bool bFlushDeferredDeletes = false);

/// One queued command.
class FRenderCommand
{
public:
    explicit FRenderCommand(const char* InName) : Name(InName) {}
    virtual ~FRenderCommand() = default;
    virtual void Execute(FRHICommandListImmediate& RHICmdList) = 0;
    const char* GetName() const { return Name; } // the name given to ENQUEUE_RENDER_COMMAND

private:
    const char* Name;
};

/// Queues a command, or runs it inline (see above).
void EnqueueRenderCommand(std::unique_ptr<FRenderCommand> Command);

/// A command made from a lambda taking the command list, or nothing.
template <typename TLambda>
class TRenderCommand final : public FRenderCommand
{
public:
    TRenderCommand(const char* InName, TLambda&& InLambda) : FRenderCommand(InName), Lambda(std::move(InLambda)) {}
    void Execute(FRHICommandListImmediate& RHICmdList) override
    {
        if constexpr (std::is_invocable_v<TLambda&, FRHICommandListImmediate&>)
        {
            Lambda(RHICmdList);
        }
        else
        {
            (void)RHICmdList;
            Lambda();
        }
    }

private:
    TLambda Lambda;
};

/// Takes the lambda of ENQUEUE_RENDER_COMMAND(Name)(Lambda).
struct FRenderCommandEnqueuer
{
    const char* Name;
    template <typename TLambda>
    void operator()(TLambda&& Lambda) const
    {
        using TDecayed = std::decay_t<TLambda>;
        EnqueueRenderCommand(std::make_unique<TRenderCommand<TDecayed>>(Name, TDecayed(std::forward<TLambda>(Lambda))));
    }
};

#define ENQUEUE_RENDER_COMMAND(Type)                                                                                                                 \
    FRenderCommandEnqueuer                                                                                                                           \
    {                                                                                                                                                \
#Type                                                                                                                                        \
    }

/// Marks a point in the command queue; the game thread can wait until the rendering
/// thread has passed it, e.g. to keep at most one frame in flight.
class FRenderCommandFence
{
public:
    /// Places the fence behind every command enqueued so far.
    void BeginFence();
    /// True once the rendering thread has passed the fence (or no fence was begun).
    bool IsFenceComplete() const;
    /// Blocks until IsFenceComplete; reports a failed check of a command as the flush does.
    void Wait() const;

private:
    uint64 Ticket = 0; // queue position the fence waits for
};
