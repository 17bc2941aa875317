#include "UEventTable.h"

#include "AsciiCase.h"

#include <algorithm>
#include <cmath>

namespace velkodar {

void TEventTable::Replace(TEventSlots&& fresh, int count)
{
    TEventSlots previous = std::move(fresh);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_.swap(previous);
        count_ = std::clamp(count, 0, MaxEvents);
    }
}

TEvent* TEventTable::Append(std::unique_ptr<TEvent> event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ >= MaxEvents)
        return nullptr;
    ++count_;
    slots_[static_cast<std::size_t>(count_)] = std::move(event);
    return &At(count_);
}

int TEventTable::Find(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return FindLocked(name);
}

int TEventTable::FindLocked(const std::string& name) const
{
    for (int n = 1; n <= count_; ++n) {
        const TEvent* event = Get(n);
        if (event && SameTextAscii(event->Name, name))
            return n;
    }
    return 0;
}

void TEventTable::Swap(int a, int b)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(slots_[static_cast<std::size_t>(a)], slots_[static_cast<std::size_t>(b)]);
}

void TEventTable::Rotate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    RotateLocked();
}

void TEventTable::RotateLocked()
{
    if (count_ >= 2)
        std::rotate(slots_.begin() + 1, slots_.begin() + 2, slots_.begin() + count_ + 1);
}

namespace {

// A time of day after the date; a negative value (no next start) has none.
bool HasTimeOfDay(TDateTime value)
{
    return value - std::trunc(value) > 0.0;
}

// A selection sort from the back: the latest next start goes last, equal ones keep the later.
void SortByNextStart(TEventSlots& slots, int count)
{
    for (int p = count; p >= 2; --p) {
        int latest = 1;
        for (int i = 2; i <= p; ++i)
            if (slots[static_cast<std::size_t>(i)]->EDateTime >= slots[static_cast<std::size_t>(latest)]->EDateTime)
                latest = i;
        if (latest != p)
            std::swap(slots[static_cast<std::size_t>(latest)], slots[static_cast<std::size_t>(p)]);
    }
}

} // namespace

void TEventTable::Sort(TDateTime now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ < 2)
        return;
    const auto first = slots_.begin() + 1;
    const auto last = slots_.begin() + count_ + 1;
    if (std::none_of(first, last, [](const auto& e) { return HasTimeOfDay(e->EDateTime); }))
        return;
    SortByNextStart(slots_, count_);
    for (int turns = 0; turns < count_ && At(1).RunSemOnly; ++turns)
        RotateLocked();
    for (int turns = 0; turns < count_ && now > At(1).EDateTime; ++turns)
        RotateLocked();
}

} // namespace velkodar
