// Local time and real (UTC) time under the zone's rules, including the times that a change of
// summer time skips or repeats. Real moments are whole milliseconds since 30 December 1899
// 00:00 UTC; local moments are the same count on the local clock. The zone is the one TZ named
// at the first conversion, or at the last ReadZoneAgain.
#pragma once

#include "DateUtils.h"

#include <cstdint>

// Local time of a real moment.
std::int64_t LocalMsOfReal(std::int64_t realMs);
inline TDateTime LocalOfReal(std::int64_t realMs)
{
    return MsToDateTime(LocalMsOfReal(realMs));
}

// The first real moment at which the local clock shows localMs. A local time that a change
// skips has none: it stands for the end of the gap, the moment of the change.
std::int64_t RealMsOfLocal(std::int64_t localMs);
// The last real moment at which the local clock shows localMs: the second occurrence of a
// time that a change repeats, else as RealMsOfLocal.
std::int64_t LastRealMsOfLocal(std::int64_t localMs);
// Takes the zone that TZ names now (as tzset(3) does): for a program that changed TZ.
void ReadZoneAgain();
