// The kill list: what it accepts, its order, and the saved kill file under two locales.
#include "config_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace config_support;

TEST(CoreKillList, AcceptsExactlyNamesTheDaemonActsOn)
{
    struct Case {
        const char* Name;
        bool Accepted;
    };
    for (const Case& c :
        { Case { "a.exe", true }, Case { "X.EXE", true }, Case { "prog.Exe.old", true }, Case { "x.com", false },
            Case { "X.COM", false }, Case { "", false }, Case { "exe", false }, Case { "a-exe", false },
            Case { "a.exe\nb.exe", false }, Case { "a.exe\r", false }, Case { "a.exe\x1a", false } })
        EXPECT_EQ(KillNameAccepted(c.Name), c.Accepted) << c.Name;
}

TEST(CoreKillList, AddKeepsByteOrderAndEachTextOnce)
{
    std::vector<std::string> list;
    for (const char* name : { "b.exe", "a.exe", "X.EXE", "\xc3\xa4.exe", "_z.exe", "a.exe" })
        AddKillName(list, name);
    EXPECT_EQ(list, std::vector<std::string>({ "X.EXE", "_z.exe", "a.exe", "b.exe", "\xc3\xa4.exe" }));
    EXPECT_FALSE(AddKillName(list, "a.exe")) << "a duplicate changes nothing";
    EXPECT_TRUE(AddKillName(list, "A.exe")) << "letter case counts";
    EXPECT_EQ(list.size(), 6u);
}

// Builds de_DE.UTF-8 with localedef into a directory of its own when the system has none; the
// saves run in child processes that point LOCPATH at it.
class GermanLocale {
public:
    GermanLocale()
    {
        const std::string cmd = "localedef -i de_DE -f UTF-8 " + dir_.File("de_DE.UTF-8") + " >/dev/null 2>&1";
        built_ = std::system(cmd.c_str()) == 0;
    }
    std::string LocPath() const { return built_ ? dir_.Path() : ""; }

private:
    TWorkDir dir_;
    bool built_ = false;
};

// Saves a kill list in a child process running in the locale; the kill file's bytes, or none
// when the locale is missing. The child leaves with _exit, so the C library's locale
// allocations are no leak of this test.
std::optional<std::string> SavedKillFile(const char* locale, const std::string& locPath)
{
    TWorkDir dir;
    const pid_t pid = fork();
    if (pid == 0) {
        if (!locPath.empty())
            setenv("LOCPATH", locPath.c_str(), 1);
        setenv("LANG", locale, 1);
        if (!std::setlocale(LC_ALL, ""))
            _exit(2);
        try {
            std::locale::global(std::locale(""));
            TSetup setup = SetupIn(dir);
            TMainControls controls;
            for (const char* name :
                { "zeta.exe", "\xc3\x84rger.exe", "alpha.EXE", "Beta.exe", "alpha.EXE", "\xc3\xa4ra.exe" })
                AddKillName(controls.LBKill, name);
            SaveConfig(setup, controls, [](const std::string&) { _exit(4); });
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return std::nullopt;
    EXPECT_EQ(WEXITSTATUS(status), 0) << locale;
    return ReadBytes(dir.File("kill"));
}

TEST(CoreKillList, SavedFileIsInByteOrderWhateverTheLocale)
{
    const std::string expected = "Beta.exe\r\nalpha.EXE\r\nzeta.exe\r\n\xc3\x84rger.exe\r\n\xc3\xa4ra.exe\r\n";
    EXPECT_EQ(SavedKillFile("C.UTF-8", ""), expected);
    std::optional<std::string> german = SavedKillFile("de_DE.UTF-8", "");
    std::optional<GermanLocale> built;
    if (!german) {
        built.emplace();
        german = SavedKillFile("de_DE.UTF-8", built->LocPath());
    }
    if (!german)
        GTEST_SKIP() << "no de_DE.UTF-8 locale and localedef cannot build one";
    EXPECT_EQ(*german, expected);
}

} // namespace
