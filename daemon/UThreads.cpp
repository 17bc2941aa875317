#include "UThreads.h"

#include <chrono>

TThreadRegistry::TThreadRegistry()
{
    starts_.NoneRunning.Set();
    mails_.NoneRunning.Set();
}

void TThreadRegistry::Begin(TThreadKind kind)
{
    std::lock_guard<std::mutex> lock(mutex_);
    TCount& count = CountOf(kind);
    if (count.Running++ == 0)
        count.NoneRunning.Clear();
}

// Notified under the lock: a waiter can only return once this thread has let go of the
// registry, so the registry is never touched by a thread that a waiter has already seen end.
void TThreadRegistry::End(TThreadKind kind)
{
    std::lock_guard<std::mutex> lock(mutex_);
    TCount& count = CountOf(kind);
    if (--count.Running == 0)
        count.NoneRunning.Set();
    ended_.notify_all();
}

int TThreadRegistry::Running(TThreadKind kind) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return CountOf(kind).Running;
}

int TThreadRegistry::NoneRunningFd(TThreadKind kind) const
{
    return CountOf(kind).NoneRunning.Fd();
}

void TThreadRegistry::WaitAll(TThreadKind kind)
{
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [this, kind] { return CountOf(kind).Running == 0; });
}

bool TThreadRegistry::WaitFor(TThreadKind kind, int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return ended_.wait_for(
        lock, std::chrono::milliseconds(milliseconds), [this, kind] { return CountOf(kind).Running == 0; });
}
