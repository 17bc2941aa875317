// Crash reports by the kind of error, the configuration-error report, the break and fatal signals.
#include "DaemonFixture.h"

#include "Console.h"
#include "CrashSignals.h"
#include "Errors.h"
#include "IniFiles.h"
#include "UDaemon.h"
#include "UMail.h"
#include "UPrompts.h"
#include "UReports.h"
#include "UThreads.h"
#include "UUtils.h"
#include "Ulog.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

namespace fs = std::filesystem;

namespace {

// ExpectedScreen and the configuration-error test both append these lines.
// LogThatCannotBeWrittenDoesNotStopTheReport looks for the last one as proof that the report ran
// to its end, so the closing line has to stay last.
const std::vector<std::string> kHelpBlock = {
    "Please include:",
    " - your velkodar.cfg",
    " - your velkodar.log",
    " - the screen output when starting velkodar with option \"-d3\".",
    "   Example: \"velkodar -d3 2>output\". Please send me the file \"output\" then.",
};

// Screen holds just the lines between the heading and the help block, Log the text without its "!
// " prefix. ExpectedScreen and ExpectedLog add the parts that the rows have in common.
struct TRowCase {
    int Row;
    std::vector<std::string> Screen;
    std::string Log; // empty: no row log line
};

// Keep the rows in order from 1 without gaps: ExpectRowReported finds row 8 at index 7. Screen and
// log texts are compared letter for letter and differ in several rows, so one cannot be derived
// from the other.
const std::vector<TRowCase> kRows = {
    { 1, { "Exception: ControlC.", "I got the \"kill\" signal." }, "Exception: ControlC." },
    { 2, { "Exception: Abort." }, "Exception: Abort." },
    { 3, { "OutOfMemory." }, "" },
    { 4, { "Execption: MathError.", "There was an error with a math operation." }, "Exception: MathError." },
    { 5, { "Exception: InOutError.", "There was an error with writing or reading from a file." },
        "Exception: InOutError." },
    { 6, { "Execption: ConvertError.", "There was an error with a convertion operation." },
        "Exception: ConvertError." },
    { 7, { "Execption: InvalidPointer.", "There was an error with an invalid pointer." },
        "Exception: InvalidPointer." },
    { 8, { "Execption: AccessViolation." }, "Exception: AccessViolation." },
    { 9, { "Execption: Privilege." }, "Exception: Privilege." },
    { 10, { "Execption: StackOverflow." }, "Exception: StackOverflow." },
    { 11, { "Execption: PropReadOnly." }, "Exception: PropReadOnly." },
    { 12, { "Execption: PropWriteOnly." }, "Exception: PropWriteOnly." },
    { 13, { "Execption: ExternalException." }, "Exception: ExternalException." },
    { 14, { "Exception: unknown." }, "Exception: unknown." },
};

// The screen as the report leaves it: an empty line, the heading, the row's lines, the help block.
std::vector<std::string> ExpectedScreen(const std::vector<std::string>& rowLines)
{
    // For row 1 this makes 11 lines: the empty line and heading, two row lines, an empty line, the
    // five help lines and a closing empty line.
    std::vector<std::string> lines = { "", "Exception caught!." };
    lines.insert(lines.end(), rowLines.begin(), rowLines.end());
    lines.push_back("");
    lines.insert(lines.end(), kHelpBlock.begin(), kHelpBlock.end());
    lines.push_back("");
    return lines;
}

// Log lines as kind and text.
std::vector<std::string> ExpectedLog(const std::string& rowLog)
{
    std::vector<std::string> lines = { "! Aaarrgghh... someone or something killed me." };
    // Row 3 has no log text of its own, so its log has two lines where the other rows have three.
    if (!rowLog.empty())
        lines.push_back("! " + rowLog);
    lines.push_back("= I terminate now. See above for raised exception.");
    return lines;
}

class Reports : public DaemonFixture {
protected:
    void TearDown() override
    {
        // Waits for the mail threads first, with a limit, so that a report's mail is not still
        // being sent while the base class takes the fixture apart.
        daemon_.Threads.WaitFor(TThreadKind::Mail, 30000);
        DaemonFixture::TearDown();
    }
    // The reports end by throwing TProgramExit, which this turns into a plain number. A report
    // that returns gives -1 and so cannot be mistaken for one that ended with code 1. Other
    // exceptions pass through and fail the test.
    template <class TReport> int ExitCodeOf(TReport report)
    {
        try {
            report();
        } catch (const TProgramExit& exit) {
            return exit.Code;
        }
        return -1;
    }
    // The first lines of the screen, as many as expected.
    std::vector<std::string> TopLines(std::size_t count) const
    {
        auto lines = ScreenLines();
        // The min keeps resize from growing the list. Growing would add empty strings, which could
        // match the empty lines expected at the end of a report.
        lines.resize(std::min(count, lines.size()));
        return lines;
    }
    // Each log line's kind and text, without date, time and tag.
    std::vector<std::string> KindsAndTexts() const
    {
        std::vector<std::string> lines;
        // Opened in binary mode, with a trailing carriage return taken off by hand, so both kinds
        // of line end compare equal. If the log does not exist, the loop does not run and the
        // result is empty.
        std::ifstream in(PathOf("velkodar.log"), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // The first two characters are the kind, such as "! ", and the text starts at index
            // 22: "! 20 Mar 10:00:00 VKD " is 22 characters long. A shorter line yields its kind
            // alone instead of making substr throw.
            lines.push_back(line.substr(0, 2) + (line.size() > 22 ? line.substr(22) : ""));
        }
        return lines;
    }
    // Sets up trap mail with a real shell script as the mail program. The script appends the file
    // named by its first argument to "copy", where the tests read the mail back.
    void WriteMailer()
    {
        WriteFile("mailer.sh", "#!/bin/sh\ncat \"$1\" >> '" + PathOf("copy") + "'\n");
        // The script is started as a program, so it needs the execute permission that a freshly
        // written file lacks.
        fs::permissions(PathOf("mailer.sh"), fs::perms::owner_all);
        settings_.EmailOnTrap = true;
        settings_.EmailTo = "admin@example.org";
        settings_.EmailFrom = "velkodar";
        settings_.EmailPrg = PathOf("mailer.sh");
        settings_.EmailPrgParam = "$FILE";
        // Adds a short real sleep to the test clock's sleeps, so that a wait running on that clock
        // also leaves the mail script real time to finish.
        clock_.OnSleep([](TTestClock&) { TSystemClock().Sleep(1); });
    }
};

TEST_F(Reports, EachRowShowsItsLinesInWarnColorAndLogsThem)
{
    for (const auto& row : kRows) {
        // A fresh log per row, otherwise KindsAndTexts would also return the lines of the rows
        // before.
        fs::remove(PathOf("velkodar.log"));
        Con().SetMode(25);
        Con().Write("old text that the report clears");
        settings_.WarnColor = 13;
        EXPECT_EQ(ExitCodeOf([&] { ReportCrashRow(daemon_, row.Row); }), 1) << row.Row;
        const auto expected = ExpectedScreen(row.Screen);
        EXPECT_EQ(TopLines(expected.size()), expected) << row.Row;
        EXPECT_FALSE(ScreenShows("old text")) << row.Row;
        EXPECT_EQ(Con().At(1, 2).Attr & 0x0f, 13) << row.Row;
        EXPECT_EQ(KindsAndTexts(), ExpectedLog(row.Log)) << row.Row;
    }
}

// An exception_ptr can hold things that are no exception classes, such as an int, and can also be
// null; the table uses both.
struct TKindCase {
    std::exception_ptr Error;
    int Row;
    const char* What;
};

TEST_F(Reports, ErrorKindsFindTheirRow)
{
    // Errors without a row of their own fall to row 14. That includes EDivByZero, which does not
    // count as the MathError of row 4. The null pointer at the end needs an answer too, although
    // rethrowing a null exception_ptr is undefined.
    const std::vector<TKindCase> cases = {
        { std::make_exception_ptr(EControlC("c")), 1, "EControlC" },
        { std::make_exception_ptr(EAbort("a")), 2, "EAbort" },
        { std::make_exception_ptr(EOutOfMemory("m")), 3, "EOutOfMemory" },
        { std::make_exception_ptr(std::bad_alloc()), 3, "std::bad_alloc" },
        { std::make_exception_ptr(EMathError("f")), 4, "EMathError" },
        { std::make_exception_ptr(EInOutError("io", 5)), 5, "EInOutError" },
        { std::make_exception_ptr(EConvertError("c")), 6, "EConvertError" },
        { std::make_exception_ptr(EInvalidPointer("p")), 7, "EInvalidPointer" },
        { std::make_exception_ptr(EAccessViolation("v")), 8, "EAccessViolation" },
        { std::make_exception_ptr(EPrivilege("p")), 9, "EPrivilege" },
        { std::make_exception_ptr(EStackOverflow("s")), 10, "EStackOverflow" },
        { std::make_exception_ptr(EPropReadOnly("r")), 11, "EPropReadOnly" },
        { std::make_exception_ptr(EPropWriteOnly("w")), 12, "EPropWriteOnly" },
        { std::make_exception_ptr(EExternalException("x")), 13, "EExternalException" },
        { std::make_exception_ptr(EDivByZero("d")), 14, "EDivByZero" },
        { std::make_exception_ptr(EIniFileError("Cannot open ini file.")), 14, "EIniFileError" },
        { std::make_exception_ptr(std::out_of_range("index")), 14, "std::out_of_range" },
        { std::make_exception_ptr(42), 14, "int" },
        { std::exception_ptr(), 14, "nothing" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrashRowOf(c.Error), c.Row) << c.What;
}

TEST_F(Reports, ReportExceptionReportsByRowAndPassesProgramExitOn)
{
    EXPECT_EQ(ExitCodeOf([this] { ReportException(daemon_, std::make_exception_ptr(EDivByZero("x"))); }), 1);
    EXPECT_EQ(TopLines(3), (std::vector<std::string> { "", "Exception caught!.", "Exception: unknown." }));
    // Removed between the two calls so that the last check speaks for the second one alone: a
    // TProgramExit is a wanted end, whose code 5 is passed on without a report or log line.
    fs::remove(PathOf("velkodar.log"));
    EXPECT_EQ(ExitCodeOf([this] { ReportException(daemon_, std::make_exception_ptr(TProgramExit { 5 })); }), 5);
    EXPECT_FALSE(fs::exists(PathOf("velkodar.log")));
}

TEST_F(Reports, LogLinesAreWrittenWithLoggingOffButNotWithoutALog)
{
    // The switch does not silence a crash report. What decides is whether a log object exists,
    // which the second half tests by resetting LogFile.
    daemon_.Log.LoggingEnabled = false;
    EXPECT_EQ(ExitCodeOf([this] { ReportCrashRow(daemon_, CrashRow::ControlC); }), 1);
    EXPECT_EQ(KindsAndTexts(), ExpectedLog("Exception: ControlC."));
    fs::remove(PathOf("velkodar.log"));
    daemon_.Log.LogFile.reset();
    EXPECT_EQ(ExitCodeOf([this] { ReportCrashRow(daemon_, CrashRow::ControlC); }), 1);
    EXPECT_FALSE(fs::exists(PathOf("velkodar.log")));
    EXPECT_TRUE(ScreenShows("Exception: ControlC."));
}

TEST_F(Reports, LogThatCannotBeWrittenDoesNotStopTheReport)
{
    bool ok = false;
    // On Linux, writes to /dev/full fail as on a full disk. The value of ok does not matter here;
    // what counts is that the report still reaches its last help line and ends with code 1.
    daemon_.Log.LogFile = std::make_unique<TLogfile>("/dev/full", "VKD", ok);
    EXPECT_EQ(ExitCodeOf([this] { ReportCrashRow(daemon_, CrashRow::InOutError); }), 1);
    EXPECT_TRUE(ScreenShows("There was an error with writing or reading from a file."));
    EXPECT_TRUE(ScreenShows(kHelpBlock.back()));
}

TEST_F(Reports, TrapMailIsHandedOverBeforeTheReportEnds)
{
    WriteMailer();
    // The mail program is real, so the report's wait for it is too.
    WithRealClock([this] { EXPECT_EQ(ExitCodeOf([this] { ReportCrashRow(daemon_, CrashRow::Unknown); }), 1); });
    EXPECT_FALSE(MailsPending(daemon_.Threads));
    const std::string mail = ReadFile("copy");
    EXPECT_NE(mail.find("Subject: Velkodar traped!\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\r\nSome exception happened, perhaps someone pressed ctrl-c or so. Please look in my "
                        "logfile for details.\r\n"),
        std::string::npos)
        << mail;
}

TEST_F(Reports, ConfigErrorKeepsTheScreenAndItsColourAndWritesNoLog)
{
    // Without a log object the report must not create a file, which the last check of this test
    // confirms.
    daemon_.Log.LogFile.reset();
    fs::remove(PathOf("velkodar.log"));
    Con().TextColor(3);
    Con().WriteLn("reading config velkodar.cfg...");
    EXPECT_EQ(ExitCodeOf([this] { ReportConfigError(daemon_); }), 1);
    // Unlike a crash row, this report keeps what was on the screen: the line written before stays
    // on top and the report follows it. There are two empty lines before the help block, not one.
    std::vector<std::string> expected = {
        "reading config velkodar.cfg...",
        "Exception: Error in config file.",
        "           Likely a problem with a date/time format.",
        "           Please make sure that every date/time statement corresponds",
        "           to your local date/time format.",
        "",
        "",
    };
    expected.insert(expected.end(), kHelpBlock.begin(), kHelpBlock.end());
    expected.push_back("");
    EXPECT_EQ(TopLines(expected.size()), expected);
    EXPECT_EQ(Con().At(1, 2).Attr & 0x0f, 3);
    EXPECT_FALSE(fs::exists(PathOf("velkodar.log")));
}

TEST_F(Reports, ConfigErrorLogsWhenALogExistsAndSendsTheTrapMail)
{
    WriteMailer();
    WithRealClock([this] { EXPECT_EQ(ExitCodeOf([this] { ReportConfigError(daemon_); }), 1); });
    auto log = KindsAndTexts();
    log.resize(2); // the mail's own lines follow
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "! Exception; Error in config file. Aborting.", "= I terminate now. See above for raised exception." }));
    EXPECT_NE(ReadFile("copy").find("Subject: Velkodar traped!\r\n"), std::string::npos);
}

