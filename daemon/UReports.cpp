#include "UReports.h"

#include "Clock.h"
#include "Console.h"
#include "CrashSignals.h"
#include "Errors.h"
#include "UDaemon.h"
#include "UMail.h"
#include "Ulog.h"
#include "WriteAll.h"

#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr int kMailHandOverMs = 30000;
constexpr const char* kLogTag = "VKD";

struct TCrashRow {
    std::array<const char*, 2> Screen;
    const char* Log; // nullptr: no log line
};

// By row number 1 to 14; index 0 is not used.
constexpr std::array<TCrashRow, kCrashRows + 1> kCrashTable { {
    { { nullptr, nullptr }, nullptr },
    { { "Exception: ControlC.", "I got the \"kill\" signal." }, "Exception: ControlC." },
    { { "Exception: Abort.", nullptr }, "Exception: Abort." },
    { { "OutOfMemory.", nullptr }, nullptr },
    { { "Execption: MathError.", "There was an error with a math operation." }, "Exception: MathError." },
    { { "Exception: InOutError.", "There was an error with writing or reading from a file." },
        "Exception: InOutError." },
    { { "Execption: ConvertError.", "There was an error with a convertion operation." }, "Exception: ConvertError." },
    { { "Execption: InvalidPointer.", "There was an error with an invalid pointer." }, "Exception: InvalidPointer." },
    { { "Execption: AccessViolation.", nullptr }, "Exception: AccessViolation." },
    { { "Execption: Privilege.", nullptr }, "Exception: Privilege." },
    { { "Execption: StackOverflow.", nullptr }, "Exception: StackOverflow." },
    { { "Execption: PropReadOnly.", nullptr }, "Exception: PropReadOnly." },
    { { "Execption: PropWriteOnly.", nullptr }, "Exception: PropWriteOnly." },
    { { "Execption: ExternalException.", nullptr }, "Exception: ExternalException." },
    { { "Exception: unknown.", nullptr }, "Exception: unknown." },
} };

constexpr const char* kHeading = "Exception caught!.";
constexpr const char* kFirstLogLine = "Aaarrgghh... someone or something killed me.";
constexpr const char* kClosingLogLine = "I terminate now. See above for raised exception.";
constexpr std::array<const char*, 5> kHelpBlock {
    "Please include:",
    " - your velkodar.cfg",
    " - your velkodar.log",
    " - the screen output when starting velkodar with option \"-d3\".",
    "   Example: \"velkodar -d3 2>output\". Please send me the file \"output\" then.",
};
constexpr const char* kTrapSubject = "Velkodar traped!";
constexpr const char* kTrapText =
    "Some exception happened, perhaps someone pressed ctrl-c or so. Please look in my logfile for details.";
constexpr std::array<const char*, 4> kConfigErrorLines {
    "Exception: Error in config file.",
    "           Likely a problem with a date/time format.",
    "           Please make sure that every date/time statement corresponds",
    "           to your local date/time format.",
};
constexpr const char* kConfigErrorLog = "Exception; Error in config file. Aborting.";

// The thread that installed the signal handlers: the only one that the break ends. Process-wide,
// like the signals themselves.
std::atomic<bool> mainThreadKnown { false };
// Not atomic itself: it is written before mainThreadKnown is set and read only after that flag is
// seen as true.
std::thread::id mainThread;

// The log's path for the fatal-signal report, prepared outside the handler. Two buffers, so the
// handler always reads a whole one while the other is refreshed.
constexpr std::size_t kPathSize = 4096;
char crashLogPaths[2][kPathSize];
std::atomic<int> crashLogSlot { -1 }; // -1: no log yet

void NoteCrashLog(const TLog& daemonLog)
{
    const TLogfile* log = daemonLog.LogFile.get();
    const int active = crashLogSlot.load();
    // The comparison leaves room for the closing zero, so 4095 characters is the longest path that
    // fits. With a longer one, or without a log, the signal report goes to the screen alone.
    if (!log || log->FileName().size() >= kPathSize) {
        crashLogSlot.store(-1);
        return;
    }
    // An unchanged path leaves the buffers alone, which is the usual case, as this runs at each
    // break check in the main thread.
    if (active >= 0 && log->FileName() == crashLogPaths[active])
        return;
    // Picks the buffer the handler is not using: 1 when 0 is active, otherwise 0, which also
    // covers the start value -1.
    const int slot = active == 0 ? 1 : 0;
    std::memcpy(crashLogPaths[slot], log->FileName().c_str(), log->FileName().size() + 1);
    // Switched only after the copy is complete with its closing zero; a signal arriving before
    // this line still finds the old path whole.
    crashLogSlot.store(slot);
}

