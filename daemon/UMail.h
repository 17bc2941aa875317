// Mail through an outside mail program: notices and the daily log mail. Each mail gets a private
// file of its own in WorkDir ("vkdtmp.<pid>.<n>"); its mail thread runs the mail program with the
// first "$FILE" of EmailPrgParam replaced by the file's path, waits for its end, then deletes it.
#pragma once

#include "UThreads.h"
#include "Ulog.h"

#include <string>

class TDaemon;
struct TPaths;
struct TSettings;

// What mail reaches: the mail settings, WorkDir and the log's path, the log, the mail threads.
struct TMailer {
    const TSettings& Settings;
    const TPaths& Paths;
    TLog& Log;
    TThreadRegistry& Threads;
};
// The daemon's parts that mail reaches.
TMailer MailerOf(TDaemon& daemon);

// Writes the notice into a mail file of its own and starts the mail thread with the mail
// settings of this moment. Raises EInOutError when the file cannot be created (no thread).
void SendEmail(const TMailer& mailer, const std::string& to, const std::string& from, const std::string& subject,
    const std::string& body);
// Takes the mail settings and LogPathName of this moment, then, in a thread of its own, gathers
// today's log lines into a mail file and hands it to the mail thread; returns at once. Call it
// in the thread that owns the settings (the main thread).
void SendLogfile(const TMailer& mailer);
// Waits (at most the given time) until every mail thread started so far has ended.
void WaitForMails(TThreadRegistry& threads, int milliseconds);
// True while a mail thread has not ended.
bool MailsPending(const TThreadRegistry& threads);
