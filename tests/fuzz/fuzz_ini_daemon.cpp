// Fuzz target: the daemon's reading of INI text.
#include "fuzz_ini_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_ini::Run(data, size, TIniVariant::Daemon);
    return 0;
}
