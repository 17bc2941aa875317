// The owner of the daemon's own threads: the start threads and the mail threads. It counts
// each thread from its start to the end of its body, so that the end and the reports can wait
// for them with a time limit.
#pragma once

#include "WakeEvent.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

enum class TThreadKind { Start, Mail };

class TThreadRegistry {
public:
    TThreadRegistry();
    TThreadRegistry(const TThreadRegistry&) = delete;
    TThreadRegistry& operator=(const TThreadRegistry&) = delete;

    // Runs body in a thread of its own, counted as kind until body has returned; body must not
    // raise. Returns the thread's id. Raises std::system_error when no thread can be started
    // (then nothing is counted and body, with what it holds, is destroyed).
    template <class TBody> std::thread::id Start(TThreadKind kind, TBody body);

    // Threads of the kind whose body has not returned yet.
    int Running(TThreadKind kind) const;
    // Blocks until no thread of the kind runs.
    void WaitAll(TThreadKind kind);
    // As WaitAll, but gives up after the milliseconds; true when no thread of the kind runs.
    bool WaitFor(TThreadKind kind, int milliseconds);
    // A descriptor readable while no thread of the kind runs, for waits on the platform clock.
    int NoneRunningFd(TThreadKind kind) const;

private:
    void Begin(TThreadKind kind);
    void End(TThreadKind kind);
    struct TCount {
        int Running = 0;
        TWakeEvent NoneRunning;
    };
    TCount& CountOf(TThreadKind kind) { return kind == TThreadKind::Start ? starts_ : mails_; }
    const TCount& CountOf(TThreadKind kind) const { return kind == TThreadKind::Start ? starts_ : mails_; }

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    TCount starts_;
    TCount mails_;
};

template <class TBody> std::thread::id TThreadRegistry::Start(TThreadKind kind, TBody body)
{
    Begin(kind);
    try {
        std::thread thread([this, kind, body = std::move(body)]() mutable {
            {
                // What the body holds is gone before the thread counts as ended.
                TBody run = std::move(body);
                run();
            }
            End(kind);
        });
        const std::thread::id id = thread.get_id();
        thread.detach();
        return id;
    } catch (const std::system_error&) {
        End(kind);
        throw;
    }
}
