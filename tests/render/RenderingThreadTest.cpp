// The render command queue: order, flushing, fences, nested commands and failures.

#include "render/RenderingThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(RenderingThread, CommandsRunInOrderOnTheRenderingThreadAndTheFlushWaitsForThem)
{
    std::vector<int32> Order;
    // Atomic because the test thread reads it while the command may still be running. Order and
    // bAllOnRenderingThread can be plain, as they are read after the flush.
    std::atomic<bool> bSleeperDone = false;
    bool bAllOnRenderingThread = true;
    ENQUEUE_RENDER_COMMAND(Sleeper)
    ([&](FRHICommandListImmediate&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bAllOnRenderingThread &= IsInRenderingThread();
        Order.push_back(1);
        bSleeperDone = true;
    });
    for (int32 Index = 2; Index <= 4; ++Index)
    {
        // Index is captured by value, since the loop has moved on by the time the command runs.
        ENQUEUE_RENDER_COMMAND(Follower)
        ([&, Index] {
            bAllOnRenderingThread &= IsInRenderingThread();
            Order.push_back(Index);
        });
    }
    // Without a rendering thread a command runs as it is enqueued, so the sleeper would already be
    // done here.
    if (IsThreadedRendering())
    {
        // Enqueueing does not wait for the sleeping command.
        EXPECT_FALSE(bSleeperDone.load());
        EXPECT_FALSE(IsInRenderingThread());
        EXPECT_TRUE(IsInGameThread());
    }
    FlushRenderingCommands();
    EXPECT_TRUE(bSleeperDone.load());
    EXPECT_EQ(Order, (std::vector<int32>{1, 2, 3, 4}));
    EXPECT_TRUE(bAllOnRenderingThread);
}

TEST(RenderingThread, ACommandEnqueuedOnTheRenderingThreadRunsInline)
{
    std::vector<int32> Order;
    ENQUEUE_RENDER_COMMAND(Outer)
    ([&] {
        // Were Inner queued instead of run in place, 2 would come after 3.
        Order.push_back(1);
        ENQUEUE_RENDER_COMMAND(Inner)([&] { Order.push_back(2); });
        Order.push_back(3);
        // A flush on the rendering thread returns at once instead of waiting for itself.
        FlushRenderingCommands();
    });
    ENQUEUE_RENDER_COMMAND(After)([&] { Order.push_back(4); });
    FlushRenderingCommands();
    EXPECT_EQ(Order, (std::vector<int32>{1, 2, 3, 4}));
}

TEST(RenderingThread, AFenceIsCompleteOnceTheCommandsBeforeItRan)
{
    FRenderCommandFence Fence;
    // A fence that was never begun counts as complete, so waiting on it needs no special case.
    EXPECT_TRUE(Fence.IsFenceComplete());
    std::atomic<bool> bRelease = false;
    std::atomic<bool> bRan = false;
    ENQUEUE_RENDER_COMMAND(Blocked)
    ([&] {
        while (!bRelease)
        {
            std::this_thread::yield();
        }
        bRan = true;
    });
    Fence.BeginFence();
    if (IsThreadedRendering())
    {
        // The command ahead of the fence is still spinning on bRelease, so the fence cannot have
        // been reached.
        EXPECT_FALSE(Fence.IsFenceComplete());
    }
    bRelease = true;
    Fence.Wait();
    EXPECT_TRUE(bRan.load());
    EXPECT_TRUE(Fence.IsFenceComplete());
}

TEST(RenderingThread, AFailedCheckInACommandIsReportedByTheNextFlush)
{
    bool bLaterCommandRan = false;
    // Enqueueing and flushing share one lambda because the failure surfaces at the flush with a
    // rendering thread, but at the enqueue itself when commands run inline.
    const auto EnqueueFailing = [&] {
        ENQUEUE_RENDER_COMMAND(Failing)([] { checkf(false, "render command failed"); });
        ENQUEUE_RENDER_COMMAND(Later)([&] { bLaterCommandRan = true; });
        FlushRenderingCommands();
    };
    EXPECT_THROW(EnqueueFailing(), std::logic_error);
    // This second flush must not throw, or the test fails. It also makes sure the later command
    // has run before its flag is read.
    FlushRenderingCommands();
    // Inline, the throw leaves the lambda before Later is enqueued, so the flag would stay false.
    if (IsThreadedRendering())
    {
        // The queue goes on with the commands behind the failed one, and reports it once.
        EXPECT_TRUE(bLaterCommandRan);
        EXPECT_NO_THROW(FlushRenderingCommands());
    }
}
