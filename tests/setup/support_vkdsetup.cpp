/*
 * Runs the setup program as a child process and turns what it leaves behind into values a test can
 * check. SetUp lays out three directories; Start writes answers and actions as line files, builds
 * the environment and launches; Finish waits for the end or kills, then collects exit code,
 * standard error and log. These steps share process_ and fixed file names in "out", so runs follow
 * one another, each Finish after its own Start, and a new run replaces the previous one's answers,
 * actions and log. A dump goes to a path the test names in an action, so ReadDump is called
 * separately.
 */
#include "support_vkdsetup.h"
#include "TextFiles.h"
#include "support_desktop.h"

#include <QFile>
#include <QJsonDocument>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Adjacent tabs give an empty field, but a tab at the end adds none: "a\t\tb" gives three fields,
// "a\t" gives one, and an empty line none. Check the size before using an index.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Month/day/year with "/", 24-hour clock with leading zeros.
const char* const kCountry = "[PM_National]\r\nsDate=/\r\nsTime=:\r\niDate=0\r\niLzero=1\r\niTime=1\r\n"
                             "s1159=am\r\ns2359=pm\r\n";

} // namespace

void SetupProgram::SetUp()
{
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "rt");
    // Open to the unprivileged user of some cases.
    const auto open = fs::perms::all;
    // Without the search right on the top directory another user could not reach "work" and "out",
    // however open those are.
    fs::permissions(dir_.Path(),
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
            fs::perms::others_exec);
    fs::permissions(dir_ / "work", open);
    fs::permissions(dir_ / "out", open);
    // Qt expects a runtime directory that is closed to everyone but its owner and complains on
    // standard error about another mode.
    fs::permissions(dir_ / "rt", fs::perms::owner_all);
    WriteText(Out("country.ini"), kCountry);
}

void SetupProgram::TearDown()
{
    // A case may have taken the rights away from "work"; the directory's removal needs them.
    std::error_code ec;
    // The overload with an error code does not throw, so a case that removed "work" itself still
    // gets through its teardown.
    fs::permissions(dir_ / "work", fs::perms::all, ec);
}

// With an empty name the result is the directory itself with a separator at its end, as "/" on
// paths adds one.
std::string SetupProgram::Work(const std::string& name) const
{
    return (dir_ / "work" / name).string();
}
std::string SetupProgram::Out(const std::string& name) const
{
    return (dir_ / "out" / name).string();
}

void SetupProgram::WriteText(const std::string& path, const std::string& text)
{
    ::WriteText(path, text);
}

std::string SetupProgram::ReadText(const std::string& path)
{
    return ::ReadText(path);
}

// symlink_status does not follow a link, so a link whose target is gone still counts as existing.
bool SetupProgram::Exists(const std::string& path)
{
    return fs::exists(fs::symlink_status(path));
}

// When the start fails, the result is a default one (ExitCode -1, no log); Start has already
// recorded the test failure.
TSetupRun SetupProgram::Run(
    const std::vector<std::string>& answers, const std::vector<std::string>& actions, const TRunOptions& options)
{
    if (!Start(answers, actions, options))
        return {};
    return Finish();
}

bool SetupProgram::Start(
    const std::vector<std::string>& answers, const std::vector<std::string>& actions, const TRunOptions& options)
{
    std::string answerText, actionText;
    for (const std::string& a : answers)
        answerText += a + "\n";
    for (const std::string& a : actions)
        actionText += a + "\n";
    WriteText(Out("answers"), answerText);
    WriteText(Out("actions"), actionText);
    // A run that logs nothing would otherwise be read with the lines of the run before it.
    fs::remove(Out("log"));

    // The environment starts empty, so the tester's own variables reach the program only when
    // named here.
    QProcessEnvironment env;
    for (const char* name : { "PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
        if (const char* value = std::getenv(name))
            env.insert(name, value);
    env.insert("HOME", QString::fromStdString(Out()));
    if (options.Desktop) {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", options.Desktop->Display());
        // No session bus: the xcb platform's search for one leaks inside libdbus.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir_ / "rt").string()));
    env.insert("USER_INI", QString::fromStdString(Out("country.ini")));
    if (options.Answers)
        env.insert("VKDSETUP_DIALOGS", QString::fromStdString(Out("answers")));
    env.insert("VKDSETUP_DIALOG_LOG", QString::fromStdString(Out("log")));
    env.insert("VKDSETUP_ACTIONS", QString::fromStdString(Out("actions")));
    // An Etc that holds an empty string still sets ETC, to an empty value; only an Etc without a
    // value leaves it unset.
    if (options.Etc)
        env.insert("ETC", QString::fromStdString(*options.Etc));

    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(QString::fromStdString(options.Cwd.empty() ? Work() : options.Cwd));
    QStringList args;
    QString program = VKD_VKDSETUP;
    // Only root needs to change the user, and only root can; anyone else runs the program
    // directly.
    if (options.Unprivileged && geteuid() == 0) {
        args << "--reuid=nobody"
             << "--regid=nogroup"
             << "--clear-groups" << program;
        // The runtime directory must belong to the user who runs the program.
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Out()));
        // process_ keeps its own copy of the environment, so the changed one must be set again
        // before the start.
        process_.setProcessEnvironment(env);
        program = "setpriv";
    }
    process_.start(program, args);
    // Under setpriv this only shows that setpriv started; if it cannot run the program, that
    // appears later as an exit code.
    if (!process_.waitForStarted(20000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return false;
    }
    return true;
}

// ExitCode is set after a normal exit alone, so it stays -1 after a crash as well as after a kill.
TSetupRun SetupProgram::Finish(int seconds)
{
    TSetupRun run;
    if (!Ended(seconds)) {
        process_.kill();
        // Waiting after the kill lets the process really end, so that its output can be collected
        // and process_ started again.
        process_.waitForFinished();
    } else if (process_.exitStatus() == QProcess::NormalExit) {
        run.ExitCode = process_.exitCode();
    }
    run.Stderr = process_.readAllStandardError().toStdString();
    std::istringstream log(ReadText(Out("log")));
    for (std::string line; std::getline(log, line);)
        run.Log.push_back(SplitTabs(line));
    return run;
}

bool SetupProgram::Ended(int seconds)
{
    // waitForFinished answers false for a process that has already ended.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(seconds * 1000);
}

// A line with form "FMain" and name "EdXHour" gets the key "FMain.EdXHour". A later line with the
// same key replaces the earlier one, and a line that is no JSON object ends up under the empty
// key.
std::map<std::string, QJsonObject> SetupProgram::ReadDump(const std::string& path) const
{
    std::map<std::string, QJsonObject> dump;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) {
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        std::string key = object["form"].toString().toStdString();
        if (object.contains("name"))
            key += "." + object["name"].toString().toStdString();
        dump[key] = object;
    }
    return dump;
}

std::string LogLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& f : fields)
        line += (line.empty() ? "" : " | ") + f;
    return line;
}

// Tries the same change of user as Start, with "test -x" in place of the program. A missing
// setpriv, a directory closed to that user and a refused change all give false.
bool CanRunUnprivileged()
{
    if (geteuid() != 0)
        return true;
    QProcess check;
    check.start("setpriv", { "--reuid=nobody", "--regid=nogroup", "--clear-groups", "test", "-x", VKD_VKDSETUP });
    return check.waitForFinished(20000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}