// A log line that cannot be written is dropped; the report goes on.
void ReportLog(TDaemon& daemon, char kind, const char* text)
{
    try {
        daemon.Log.Always(kind, text);
    } catch (...) {
        // The line is lost; what follows it in the report still comes.
    }
}

void WriteHelpBlock()
{
    TConsole& con = Con();
    con.WriteLn();
    for (const char* line : kHelpBlock)
        con.WriteLn(line);
    con.WriteLn();
}

// The trap mail, handed to its mail program before the process ends.
void SendTrapMail(TDaemon& daemon)
{
    const TSettings& settings = daemon.Settings;
    if (!settings.EmailOnTrap)
        return;
    try {
        SendEmail(MailerOf(daemon), settings.EmailTo, settings.EmailFrom, kTrapSubject, kTrapText);
    } catch (...) {
        // No mail file could be made, so there is no mail to wait for.
        return;
    }
    WaitForMails(daemon.Threads, kMailHandOverMs);
}

void WriteRowScreen(TDaemon& daemon, const TCrashRow& row)
{
    TConsole& con = Con();
    con.ClrScr();
    con.TextColor(daemon.Settings.WarnColor);
    con.WriteLn();
    con.WriteLn(kHeading);
    ReportLog(daemon, '!', kFirstLogLine);
    for (const char* line : row.Screen)
        if (line)
            con.WriteLn(line);
}

// Text building without allocation, for the signal handler.
class TFixedText {
public:
    void Add(const char* text)
    {
        // Text beyond the 512 bytes is cut, as the buffer cannot grow: the heap may be unusable
        // inside a signal handler. No closing zero is kept, since length_ goes along to the write.
        while (*text && length_ < sizeof text_)
            text_[length_++] = *text++;
    }
    void WriteTo(int fd) const { WriteAll(fd, text_, length_); }

private:
    char text_[512];
    std::size_t length_ = 0;
};

// A log line from the signal handler, in the log's own format.
void WriteSignalLogLine(int fd, char kind, const char* text)
{
    // The descriptor is -1 when there is no log to write to, and the text is null for a table row
    // without a log line.
    if (fd < 0 || !text)
        return;
    const TLogLine line(kind, LogStampOf(SignalSafeNow()), kLogTag, text);
    WriteAll(fd, line.WithLineEnd().data(), line.WithLineEnd().size());
}

void WriteSignalScreenLine(const char* text)
{
    TFixedText line;
    line.Add(text);
    line.Add("\n");
    line.WriteTo(1);
}

// External leaves the switch and shares the last return with any value outside the listed kinds,
// so the result is always a valid table index.
int CrashRowOfFatal(TFatalKind kind)
{
    switch (kind) {
    case TFatalKind::AccessViolation: return CrashRow::AccessViolation;
    case TFatalKind::StackOverflow: return CrashRow::StackOverflow;
    case TFatalKind::MathError: return CrashRow::MathError;
    case TFatalKind::IntegerError: return CrashRow::Unknown;
    case TFatalKind::Privilege: return CrashRow::Privilege;
    case TFatalKind::External: break;
    }
    return CrashRow::ExternalException;
}

// Runs in the signal handler: signal-safe calls only. No trap mail from here.
void OnFatal(TFatalKind kind)
{
    ReportFatalSignal(kind);
}

} // namespace

int CrashRowOf(std::exception_ptr error)
{
    // Rethrowing a null pointer is not allowed, so it is sorted out first.
    if (!error)
        return CrashRow::Unknown;
    try {
        // Throwing the error again lets the handlers tell its type. The first one that fits wins,
        // so a handler for a derived type has to stand above one for its base. std::bad_alloc has
        // its own handler because a failed new raises that and not EOutOfMemory.
        std::rethrow_exception(error);
    } catch (const EControlC&) {
        return CrashRow::ControlC;
    } catch (const EAbort&) {
        return CrashRow::Abort;
    } catch (const EOutOfMemory&) {
        return CrashRow::OutOfMemory;
    } catch (const std::bad_alloc&) {
        return CrashRow::OutOfMemory;
    } catch (const EMathError&) {
        return CrashRow::MathError;
    } catch (const EInOutError&) {
        return CrashRow::InOutError;
    } catch (const EConvertError&) {
        return CrashRow::ConvertError;
    } catch (const EInvalidPointer&) {
        return CrashRow::InvalidPointer;
    } catch (const EAccessViolation&) {
        return CrashRow::AccessViolation;
    } catch (const EPrivilege&) {
        return CrashRow::Privilege;
    } catch (const EStackOverflow&) {
        return CrashRow::StackOverflow;
    } catch (const EPropReadOnly&) {
        return CrashRow::PropReadOnly;
    } catch (const EPropWriteOnly&) {
        return CrashRow::PropWriteOnly;
    } catch (const EExternalException&) {
        return CrashRow::ExternalException;
    } catch (...) {
        return CrashRow::Unknown;
    }
}

