// Waits of the clocks: the system's blocks in poll(2), the tests' moves simulated time.
#include "Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>

namespace {

// poll reports these conditions even though only POLLIN is asked for.
constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

// The index of the first source whose Ready test says so; -1 when none.
int FirstReady(const std::vector<TWaitSource>& sources)
{
    // List order is priority. A Ready test may use up its event, as those of WallMoved do, so the
    // search stops at the first ready source and later ones keep theirs for the next wait.
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].Ready && sources[i].Ready())
            return static_cast<int>(i);
    return -1;
}

// Two parallel lists: Source[k] is the index in the caller's list of the descriptor in Fds[k].
// Sources with descriptors -1 and 7 give Fds {7} and Source {1}.
struct TPolled {
    std::vector<pollfd> Fds;
    std::vector<std::size_t> Source;
};

TPolled PollSet(const std::vector<TWaitSource>& sources, const std::vector<bool>& dropped)
{
    TPolled set;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].Fd >= 0 && !dropped[i]) {
            set.Fds.push_back({ sources[i].Fd, POLLIN, 0 });
            set.Source.push_back(i);
        }
    return set;
}

// After a poll: the index of a ready source, or -1. A descriptor that hung up without making
// its source ready is left out for the rest of the wait, so it cannot keep waking it.
int ReadyAfterPoll(const std::vector<TWaitSource>& sources, const TPolled& set, std::vector<bool>& dropped)
{
    for (std::size_t k = 0; k < set.Fds.size(); ++k) {
        if (set.Fds[k].revents == 0)
            continue;
        const std::size_t i = set.Source[k];
        // Without a Ready test any reported condition makes the source ready, a hang-up included.
        if (!sources[i].Ready || sources[i].Ready())
            return static_cast<int>(i);
        if ((set.Fds[k].revents & kGone) != 0)
            dropped[i] = true;
    }
    return -1;
}

} // namespace

int TSystemClock::Wait(int milliseconds, const std::vector<TWaitSource>& sources)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    std::vector<bool> dropped(sources.size(), false);
    for (;;) {
        if (const int ready = FirstReady(sources); ready >= 0)
            return ready;
        const auto left = deadline - steady_clock::now();
        if (left <= steady_clock::duration::zero())
            return -1;
        // Rounded up, so the wait never ends before its time.
        const auto timeout = duration_cast<std::chrono::milliseconds>(left + microseconds(999)).count();
        TPolled set = PollSet(sources, dropped);
        // With 1.2 ms left the timeout is 2. A timeout or an interrupting signal just starts
        // another round, which measures the remaining time afresh.
        const int n = poll(set.Fds.data(), set.Fds.size(), static_cast<int>(timeout));
        // Any other poll error ends the wait as if the time had run out.
        if (n < 0 && errno != EINTR)
            return -1;
        if (n > 0)
            if (const int ready = ReadyAfterPoll(sources, set, dropped); ready >= 0)
                return ready;
    }
}

int TTestClock::Wait(int milliseconds, const std::vector<TWaitSource>& sources)
{
    std::int64_t left = std::max(0, milliseconds);
    std::vector<bool> dropped(sources.size(), false);
    for (;;) {
        if (const int ready = FirstReady(sources); ready >= 0)
            return ready;
        TPolled set = PollSet(sources, dropped);
        if (!set.Fds.empty() && poll(set.Fds.data(), set.Fds.size(), 0) > 0)
            if (const int ready = ReadyAfterPoll(sources, set, dropped); ready >= 0)
                return ready;
        // Tested after the sources, so even a wait of 0 looks at each of them once.
        if (left <= 0)
            return -1;
        std::int64_t step = left;
        {
            std::lock_guard<std::mutex> lock(actionsMutex_);
            // With 500 ms left and an action due in 200, the step is 200; the action runs, the
            // sources are looked at again and 300 remain. An overdue action gives a step of 0, so
            // time never steps back here.
            for (const auto& action : actions_)
                step = std::min(step, std::max<std::int64_t>(0, action.first - ms_.load()));
        }
        ms_.fetch_add(step);
        monotonicMs_.fetch_add(step);
        left -= step;
        RunDueActions();
        CallHook();
    }
}

void TTestClock::At(TDateTime moment, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(actionsMutex_);
    actions_.emplace_back(DateTimeToMs(moment), std::move(action));
}

void TTestClock::RunDueActions()
{
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(actionsMutex_);
            // Takes the first due action in the order they were added, not the earliest moment.
            // The search starts over each time, because an action may change the list.
            const auto due =
                std::find_if(actions_.begin(), actions_.end(), [this](const auto& a) { return a.first <= ms_.load(); });
            if (due == actions_.end())
                return;
            // Removed before it runs, so an action that itself pauses and comes back here is not
            // run twice. The lock is released by then, which lets the action call At.
            action = std::move(due->second);
            actions_.erase(due);
        }
        action();
    }
}

void TTestClock::CallHook()
{
    std::function<void(TTestClock&)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex_);
        // The hook is copied under the lock and called outside it, so it can install another
        // through OnSleep without deadlock.
        hook = hook_;
    }
    if (hook)
        hook(*this);
}
