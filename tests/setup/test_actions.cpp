// The test interface on the real program: actions as real input events, skipped actions, and
// the ends of a test whose answers run out or do not fit.
#include "support_vkdsetup.h"

namespace {

// Gives each case a configuration with signtime 0, with which EdSignTime starts disabled and shows
// "0"; the cases below rely on both.
class Actions : public SetupProgram {
protected:
    void SetUp() override
    {
        // The base must go first, as it creates the "work" directory these two files are written
        // to.
        SetupProgram::SetUp();
        WriteText(Work("velkodar.cfg"), "[program]\r\n\r\nsigntime=0\r\n\r\n");
        WriteText(Work("kill"), "");
    }
    std::map<std::string, QJsonObject> dump_;
};

// The order of the actions matters: a page is turned before its controls are used, and ChbSignTime
// is clicked before EdSignTime gets keys. The "Ok" answers a box that comes up before the first
// action. "keys" replaces the old text, so typing 12 over "0" gives "12", not "012".
TEST_F(Actions, AreCarriedOutAsAPersonWould)
{
    const TSetupRun run = Run({ "Ok" },
        { "page 2", "keys EdEmailTo a b c", "keys EdEmailPrg", "page 0", "pick CBTextColor 3", "pick CBEditor 2",
            "key ChBCheckConfig Space", "click ChbSignTime", "keys EdSignTime 12", "page 4", "pick RGERunEveryX 2",
            "wait 20", "focus EdXHour", "dump " + Out("dump"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(run.Stderr.find("skipped"), std::string::npos) << run.Stderr;
    dump_ = ReadDump(Out("dump"));
    // Page 4 was the last one turned to, which is also why EdEmailTo keeps its text but is no
    // longer visible below.
    EXPECT_EQ(dump_["FMain.TBN"]["index"].toInt(), 4);
    EXPECT_EQ(dump_["FMain.EdEmailTo"]["text"].toString(), "a b c");
    EXPECT_EQ(dump_["FMain.EdEmailPrg"]["text"].toString(), "");
    EXPECT_EQ(dump_["FMain.CBTextColor"]["index"].toInt(), 3);
    EXPECT_EQ(dump_["FMain.CBTextColor"]["text"].toString(), "Cyan");
    EXPECT_EQ(dump_["FMain.CBEditor"]["text"].toString(), "tedit.exe");
    EXPECT_FALSE(dump_["FMain.ChBCheckConfig"]["checked"].toBool());
    // The click ran the box's handler, which enabled the field for the keys.
    EXPECT_TRUE(dump_["FMain.ChbSignTime"]["checked"].toBool());
    EXPECT_TRUE(dump_["FMain.EdSignTime"]["enabled"].toBool());
    EXPECT_EQ(dump_["FMain.EdSignTime"]["text"].toString(), "12");
    EXPECT_EQ(dump_["FMain.RGERunEveryX"]["index"].toInt(), 2);
    EXPECT_TRUE(dump_["FMain.EdXHour"]["focus"].toBool());
    EXPECT_TRUE(dump_["FMain.EdXHour"]["visible"].toBool());
    EXPECT_FALSE(dump_["FMain.EdEmailTo"]["visible"].toBool());
}

// A skipped action writes its reason to standard error and the run goes on: the dump and the close
// after it still happen, and the exit code stays 0.
TEST_F(Actions, OnControlsAPersonCannotUseAreSkipped)
{
    const TSetupRun run = Run({ "Ok" },
        { "click NoSuchControl", "click EdEProgram", "keys EdSignTime 5", "click FNote.BOK", "frobnicate",
            "pick CBTextColor 99", "dump " + Out("dump"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    for (const char* reason : { "(no control NoSuchControl)", "(EdEProgram is hidden)", "(EdSignTime is disabled)",
             "(FNote.BOK is hidden)", "frobnicate (unknown action)", "(no such item)" })
        EXPECT_NE(run.Stderr.find(reason), std::string::npos) << reason << "\n" << run.Stderr;
    dump_ = ReadDump(Out("dump"));
    // Both values are those from before the actions: "0" comes from signtime in the configuration,
    // and item 99 did not move the index.
    EXPECT_EQ(dump_["FMain.EdSignTime"]["text"].toString(), "0");
    EXPECT_EQ(dump_["FMain.CBTextColor"]["index"].toInt(), 7);
}

TEST_F(Actions, KeysTypeAnyPrintableCharacterAndSkipAControlCharacter)
{
    // The first text is split into two literals because "\x1ab" would be read as one longer hex
    // escape. The second holds UTF-8 bytes of three characters outside ASCII.
    const TSetupRun run = Run({ "Ok" },
        { "page 2",
            "keys EdEmailTo a\x1a"
            "b",
            "keys EdEmailFrom \xc3\xa9\xe2\x82\xac\xc3\x9f", "dump " + Out("dump"), "close" });
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_NE(run.Stderr.find("(a character that cannot be typed)"), std::string::npos) << run.Stderr;
    dump_ = ReadDump(Out("dump"));
    // The action is dropped as a whole: not even the "a" before the control character is typed.
    EXPECT_EQ(dump_["FMain.EdEmailTo"]["text"].toString(), "");
    EXPECT_EQ(dump_["FMain.EdEmailFrom"]["text"].toString(), QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xc3\x9f"));
}

// Each case fails at the program's first box, so the log holds exactly one line, its first field
// the kind of box and its fifth what became of the answer.
TEST_F(Actions, AnswersThatRunOutOrDoNotFitEndTheProgram)
{
    const struct {
        std::vector<std::string> Answers;
        std::string Logged;
    } cases[] = {
        { {}, "(no answer left)" },
        { { "Yes" }, "(answer does not fit: Yes)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Logged);
        const TSetupRun run = Run(c.Answers, { "dump " + Out("dump") });
        EXPECT_EQ(run.ExitCode, 97);
        // An assertion, not an expectation, since the next lines index into the log.
        ASSERT_EQ(run.Log.size(), 1u);
        EXPECT_EQ(run.Log[0][0], "information");
        EXPECT_EQ(run.Log[0][4], c.Logged);
        // The dump was the first action, so its absence shows that the program ended before
        // carrying out any.
        EXPECT_FALSE(Exists(Out("dump")));
    }
}

} // namespace
