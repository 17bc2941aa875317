// An untouched save by the editor leaves the daemon's view of every fixture as it was, but for
// the changes the editor is allowed to make.
#include "DaemonView.h"

#include "TempDir.h"
#include "TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(VKD_FIXTURES) + "/";
// Side files a fixture may bring, by their names in the working directory.
const char* const kSideFiles[] = { "kill", "e1list.vkd", "e2list.vkd" };

// The lines of one view that the other lacks, each marked with the view it stands in.
std::vector<std::string> Differences(const std::vector<std::string>& after, const std::vector<std::string>& before)
{
    std::vector<std::string> lines;
    for (const std::string& line : before)
        if (std::find(after.begin(), after.end(), line) == after.end())
            lines.push_back("before: " + line);
    for (const std::string& line : after)
        if (std::find(before.begin(), before.end(), line) == before.end())
            lines.push_back("after:  " + line);
    return lines;
}

class UntouchedSave : public testing::TestWithParam<const char*> { };

TEST_P(UntouchedSave, KeepsTheDaemonsView)
{
    const std::string name = GetParam();
    TWorkDir dir("vkd-untouched-");
    fs::copy_file(kFixtures + name + ".cfg", dir.File("velkodar.cfg"));
    for (const std::string side : kSideFiles)
        if (fs::exists(kFixtures + name + "." + side))
            fs::copy_file(kFixtures + name + "." + side, dir.File(side));
    const std::string before = ReadText(dir.File("velkodar.cfg"));
    const auto expected = untouched::WithAllowedChanges(untouched::DaemonView(before, dir.Path()), before, dir.Path());

    untouched::SaveUntouched(dir.Path());
    const std::string after = ReadText(dir.File("velkodar.cfg"));
    EXPECT_NE(after, before) << "the save wrote the file";
    const auto view = untouched::DaemonView(after, dir.Path());
    EXPECT_EQ(view, expected);
    EXPECT_EQ(Differences(view, expected), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UntouchedSave,
    testing::Values("indented_header", "comment_like_keys", "not_utf8", "day_zero", "refused_moments", "long_names",
        "bom", "nul_bytes", "long_lines", "duplicate_sections", "lf_only", "cr_only", "no_final_line_end",
        "latin1_names", "counters_out_of_range", "ctrl_z", "unnamed_late", "list_and_kill", "type_not_ascii"),
    [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

// The view shows what the daemon runs: an indented header is an entry of the event before it.
TEST(DaemonView, ShowsWhatTheDaemonRuns)
{
    TWorkDir dir("vkd-untouched-");
    const auto view = untouched::DaemonView(ReadText(kFixtures + "indented_header.cfg"), dir.Path());
    const auto has = [&](const std::string& line) { return std::find(view.begin(), view.end(), line) != view.end(); };
    EXPECT_TRUE(has("Event 1.Program=/bin/echo"));
    EXPECT_TRUE(has("Event 1.Parameters=-rf /srv/data"));
    EXPECT_TRUE(has("Event 1.Words=2 [-rf] [/srv/data]"));
    EXPECT_TRUE(has("Event 2.Program="));
    EXPECT_TRUE(has("Event 2.Name=default"));
}

} // namespace
