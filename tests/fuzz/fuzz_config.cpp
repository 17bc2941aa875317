// Fuzz target: the daemon's whole configuration read, its checks and the next starts, on any file.
// A configuration with wrong values must never crash the daemon; only the store's open error and a
// date that cannot be formed may leave the read.
#include "Clock.h"
#include "Console.h"
#include "CountrySettings.h"
#include "DateUtils.h"
#include "Errors.h"
#include "IniFiles.h"
#include "UConfig.h"
#include "UEnd.h"
#include "UGlobals.h"
#include "UMainLoop.h"
#include "UVelkoBase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string workDir;
TTestClock clock_(0.0);

void SetUpOnce()
{
    if (!workDir.empty())
        return;
    char tmpl[] = "/tmp/vkdfuzzXXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    workDir = tmpl;
    SetClock(&clock_);
    SetCountry(TCountrySettings {});
    Con().UseMemoryBackend();
    KillObj = std::make_unique<TOS2Kill>();
    WorkDir = workDir;
    CfgPathName = workDir + "/velkodar.cfg";
    unsetenv("COMSPEC");
}

void WriteConfig(const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(CfgPathName.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Everything the screens and the due test read of each event must be usable.
void UseEvents()
{
    for (int n = 1; n <= EventTable.Count(); ++n) {
        TEvent& e = EventTable.At(n);
        (void)e.NextStartText();
        e.CalcNextDateTime(Now() + 400.0);
        (void)e.ProofDateTime();
        (void)e.NextStartText();
    }
    SortEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    clock_.Set(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 30));
    WriteConfig(data, size);
    try {
        CfgRead();
        UseEvents();
    } catch (const EIniFileError&) {
    } catch (const EConvertError&) {
    }
    Con().ClrScr();
    return 0;
}
