// Mail: the notice and log mail files, the mail program's parameters, the mail thread.
#include "DaemonFixture.h"

#include "DateUtils.h"
#include "Errors.h"
#include "UDaemon.h"
#include "UMail.h"
#include "UThreads.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Compared byte for byte, so blanks count too: the one after "started." comes from the subject
// that SendNotice passes. The first empty line ends the mail header.
const std::string kNotice = "To: admin@example.org\r\n"
                            "From: velkodar@host\r\n"
                            "Subject: Velkodar started. \r\n"
                            "\r\n"
                            "Hi, this is your Velkodar. I think you should know that something happend:\r\n"
                            "\r\n"
                            "Yo, I'm up and running.\r\n"
                            "\r\n"
                            "Bye, your Velkodar.\r\n";

class Mail : public DaemonFixture {
protected:
    void SetUp() override
    {
        DaemonFixture::SetUp();
        // The mail program copies every argument that names a file and records the file's mode.
        WriteFile("mailer.sh",
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + PathOf("args") + "'\necho >> '" +
                PathOf("args") + "'\nfor a in \"$@\"; do f=\"${a#-f}\"; if [ -f \"$f\" ]; then cat \"$f\" >> '" +
                PathOf("copy") + "'; stat -c %a \"$f\" >> '" + PathOf("mode") +
                "'; fi; done\nexit ${MAILER_CODE:-0}\n");
        fs::permissions(PathOf("mailer.sh"), fs::perms::owner_all);
        settings_.EmailTo = "admin@example.org";
        settings_.EmailFrom = "velkodar@host";
        settings_.EmailPrg = PathOf("mailer.sh");
        settings_.EmailPrgParam = "$FILE";
    }
    void TearDown() override
    {
        WaitForAllMails();
        DaemonFixture::TearDown();
    }
    // The mail threads run real programs: waited for in real time.
    void WaitForAllMails() { ASSERT_TRUE(daemon_.Threads.WaitFor(TThreadKind::Mail, 30000)); }
    void SendNotice()
    {
        SendEmail(
            MailerOf(daemon_), settings_.EmailTo, settings_.EmailFrom, "Velkodar started. ", "Yo, I'm up and running.");
    }
    std::vector<std::string> Args() const
    {
        std::vector<std::string> lines;
        std::ifstream in(PathOf("args"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> MailFilesLeft() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("vkdtmp", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
    bool Logged(const std::string& text) const
    {
        const auto texts = LogTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The mail file's path as the mail program was given it: the first argument holding "vkdtmp".
    std::string MailFileGiven() const
    {
        const auto args = Args();
        if (args.empty())
            return "";
        const auto start = args[0].find(PathOf("vkdtmp"));
        return start == std::string::npos ? "" : args[0].substr(start, args[0].find(']', start) - start);
    }
};

TEST_F(Mail, NoticeFileByteForByteIsPrivateAndDeletedAfterTheMailProgramEnded)
{
    SendNotice();
    WaitForAllMails();
    EXPECT_EQ(ReadFile("copy"), kNotice);
    // The script takes the mode while the file still exists: reading and writing for the owner,
    // nothing for others.
    EXPECT_EQ(ReadFile("mode"), "600\n");
    const std::string file = MailFileGiven();
    EXPECT_EQ(file.rfind(PathOf("vkdtmp") + ".", 0), 0u) << file;
    EXPECT_TRUE(MailFilesLeft().empty());
    EXPECT_TRUE(Logged("sending email to admin@example.org+ subject Velkodar started. "));
    EXPECT_TRUE(Logged("starting " + settings_.EmailPrg + " with parameters " + file));
    EXPECT_TRUE(Logged("thread: email send ok."));
}

TEST_F(Mail, NoticeLinesAreWrittenWithLoggingOff)
{
    daemon_.Log.LoggingEnabled = false;
    SendNotice();
    WaitForAllMails();
    EXPECT_TRUE(Logged("sending email to admin@example.org+ subject Velkodar started. "));
    EXPECT_TRUE(Logged("thread: email send ok."));
}

struct TParamCase {
    std::string Param;
    std::string Before; // the arguments around the file's path, "@" standing for it
};

class MailParameters : public Mail, public ::testing::WithParamInterface<TParamCase> { };

TEST_P(MailParameters, FirstFileMarkInAnyCaseBecomesThePath)
{
    settings_.EmailPrgParam = GetParam().Param;
    SendNotice();
    WaitForAllMails();
    const std::string file = MailFileGiven();
    ASSERT_FALSE(file.empty());
    std::string expected = GetParam().Before;
    expected.replace(expected.find('@'), 1, file);
    // The file's name is known only after the run, so "@" is replaced here. The single element
    // also shows that the program ran once.
    EXPECT_EQ(Args(), std::vector<std::string> { expected });
    EXPECT_EQ(ReadFile("copy"), kNotice);
}

// In the third case the first mark becomes the path although its letters are mixed, while the
// second one reaches the program as the plain text "$FILE".
INSTANTIATE_TEST_SUITE_P(Texts, MailParameters,
    ::testing::Values(TParamCase { "-h -f$FILE", "[-h][-f@]" }, TParamCase { "-h -f$file", "[-h][-f@]" },
        TParamCase { "$FiLe -s $FILE", "[@][-s][$FILE]" }, TParamCase { "x $file", "[x][@]" }));

TEST_F(Mail, AMailFileInADirectoryWithBlanksReachesTheProgramWhole)
{
    // Splitting the parameters after the path was put in would break it at the blank, and the
    // quote would upset a shell command line. The path must arrive as one argument.
    fs::create_directory(PathOf("my 'dir"));
    paths_.WorkDir = PathOf("my 'dir");
    settings_.EmailPrgParam = "-h -f$FILE";
    SendNotice();
    WaitForAllMails();
    EXPECT_EQ(ReadFile("copy"), kNotice);
    EXPECT_TRUE(fs::is_empty(PathOf("my 'dir")));
}

TEST_F(Mail, WithoutFileMarkNothingStartsAndTheFileIsDeleted)
{
    // Without the dollar sign FILE is ordinary text and no mark.
    settings_.EmailPrgParam = "-h -f FILE";
    SendNotice();
    WaitForAllMails();
    EXPECT_TRUE(Args().empty());
    EXPECT_TRUE(MailFilesLeft().empty());
    EXPECT_TRUE(Logged("cannot send email, emailprg parameter is wrong; $FILE missing."));
    EXPECT_TRUE(Logged("parameter was: -h -f FILE"));
}

TEST_F(Mail, MissingOrFailingMailProgramIsReported)
{
    // Two ways to fail: the first program cannot be started, the second starts and ends with an
    // exit code other than zero. Both give the same log line.
    const std::vector<std::string> programs = { PathOf("no-mailer.exe"), "/bin/false" };
    for (const auto& program : programs) {
        settings_.EmailPrg = program;
        SendNotice();
        WaitForAllMails();
        EXPECT_TRUE(Logged("cannot send email; " + program + " failed.")) << program;
        EXPECT_FALSE(Logged("thread: email send ok.")) << program;
        EXPECT_TRUE(MailFilesLeft().empty()) << program;
    }
}

TEST_F(Mail, SettingsAreTakenWhenTheMailIsSent)
{
    SendNotice();
    // The mail thread may still be at work here. Had it read these settings late, /bin/false would
    // have run and left no copy.
    settings_.EmailPrg = "/bin/false";
    settings_.EmailPrgParam = "nothing";
    WaitForAllMails();
    EXPECT_EQ(ReadFile("copy"), kNotice);
}

TEST_F(Mail, TwoMailsAtOnceKeepFilesOfTheirOwn)
{
    SendEmail(MailerOf(daemon_), settings_.EmailTo, settings_.EmailFrom, "one", "first body");
    SendEmail(MailerOf(daemon_), settings_.EmailTo, settings_.EmailFrom, "two", "second body");
    WaitForAllMails();
    const std::string copies = ReadFile("copy");
    EXPECT_NE(copies.find("Subject: one\r\n\r\nHi"), std::string::npos);
    EXPECT_NE(copies.find("\r\nfirst body\r\n"), std::string::npos);
    EXPECT_NE(copies.find("Subject: two\r\n\r\nHi"), std::string::npos);
    EXPECT_NE(copies.find("\r\nsecond body\r\n"), std::string::npos);
    ASSERT_EQ(Args().size(), 2u);
    EXPECT_NE(Args()[0], Args()[1]);
}

TEST_F(Mail, MailFileThatCannotBeCreatedRaisesAndStartsNoThread)
{
    paths_.WorkDir = PathOf("missing");
    EXPECT_THROW(SendNotice(), EInOutError);
    EXPECT_FALSE(MailsPending(daemon_.Threads));
    EXPECT_FALSE(Logged("sending email to admin@example.org+ subject Velkodar started. "));
}

class LogMail : public Mail {
protected:
    void SendLog()
    {
        SendLogfile(MailerOf(daemon_));
        WaitForAllMails();
    }
    static std::string Header(const std::string& day)
    {
        return "To: admin@example.org\r\nFrom: velkodar@host\r\nSubject: Velkodar Logfile " + day + "\r\n\r\n";
    }
};

TEST_F(LogMail, StartsAtTheFirstLineOfTodaysDateFieldAlsoOfAnOlderYear)
{
    const std::string log = "+ 19 Mar 23:00:00 VKD the day before\r\n"
                            "+ 20 Mar 08:00:00 VKD a year ago\r\n"
                            "= 21 Mar 08:00:00 VKD later that year\r\n"
                            "+ 20 Mar 09:00:00 VKD today\r\n"
                            "! 20 Mar 09:30:00 VKD today again\r\n";
    WriteFile("velkodar.log", log);
    SendLog();
    // Log lines hold no year, so last year's 20 March counts as today and the copy begins there.
    // From that line on everything is sent, the line of 21 March included.
    EXPECT_EQ(ReadFile("copy"), Header("20 Mar") + log.substr(log.find("+ 20 Mar 08")));
    EXPECT_TRUE(Logged("sending today's logfile via email to admin@example.org"));
    EXPECT_TRUE(MailFilesLeft().empty());
}

TEST_F(LogMail, FifthOfJanuaryHasNoLeadingZeroInTheSubjectButInTheSearch)
{
    clock_.Set(EncodeDate(2025, 1, 5) + EncodeTime(23, 59, 0));
    // "15 Jan" contains "5 Jan", so a search for the day as the subject shows it would begin one
    // line too early. The search needs the padded "05 Jan".
    const std::string log = "+ 15 Jan 10:00:00 VKD not today\r\n+ 05 Jan 00:01:00 VKD today\r\n";
    WriteFile("velkodar.log", log);
    SendLog();
    EXPECT_EQ(ReadFile("copy"), Header("5 Jan") + "+ 05 Jan 00:01:00 VKD today\r\n");
}

TEST_F(LogMail, WithoutALineOfTodayOrWithoutALogOnlyTheHeaderIsSent)
{
    // The line "short" ends before the date field, and the search has to get past it. The empty
    // entry stands for a log file that does not exist.
    const std::vector<std::string> logs = { "+ 19 Mar 23:00:00 VKD the day before\r\nshort\r\n", "" };
    for (const auto& log : logs) {
        // The script appends, so the copy of the round before has to go first.
        fs::remove(PathOf("copy"));
        if (log.empty())
            paths_.LogPathName = PathOf("missing.log");
        else
            WriteFile("velkodar.log", log);
        SendLog();
        EXPECT_EQ(ReadFile("copy"), Header("20 Mar")) << log;
    }
}

TEST_F(LogMail, SettingsAreTakenWhenTheLogMailIsStarted)
{
    WriteFile("velkodar.log", "+ 20 Mar 09:00:00 VKD today\r\n");
    SendLogfile(MailerOf(daemon_));
    settings_.EmailTo = "someone@else";
    settings_.EmailPrg = "/bin/false";
    WaitForAllMails();
    EXPECT_EQ(ReadFile("copy"), Header("20 Mar") + "+ 20 Mar 09:00:00 VKD today\r\n");
}

} // namespace
