// Shared helpers of the event tests: moments, readable moment texts and a fixture that keeps
// the country settings, the debug level and the clock as they were.
#pragma once

#include "DaemonFixture.h"

#include "Clock.h"
#include "CountrySettings.h"
#include "DateUtils.h"
#include "UDaemon.h"
#include "UVelkoBase.h"

#include <cstdint>
#include <cstdio>
#include <string>

inline TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s);
}

inline std::int64_t Ms(TDateTime value)
{
    return DateTimeToMs(value);
}

// "2024-01-24 10:00:00.000" for failure messages.
inline std::string Iso(TDateTime value)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    return buf;
}

inline TCountrySettings Settings24(char dateSep = '/', int order = 0, bool lzero = false)
{
    TCountrySettings cs;
    cs.Clock24 = true;
    cs.DateSeparator = dateSep;
    cs.DateOrder = order;
    cs.LeadingZero = lzero;
    return cs;
}

class EventFixture : public DaemonFixture {
protected:
    void SetUp() override
    {
        savedCountry_ = Country();
        DaemonFixture::SetUp();
    }
    void TearDown() override
    {
        DebugTrace().DebugLevel = 0;
        DaemonFixture::TearDown();
        SetCountry(savedCountry_);
    }
    void SetNow(TDateTime moment) { clock_.Set(moment); }

    // An event that only repeats: no daily rule, every weekday, no list.
    static std::unique_ptr<TEvent> Plain(TDateTime start)
    {
        auto e = std::make_unique<TEvent>();
        e->RunDaily = false;
        e->EDate = DateOf(start);
        e->ETime = TimeOf(start);
        e->EDateTime = start;
        return e;
    }

private:
    TCountrySettings savedCountry_;
};