void ReportCrashRow(TDaemon& daemon, int row)
{
    // A number outside 1 to 14 is reported as Unknown; 0 and 15 both give row 14. This keeps the
    // empty row 0 from being used.
    const TCrashRow& entry = kCrashTable[row >= 1 && row <= kCrashRows ? row : CrashRow::Unknown];
    try {
        WriteRowScreen(daemon, entry);
        // A row without a log text, such as OutOfMemory, still leaves the first and the closing
        // line in the log.
        if (entry.Log)
            ReportLog(daemon, '!', entry.Log);
        WriteHelpBlock();
    } catch (...) {
        // Even without memory for the screen, the closing line and the exit follow.
    }
    ReportLog(daemon, '=', kClosingLogLine);
    SendTrapMail(daemon);
    // Leaves by throwing TProgramExit, so it must stay outside the try block above, whose
    // catch-all would swallow the exit. The mail has to come before it for the same reason:
    // nothing after this line runs.
    ExitProgram(1);
}

void ReportException(TDaemon& daemon, std::exception_ptr error)
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const TProgramExit&) {
            // An exit already asked for is no crash: it passes through with its own exit code and
            // without a report. Other types fall through to the report below.
            throw;
        } catch (...) {
            // Any other error is told by its crash row below.
        }
    }
    ReportCrashRow(daemon, CrashRowOf(error));
}

// Unlike ReportCrashRow it does not clear the screen, so what was written while the configuration
// was read stays visible above the report. The log lines and the mail lie before ExitProgram,
// which throws.
void ReportConfigError(TDaemon& daemon)
{
    try {
        TConsole& con = Con();
        for (const char* line : kConfigErrorLines)
            con.WriteLn(line);
        con.WriteLn();
        ReportLog(daemon, '!', kConfigErrorLog);
        WriteHelpBlock();
    } catch (...) {
        // Even with the console gone, the closing line and the exit follow.
    }
    ReportLog(daemon, '=', kClosingLogLine);
    SendTrapMail(daemon);
    ExitProgram(1);
}

void ReportFatalSignal(TFatalKind kind)
{
    const TCrashRow& row = kCrashTable[CrashRowOfFatal(kind)];
    // Restored first, so the lines below stay on the terminal's own screen.
    ConsoleEmergencyRestore();
    SignalSafeClearBelow();
    const int slot = crashLogSlot.load();
    // Opened anew by name instead of using the TLogfile object, whose state is unknown at the
    // moment of the signal. Without a prepared path the log is -1 and the log lines are skipped.
    const int log = slot >= 0 ? SignalSafeOpenAppend(crashLogPaths[slot]) : -1;
    WriteSignalScreenLine("");
    WriteSignalScreenLine(kHeading);
    WriteSignalLogLine(log, '!', kFirstLogLine);
    for (const char* line : row.Screen)
        if (line)
            WriteSignalScreenLine(line);
    WriteSignalLogLine(log, '!', row.Log);
    WriteSignalScreenLine("");
    for (const char* line : kHelpBlock)
        WriteSignalScreenLine(line);
    WriteSignalScreenLine("");
    WriteSignalLogLine(log, '=', kClosingLogLine);
    SignalSafeClose(log);
    // ExitProgram cannot be used here, as its exception must not leave a signal handler.
    SignalSafeExit(1);
}

void InstallSignalHandlers()
{
    // The thread id is stored before the flag that allows it to be read, and the UTC offset is
    // noted before the handlers go in, so a signal right afterwards finds it ready.
    mainThread = std::this_thread::get_id();
    mainThreadKnown = true;
    NoteUtcOffset();
    InstallCrashSignals(OnFatal);
}

void CheckBreak(const TDaemon& daemon)
{
    // Other threads leave the signal for the main thread to take. It also means that, once the
    // handlers are installed, only one thread writes the path buffers. Before that, no thread is
    // turned away here.
    if (mainThreadKnown && std::this_thread::get_id() != mainThread)
        return;
    // Keeps what the fatal-signal report needs up to date.
    NoteUtcOffset();
    NoteCrashLog(daemon.Log);
    if (TakeBreakSignal())
        throw EControlC("ControlC");
}