// The break signal handlers stay installed for the rest of this program.
class BreakSignal : public Reports {
protected:
    void SetUp() override
    {
        Reports::SetUp();
        // Without the handlers, the default action of SIGINT and SIGTERM would end the test
        // program at the first std::raise.
        InstallSignalHandlers();
    }
};

TEST_F(BreakSignal, InterruptAndTerminateRaiseControlCOnceInTheMainThreadOnly)
{
    // The order of the checks matters. The signal is raised first, then a second thread calls
    // CheckBreak, which must neither throw nor use the signal up. The main thread then gets
    // EControlC once, and its next call finds nothing pending.
    for (const int signo : { SIGINT, SIGTERM }) {
        EXPECT_NO_THROW(CheckBreak(daemon_));
        std::raise(signo);
        std::thread([this] { EXPECT_NO_THROW(CheckBreak(daemon_)); }).join();
        EXPECT_THROW(CheckBreak(daemon_), EControlC) << signo;
        EXPECT_NO_THROW(CheckBreak(daemon_)) << signo;
    }
}

TEST_F(BreakSignal, CountdownEndsWithControlC)
{
    std::raise(SIGINT);
    EXPECT_THROW(Countdown(daemon_.CheckBreak, 10), EControlC);
    // The test clock starts at 10:00, so less than 1000 ms passed means that the countdown of 10
    // broke off at once.
    EXPECT_LT(clock_.NowMs() - DateTimeToMs(EncodeDate(2024, 3, 20) + EncodeTime(10, 0, 0)), 1000);
    std::string text;
    // The first EControlC used up the pending signal, so the timed input needs a new one.
    std::raise(SIGTERM);
    EXPECT_THROW(ReadLineTimed(daemon_.CheckBreak, text, 10), EControlC);
}

