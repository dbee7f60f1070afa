/*
 * Runs render commands on one worker thread fed by a mutex-guarded queue. Enqueueing either pushes
 * a command or, when the queue declines it, executes it on the calling thread. Two counters,
 * commands enqueued and commands completed, drive all waiting: a flush or fence remembers the
 * first and waits for the second to reach it. An exception thrown by a queued command is stored
 * and rethrown by a later wait.
 */
#include "render/RenderingThread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace
{
// Per-thread, so a thread can test its own role without taking the queue's mutex.
thread_local bool bOnRenderingThread = false;

class FRenderQueue
{
public:
    ~FRenderQueue() { Stop(); }

    void Start()
    {
#if !SELVARINE_RENDER_INLINE
        std::lock_guard Lock(Mutex);
        if (Thread.joinable())
        {
            return;
        }
        GameThread = std::this_thread::get_id();
        bHasGameThread = true;
        // Cleared so that the thread can be started again after a stop.
        bStopping = false;
        bThreaded = true;
        // The mutex is still held here, so Run blocks at its own lock until Start returns.
        Thread = std::thread([this] { Run(); });
#endif
    }

    void Stop()
    {
        {
            std::lock_guard Lock(Mutex);
            if (!Thread.joinable())
            {
                return;
            }
            bStopping = true;
        }
        Wake.notify_all();
        // Joined without the mutex, which Run needs to finish the remaining commands.
        Thread.join();
        std::lock_guard Lock(Mutex);
        bThreaded = false;
    }

    bool IsThreaded()
    {
        std::lock_guard Lock(Mutex);
        return bThreaded;
    }

    bool IsGameThread()
    {
        std::lock_guard Lock(Mutex);
        // The id is kept after Stop, so the thread that last started rendering remains the game
        // thread.
        return !bHasGameThread || std::this_thread::get_id() == GameThread;
    }

    /// Queues the command and returns true, or returns false when it must run inline.
    bool Push(std::unique_ptr<FRenderCommand>& Command)
    {
        {
            std::lock_guard Lock(Mutex);
            // A false return leaves Command with the caller, which still has to execute it.
            if (!bThreaded || bOnRenderingThread)
            {
                return false;
            }
            Commands.push_back(std::move(Command));
            ++Enqueued;
        }
        Wake.notify_one();
        return true;
    }

    // A ticket is the count of commands enqueued so far. With three enqueued it is 3, and it has
    // passed once Completed reaches 3; this works because commands finish in queue order.
    uint64 Ticket()
    {
        std::lock_guard Lock(Mutex);
        return Enqueued;
    }

    bool IsPassed(uint64 Ticket)
    {
        std::lock_guard Lock(Mutex);
        return Completed >= Ticket;
    }

    void WaitFor(uint64 Ticket)
    {
        std::exception_ptr Error;
        {
            std::unique_lock Lock(Mutex);
            // The rendering thread must not wait here: the command it is running is not yet
            // counted as completed, so it could wait for itself forever.
            if (!bOnRenderingThread)
            {
                Done.wait(Lock, [&] { return Completed >= Ticket; });
            }
            // Swapping with an empty pointer clears the stored failure, so one wait reports it and
            // later waits do not repeat it.
            std::swap(Error, Failure);
        }
        if (Error)
        {
            std::rethrow_exception(Error);
        }
    }

private:
    void Run()
    {
        bOnRenderingThread = true;
        FRHICommandListImmediate RHICmdList;
        std::unique_lock Lock(Mutex);
        for (;;)
        {
            Wake.wait(Lock, [&] { return bStopping || !Commands.empty(); });
            // Waking to an empty queue means a stop was requested; commands still queued at that
            // point run first.
            if (Commands.empty())
            {
                return;
            }
            std::unique_ptr<FRenderCommand> Command = std::move(Commands.front());
            Commands.pop_front();
            // Released while the command runs, so other threads can enqueue and the command itself
            // can use the queue.
            Lock.unlock();
            std::exception_ptr Error;
            try
            {
                Command->Execute(RHICmdList);
            }
            catch (...)
            {
                Error = std::current_exception();
            }
            // Whatever the command owned goes with it, still on this thread.
            Command.reset();
            Lock.lock();
            if (Error && !Failure)
            {
                Failure = Error;
            }
            // Failed commands count too, otherwise their waiters would block forever.
            ++Completed;
            Done.notify_all();
        }
    }

    std::mutex Mutex;
    std::condition_variable Wake; // commands arrived or the thread should stop
    std::condition_variable Done; // a command finished
    std::deque<std::unique_ptr<FRenderCommand>> Commands;
    std::thread Thread;
    std::thread::id GameThread;
    std::exception_ptr Failure; // first failure of a command since the last wait
    uint64 Enqueued = 0;
    uint64 Completed = 0;
    bool bThreaded = false;
    bool bStopping = false;
    bool bHasGameThread = false;
};

FRenderQueue& Queue()
{
    static FRenderQueue Instance;
    return Instance;
}
} // namespace

void StartRenderingThread()
{
    Queue().Start();
}

void StopRenderingThread()
{
    Queue().Stop();
}

bool IsThreadedRendering()
{
    return Queue().IsThreaded();
}

bool IsInRenderingThread()
{
    return bOnRenderingThread || !Queue().IsThreaded();
}

bool IsInGameThread()
{
    return Queue().IsGameThread();
}

void FlushRenderingCommands(bool /*bFlushDeferredDeletes*/)
{
    // The ticket is taken before waiting, so commands enqueued later do not prolong the flush.
    Queue().WaitFor(Queue().Ticket());
}

void EnqueueRenderCommand(std::unique_ptr<FRenderCommand> Command)
{
    check(Command != nullptr);
    if (!Queue().Push(Command))
    {
        // An exception from an inline command reaches the caller directly instead of being stored
        // for a wait.
        FRHICommandListImmediate RHICmdList;
        Command->Execute(RHICmdList);
    }
}

void FRenderCommandFence::BeginFence()
{
    Ticket = Queue().Ticket();
}

bool FRenderCommandFence::IsFenceComplete() const
{
    return Queue().IsPassed(Ticket);
}

void FRenderCommandFence::Wait() const
{
    Queue().WaitFor(Ticket);
}
