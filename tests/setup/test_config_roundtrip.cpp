// A load followed by a save writes each fixture's expected bytes, and saving again changes nothing.
#include "config_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace config_support;

const std::string kFixtures = std::string(VKD_FIXTURES) + "/roundtrip/";

std::string Fixture(const std::string& name)
{
    return kFixtures + name;
}

// The expected text with the working directory put in for its placeholder.
std::string Expected(const std::string& name, const std::string& workDir)
{
    std::string text = ReadBytes(Fixture(name));
    const std::string mark = "@WORKDIR@";
    // The search resumes behind the inserted path. Starting again at the same place would loop
    // forever if the directory's own name held the mark.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + workDir.size()))
        text.replace(at, mark.size(), workDir);
    return text;
}

// Copies NAME.cfg to velkodar.cfg and NAME.<side> to <side> for the side files that exist.
void Prepare(const std::string& name, const TWorkDir& dir)
{
    // copy_file throws when the source is missing or the target exists, so a fixture without its
    // .cfg fails the test, and each call needs a fresh directory.
    fs::copy_file(Fixture(name + ".cfg"), dir.File("velkodar.cfg"));
    for (const std::string side : { "kill", "e1list.vkd", "e2list.vkd", "e3list.vkd", "e4list.vkd" }) {
        if (fs::exists(Fixture(name + "." + side)))
            fs::copy_file(Fixture(name + "." + side), dir.File(side));
    }
}

void ExpectSideFiles(const std::string& name, const TWorkDir& dir)
{
    for (const std::string side : { "kill", "e1list.vkd", "e2list.vkd", "e3list.vkd", "e4list.vkd" }) {
        // The fixtures decide what is compared: a side file with no .expected file is not checked,
        // neither for its bytes nor for being absent.
        const std::string expected = Fixture(name + "." + side + ".expected");
        if (fs::exists(expected)) {
            EXPECT_EQ(ReadBytes(dir.File(side)), ReadBytes(expected)) << side;
        }
    }
}

class CoreRoundTrip : public testing::TestWithParam<const char*> { };

TEST_P(CoreRoundTrip, LoadThenSaveWritesTheExpectedBytes)
{
    const std::string name = GetParam();
    TWorkDir dir;
    Prepare(name, dir);
    TSetup setup = SetupIn(dir);
    TMainControls controls;
    TMessages messages;

    LoadConfig(setup, controls, messages.Sink());
    SaveConfig(setup, controls, messages.Sink());
    const std::string expected = Expected(name + ".expected", dir.Path());
    EXPECT_EQ(ReadBytes(dir.File("velkodar.cfg")), expected);
    ExpectSideFiles(name, dir);

    // The same in-memory state is saved over its own output, so a save that appended or reordered
    // keys would show here.
    SaveConfig(setup, controls, messages.Sink());
    EXPECT_EQ(ReadBytes(dir.File("velkodar.cfg")), expected) << "second save";

    // What the setup wrote reads back to the same state.
    TSetup again = SetupIn(dir);
    // New controls and a new setup take this load, so a value that was written but not read back
    // cannot be supplied by the first load's state.
    TMainControls reloaded;
    LoadConfig(again, reloaded, messages.Sink());
    SaveConfig(again, reloaded, messages.Sink());
    EXPECT_EQ(ReadBytes(dir.File("velkodar.cfg")), expected) << "load and save of the written file";
    ExpectSideFiles(name, dir);
}

// Each name needs NAME.cfg and NAME.expected among the fixtures. It also becomes the suffix of the
// test's name, so it must be unique and hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Fixtures, CoreRoundTrip,
    testing::Values("comments", "unknown", "duplicates", "lowercase", "runatend", "empty", "range", "noevents", "three",
        "many", "over99"),
    [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

} // namespace
