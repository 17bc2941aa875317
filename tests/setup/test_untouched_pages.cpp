// The event pages on top of the core: every event of a fixture shown and stored without an edit,
// then saved, keeps the daemon's view but for the changes an untouched save may make.
#include "DaemonView.h"
#include "event_support.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(VKD_FIXTURES) + "/../../untouched/fixtures/";

// The value of a view line "name=value", or nothing.
std::string* Value(std::vector<std::string>& view, const std::string& name)
{
    for (std::string& line : view)
        if (line.rfind(name + "=", 0) == 0)
            return &line;
    return nullptr;
}

// The pages' own changes: only the repeat the daemon uses is kept (the last counter above 0 of
// minutes, hours, days, months), and run-daily ticks every weekday, which moves the next start.
std::vector<std::string> WithPageChanges(std::vector<std::string> view)
{
    for (int n = 1; n <= 99; ++n) {
        const std::string p = "Event " + std::to_string(n) + ".";
        std::string* repeats = Value(view, p + "RunEveryX");
        if (!repeats)
            break;
        std::istringstream in(repeats->substr(repeats->find('=') + 1));
        long long counters[4] = {};
        in >> counters[0] >> counters[1] >> counters[2] >> counters[3];
        int kept = -1;
        for (int i = 0; i < 4; ++i)
            if (counters[i] > 0)
                kept = i;
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += (i ? " " : "") + std::to_string(i == kept ? counters[i] : 0);
        *repeats = p + "RunEveryX=" + text;
        const std::string* flags = Value(view, p + "Flags");
        std::string* days = Value(view, p + "RunOnDays");
        const bool daily = flags && (*flags)[flags->find('=') + 2] == '1';
        if (daily && days && *days != p + "RunOnDays=1111111") {
            *days = p + "RunOnDays=1111111";
            view.erase(std::find(view.begin(), view.end(), *Value(view, p + "NextStart")));
        }
    }
    return view;
}

class UntouchedPages : public InProcessEditor, public testing::WithParamInterface<const char*> { };

TEST_P(UntouchedPages, KeepTheDaemonsView)
{
    const std::string name = GetParam();
    const std::string before = ReadText(fs::path(kFixtures + name + ".cfg"));
    const std::string work = dir_.Path().string();
    Load(before);
    for (const std::string side : { "kill", "e1list.vkd" })
        if (fs::exists(kFixtures + name + "." + side))
            WriteText(side, ReadText(fs::path(kFixtures + name + "." + side)));
    const auto viewBefore = untouched::DaemonView(before, work);
    main_->LoadConfig();
    for (int k = 0; k < main_->CBEName->count(); ++k)
        Pick(k);
    Save();
    auto expected = WithPageChanges(untouched::WithAllowedChanges(viewBefore, before, work));
    auto view = WithPageChanges(untouched::DaemonView(ReadText("velkodar.cfg"), work));
    EXPECT_EQ(view, expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, UntouchedPages,
    testing::Values("indented_header", "comment_like_keys", "not_utf8", "day_zero", "refused_moments", "long_names",
        "bom", "nul_bytes", "long_lines", "duplicate_sections", "lf_only", "cr_only", "no_final_line_end",
        "latin1_names", "counters_out_of_range", "ctrl_z", "unnamed_late", "list_and_kill", "type_not_ascii"),
    [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

} // namespace
