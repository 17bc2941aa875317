// Helpers of the setup core tests: a temporary working directory, whole-file bytes, pinned
// country settings and a recorder for the error box.
#pragma once

#include "CountrySettings.h"
#include "Files.h"
#include "TempDir.h"
#include "TextFiles.h"
#include "uconfig.h"
#include "udef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace config_support {

namespace fs = std::filesystem;

// Day-month-year with ".", 24-hour clock with leading zeros: one fixed set for every test.
inline TCountrySettings PinnedCountry()
{
    TCountrySettings cs;
    cs.DateSeparator = '.';
    cs.TimeSeparator = ':';
    cs.DateOrder = 1;
    cs.LeadingZero = true;
    cs.Clock24 = true;
    return cs;
}

inline std::string ReadBytes(const std::string& path)
{
    EXPECT_TRUE(std::ifstream(path, std::ios::binary).good()) << "cannot read " << path;
    return ReadText(path);
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The setup's state on a working directory, with the colour list and pinned country settings.
inline TSetup SetupIn(const TWorkDir& dir, const std::string& cfgName = "velkodar.cfg")
{
    SetCountry(PinnedCountry());
    TSetup setup;
    setup.WorkDir = dir.Path();
    setup.CfgFileName = cfgName;
    InitColorList(setup);
    return setup;
}

// Collects the texts of the error boxes.
struct TMessages {
    std::vector<std::string> Texts;
    TShowMessage Sink()
    {
        return [this](const std::string& text) { Texts.push_back(text); };
    }
};

// Bytes and time stamp of a file, to show that it was not touched.
struct TFileState {
    std::string Bytes;
    std::int64_t MTimeNs = 0;
    bool operator==(const TFileState&) const = default;
};

inline TFileState StateOf(const std::string& path)
{
    const TFileInfo info = StatFile(path);
    std::string bytes;
    ReadWholeFile(path, bytes);
    return { bytes, info.MTimeNs };
}

} // namespace config_support
