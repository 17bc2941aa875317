// Fuzz target: the daemon's whole configuration read, its checks and the next starts, on any text.
// A configuration with wrong values must never crash the daemon; only a date that cannot be formed
// may leave the read.
#include "Clock.h"
#include "Console.h"
#include "CountrySettings.h"
#include "DateUtils.h"
#include "Errors.h"
#include "IniFiles.h"
#include "TempDir.h"
#include "UConfig.h"
#include "UDaemon.h"
#include "UEventTable.h"
#include "UVelkoBase.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

TTestClock clock_(0.0);

TPaths SetUpOnce()
{
    static const TTempDir dir("vkdfuzz");
    static TPaths paths;
    if (!paths.WorkDir.empty())
        return paths;
    paths.WorkDir = dir.Path().string();
    SetClock(&clock_);
    SetCountry(TCountrySettings {});
    Con().UseMemoryBackend();
    unsetenv("COMSPEC");
    return paths;
}

// Everything the screens, the sort and the due test read of each event must be usable.
void UseEvents(TConfig& config)
{
    TEventTable table;
    table.Replace(std::move(config.Events), config.Count);
    for (int n = 1; n <= table.Count(); ++n) {
        TEvent& e = table.At(n);
        (void)e.NextStartText();
        e.CalcNextDateTime(Now() + 400.0);
        (void)e.ProofDateTime();
        (void)e.NextStartText();
    }
    table.Sort(Now());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TPaths paths = SetUpOnce();
    clock_.Set(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 30));
    const auto ini =
        TAsciiIniFile::FromText(std::string(reinterpret_cast<const char*>(data), size), TIniVariant::Daemon);
    try {
        TConfig config = CfgRead(ini, paths);
        UseEvents(config);
    } catch (const EConvertError&) {
    }
    return 0;
}
