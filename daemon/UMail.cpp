#include "UMail.h"

#include "Clock.h"
#include "CrashSignals.h"
#include "Errors.h"
#include "Files.h"
#include "Paths.h"
#include "Sessions.h"
#include "ShellWords.h"
#include "UDaemon.h"
#include "UMailFile.h"
#include "UUtils.h"
#include "Uerror.h"
#include "Ulog.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMailFileAttempts = 1000;

// What a mail thread needs, copied when it is started: a reread may change the settings meanwhile.
struct TMailJob {
    TMailFile MailFile;
    std::string Program;
    std::string Parameters;
};

// Numbers of the mail files' names, shared by the whole process so that no two of its mails
// try one name.
std::atomic<unsigned> mailFileCounter { 0 };

std::string MailText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// A new private file of its own for each mail; an existing file or link is never reused.
TMailFile CreateMailFile(const std::string& workDir, const std::string& content)
{
    const std::string base = JoinPath(workDir, "vkdtmp") + "." + std::to_string(GetProcessId()) + ".";
    for (int attempt = 0; attempt < kMailFileAttempts; ++attempt) {
        const std::string path = base + std::to_string(mailFileCounter++);
        if (CreatePrivateFile(path, content))
            return TMailFile(path);
        // Another file or link of that name is passed over; any other failure ends the search.
        if (!NameTaken(path))
            break;
    }
    throw EInOutError("cannot create mail file in " + workDir, kErrFileNotFound);
}

// The parameter text with its first "$FILE", in any letter case, replaced; false when none.
bool BuildMailParameters(const std::string& pattern, const std::string& mailFile, std::string& parameters)
{
    static const std::string placeholder = "$FILE";
    const auto pos = UpperStr(pattern).find(placeholder);
    if (pos == std::string::npos)
        return false;
    parameters = pattern.substr(0, pos) + ShellWord(mailFile) + pattern.substr(pos + placeholder.size());
    return true;
}

void SendMailFile(TLog& log, const TMailJob& job)
{
    std::string parameters;
    if (!BuildMailParameters(job.Parameters, job.MailFile.Path(), parameters)) {
        log.Always('!', "cannot send email, emailprg parameter is wrong; $FILE missing.");
        log.Always('!', "parameter was: " + job.Parameters);
        return;
    }
    Trace(2, "emailPrgParam: " + parameters);
    log.Always('#', "starting " + job.Program + " with parameters " + parameters);
    // The mail program runs to its end, so the file is still there while it reads it.
    const TRunResult result = RunAndWait(job.Program, parameters, false);
    if (result.Succeeded())
        log.Always('+', "thread: email send ok.");
    else
        log.Always('!', "cannot send email; " + job.Program + " failed.");
}

// The mail thread: runs the mail program on the file; the file goes with the job.
void iSendEmailFile(TLog& log, TMailJob job)
{
    try {
        Trace(1, "Entry: iSendEmailFile");
        SendMailFile(log, job);
    } catch (...) {
        // A mail thread's failure must not end the daemon; the file is still deleted.
    }
}

// A thread that does not start takes the job, and with it the file, along.
void StartMailThread(const TMailer& mailer, TMailFile mailFile)
{
    TMailJob job { std::move(mailFile), mailer.Settings.EmailPrg, mailer.Settings.EmailPrgParam };
    TLog& log = mailer.Log;
    mailer.Threads.Start(
        TThreadKind::Mail, [&log, job = std::move(job)]() mutable { iSendEmailFile(log, std::move(job)); });
}

struct TLogMailJob {
    std::string WorkDir;
    std::string LogPath;
    std::string To;
    std::string From;
    TMailJob Mail;
};

// Lines from the first one of today's date field to the end; none when there is none.
std::vector<std::string> TodaysLogLines(const std::string& logPath, const std::string& key)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(logPath, lines))
        return {};
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() >= 8 && lines[i].compare(2, 6, key) == 0)
            return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
    return {};
}

void GatherAndSendLog(TLog& log, TLogMailJob job)
{
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    std::vector<std::string> lines = { "To: " + job.To, "From: " + job.From,
        "Subject: Velkodar Logfile " + std::to_string(day) + " " + MonthName(month), "" };
    for (auto& line : TodaysLogLines(job.LogPath, TwoDigits(day) + " " + MonthName(month)))
        lines.push_back(std::move(line));
    job.Mail.MailFile = CreateMailFile(job.WorkDir, MailText(lines));
    log.Always('+', "sending today's logfile via email to " + job.To);
    iSendEmailFile(log, std::move(job.Mail));
}

} // namespace

TMailer MailerOf(TDaemon& daemon)
{
    return { daemon.Settings, daemon.Paths, daemon.Log, daemon.Threads };
}

void SendEmail(const TMailer& mailer, const std::string& to, const std::string& from, const std::string& subject,
    const std::string& body)
{
    TMailFile mailFile = CreateMailFile(mailer.Paths.WorkDir,
        MailText({
            "To: " + to,
            "From: " + from,
            "Subject: " + subject,
            "",
            "Hi, this is your Velkodar. I think you should know that something happend:",
            "",
            body,
            "",
            "Bye, your Velkodar.",
        }));
    mailer.Log.Always('+', "sending email to " + to + "+ subject " + subject);
    StartMailThread(mailer, std::move(mailFile));
}

void SendLogfile(const TMailer& mailer)
{
    const TSettings& settings = mailer.Settings;
    TLogMailJob job { mailer.Paths.WorkDir, mailer.Paths.LogPathName, settings.EmailTo, settings.EmailFrom,
        TMailJob { TMailFile(), settings.EmailPrg, settings.EmailPrgParam } };
    TLog& log = mailer.Log;
    mailer.Threads.Start(TThreadKind::Mail, [&log, job = std::move(job)]() mutable {
        try {
            GatherAndSendLog(log, std::move(job));
        } catch (...) {
            // No file, no mail: a log mail that fails must not end the daemon.
        }
    });
}

void WaitForMails(TThreadRegistry& threads, int milliseconds)
{
    // A break signal cuts the wait short; the caller decides what it means.
    const std::vector<TWaitSource> sources { { BreakSignalFd(), BreakPending },
        { threads.NoneRunningFd(TThreadKind::Mail), [&threads] { return !MailsPending(threads); } } };
    Clock().Wait(milliseconds, sources);
}

bool MailsPending(const TThreadRegistry& threads)
{
    return threads.Running(TThreadKind::Mail) > 0;
}
