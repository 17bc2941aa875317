// The daemon's event table: the events of the configuration, in start order.
#pragma once

#include "UVelkoBase.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace velkodar {

using TEventSlots = std::array<std::unique_ptr<TEvent>, MaxEvents + 1>;

// The events at positions 1 to Count(); position 0 is never used. The main thread changes the
// table and reads it without the lock; start threads reach an event only by name, in WithEvent.
// Every change and every lookup by name holds the table's lock.
class TEventTable {
public:
    // Puts fresh in place, its positions 1 to count in use (count clamped to 0..MaxEvents); the
    // previous events are released after the exchange, outside the lock.
    void Replace(TEventSlots&& fresh, int count);
    // Puts the event after the last one and returns it; a full table keeps its events, drops
    // this one and returns nullptr.
    TEvent* Append(std::unique_ptr<TEvent> event);
    int Count() const { return count_; }
    // The event at position 1 to Count().
    TEvent& At(int pos) { return *slots_[static_cast<std::size_t>(pos)]; }
    const TEvent& At(int pos) const { return *slots_[static_cast<std::size_t>(pos)]; }
    // The event at any position 0 to MaxEvents, nullptr where there is none.
    const TEvent* Get(int pos) const { return slots_[static_cast<std::size_t>(pos)].get(); }
    // Position 1 to Count() of the first event whose name equals name (ASCII letters compared
    // without case), 0 when none.
    int Find(const std::string& name) const;
    // Calls body with the event of that name (as Find) under the lock; false when there is none.
    template <class TBody> bool WithEvent(const std::string& name, TBody body);
    // Exchanges the events at two positions.
    void Swap(int a, int b);
    // Moves position 1 to position Count() and every other event one position forward.
    void Rotate();
    // Orders the events by next start, then turns semaphore-only events and those whose next
    // start is before now to the back (at most one full turn each). A table whose next starts
    // all lie at midnight keeps its order.
    void Sort(TDateTime now);

private:
    int FindLocked(const std::string& name) const;
    void RotateLocked();

    mutable std::mutex mutex_;
    TEventSlots slots_;
    int count_ = 0;
};

template <class TBody> bool TEventTable::WithEvent(const std::string& name, TBody body)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int pos = FindLocked(name);
    if (pos == 0)
        return false;
    body(At(pos));
    return true;
}

} // namespace velkodar