TEST_F(BreakSignal, ControlCReachesRowOne)
{
    std::raise(SIGINT);
    // Holds the exception beyond its catch block, so that the report can run outside it. The test
    // follows the whole path from signal to CheckBreak, to the row search and to the screen.
    std::exception_ptr error;
    try {
        CheckBreak(daemon_);
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(ExitCodeOf([&] { ReportException(daemon_, error); }), 1);
    const auto expected = ExpectedScreen({ "Exception: ControlC.", "I got the \"kill\" signal." });
    EXPECT_EQ(TopLines(expected.size()), expected);
}

struct TClassifyCase {
    int Signo;
    int Code;
    std::ptrdiff_t FromStack; // fault address as distance from the stack pointer; 0: null address
    TFatalKind Kind;
};

TEST(FatalSignalKinds, SignalCodeAndFaultAddressChooseTheKind)
{
    int local = 0;
    // The address of a local serves as the stack pointer. The test computes fault addresses from
    // it but does not read or write through them.
    char* const sp = reinterpret_cast<char*>(&local);
    // A fault 64 or 4096 bytes below the stack pointer counts as stack overflow, one 16 MiB below
    // (1 << 24) does not. With SI_USER the signal was sent by a process, so even a near address
    // says nothing about the stack. For SIGFPE the code separates integer from floating-point
    // errors.
    const std::vector<TClassifyCase> cases = {
        { SIGSEGV, SEGV_MAPERR, 0, TFatalKind::AccessViolation },
        { SIGSEGV, SEGV_MAPERR, -64, TFatalKind::StackOverflow },
        { SIGSEGV, SEGV_ACCERR, -4096, TFatalKind::StackOverflow },
        { SIGSEGV, SEGV_MAPERR, -(1 << 24), TFatalKind::AccessViolation },
        { SIGSEGV, SI_USER, -64, TFatalKind::AccessViolation },
        { SIGFPE, FPE_INTDIV, 0, TFatalKind::IntegerError },
        { SIGFPE, FPE_FLTDIV, 0, TFatalKind::MathError },
        { SIGFPE, FPE_FLTOVF, 0, TFatalKind::MathError },
        { SIGFPE, FPE_INTOVF, 0, TFatalKind::IntegerError },
        { SIGILL, ILL_PRVOPC, 0, TFatalKind::Privilege },
        { SIGBUS, BUS_ADRERR, 0, TFatalKind::External },
        { SIGABRT, SI_TKILL, 0, TFatalKind::External },
    };
    for (const auto& c : cases) {
        const void* fault = c.FromStack == 0 ? nullptr : sp + c.FromStack;
        EXPECT_EQ(ClassifyFatalSignal(c.Signo, c.Code, fault, sp), c.Kind) << c.Signo << " " << c.Code;
    }
}

struct TFatalCase {
    TFatalKind Kind;
    int Row;
};

// Each kind of fatal signal: the report runs in a child that ends with code 1.
class FatalReport : public Reports, public ::testing::WithParamInterface<TFatalCase> {
protected:
    // Runs the statement in a child whose standard output goes to a file; checks the exit code.
    template <class TStatement> void ExpectReportExit(TStatement statement)
    {
        // The child writes to a file because the parent's memory console cannot see the child's
        // output. Opening with "w" empties the file, so several calls in one test do not mix. If
        // opening fails, the abort ends the child by a signal and the exit code check fails.
        const std::string out = PathOf("stdout.txt");
        EXPECT_EXIT(
            {
                if (!std::freopen(out.c_str(), "w", stdout))
                    std::abort();
                CheckBreak(daemon_); // notes the log for the handler
                statement();
            },
            ::testing::ExitedWithCode(1), "");
    }
    std::vector<std::string> OutputLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(PathOf("stdout.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void ExpectRowReported(int row)
    {
        const TRowCase& expected = kRows[static_cast<std::size_t>(row - 1)];
        EXPECT_EQ(OutputLines(), ExpectedScreen(expected.Screen));
        EXPECT_EQ(KindsAndTexts(), ExpectedLog(expected.Log));
        // The hand-made date and time agree with the test clock's: 20 Mar 10:00:00.
        const std::string log = ReadFile("velkodar.log");
        // These are the 22 characters that KindsAndTexts cuts away, checked on the first log line.
        EXPECT_EQ(log.substr(0, 22), "! 20 Mar 10:00:00 VKD ");
    }
};

TEST_P(FatalReport, WritesTheRowToTheTerminalAndTheLog)
{
    const TFatalKind kind = GetParam().Kind;
    // Calls the report directly without raising a signal, so this suite tests the output alone.
    // ClassifyFatalSignal and the installed handlers have their own tests.
    ExpectReportExit([kind] { ReportFatalSignal(kind); });
    ExpectRowReported(GetParam().Row);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FatalReport,
    ::testing::Values(TFatalCase { TFatalKind::AccessViolation, 8 }, TFatalCase { TFatalKind::StackOverflow, 10 },
        TFatalCase { TFatalKind::MathError, 4 }, TFatalCase { TFatalKind::IntegerError, 14 },
        TFatalCase { TFatalKind::Privilege, 9 }, TFatalCase { TFatalKind::External, 13 }));

// These tests use TEST_F on a fixture made for parameters, so they must not call GetParam: no
// value is set for them.
class RealFatalSignal : public FatalReport { };

// Volatile, so the compiler cannot assume how deep the recursion goes. With 512 bytes or more per
// level, 1 << 30 levels would need at least 512 GiB, far more than a usual stack.
volatile int recursionLimit = 1 << 30;

int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    // Reading frame[0] after the inner call keeps this from being a tail call, which could be
    // turned into a loop that uses no more stack.
    return depth < recursionLimit ? Recurse(depth + 1) + frame[0] : 0;
}

TEST_F(RealFatalSignal, BadAddressIsAnAccessViolation)
{
    ExpectReportExit([] {
        // Installed in the child, so the test does not depend on the BreakSignal tests having run
        // before it.
        InstallSignalHandlers();
        *reinterpret_cast<volatile int*>(std::uintptr_t { 16 }) = 1;
    });
    ExpectRowReported(8);
}

TEST_F(RealFatalSignal, EndlessRecursionIsAStackOverflow)
{
    ExpectReportExit([] {
        InstallSignalHandlers();
        // When the stack is used up, a handler can run only on an alternate stack, so this also
        // tests that InstallSignalHandlers provides one.
        Recurse(0);
    });
    ExpectRowReported(10);
}

TEST_F(RealFatalSignal, SignalsSentToTheProcessFindTheirRows)
{
    // A raised signal carries no fault code. SIGFPE therefore leads to row 4 here, while a real
    // integer division error belongs to row 14.
    const std::vector<std::pair<int, int>> cases = { { SIGILL, 9 }, { SIGBUS, 13 }, { SIGFPE, 4 }, { SIGSEGV, 8 } };
    for (const auto& [signo, row] : cases) {
        fs::remove(PathOf("velkodar.log"));
        // A structured binding cannot be captured by a lambda in C++17, hence the copy.
        const int sent = signo;
        ExpectReportExit([sent] {
            InstallSignalHandlers();
            std::raise(sent);
        });
        ExpectRowReported(row);
    }
}

} // namespace
