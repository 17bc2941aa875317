/*
 * Turns a program name and a parameter text into a command and hands it to the spawn functions.
 * PlanCommand is the shared route of session starts and waited runs: the command processor goes to
 * ShellCommand, any other program through SplitShellWords to ProgramCommand, which looks up the
 * file. A planning failure travels in the command's Code, so callers test it before they spawn.
 * Sessions() picks the installed implementation, or else one lasting system object.
 */
#include "Sessions.h"

#include "AsciiCase.h"
#include "Files.h"
#include "ProcessSpawn.h"
#include "ShellWords.h"

#include <atomic>
#include <cerrno>
#include <string_view>

namespace {

constexpr const char* kShell = "/bin/sh";
constexpr const char* kNoProgramMessage = "Error: no program to start.";
constexpr const char* kUnmatchedQuoteMessage = "Error: unmatched quote in the parameters: ";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string DropLeadingBlanks(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return text.substr(start);
}

// True when the text's first word is the given one (letters in any case).
bool StartsWithWord(const std::string& text, std::string_view word)
{
    // The word must end at a blank or at the end of the text: "detach" and "DETACH prog" match,
    // "detached prog" does not.
    return text.size() >= word.size() && SameTextAscii(std::string_view(text).substr(0, word.size()), word) &&
        (text.size() == word.size() || IsBlank(text[word.size()]));
}

// A directory as an absolute path; the empty text stands for the current directory and the
// root is the empty text, so that Dir + "/" + name is always a path.
std::string AbsoluteDir(const std::string& dir)
{
    if (!dir.empty() && dir.front() == '/')
        return dir;
    const std::string cwd = GetCurrentDir();
    return dir.empty() ? cwd : cwd + "/" + dir;
}

// Also wraps plain start results: with code 0 it gives a result that counts as started and has
// SessionId 0.
TSessionResult Failure(int code, std::string message = {})
{
    TSessionResult result;
    result.Code = code;
    result.Message = std::move(message);
    return result;
}

TCommand BadCommand(std::string message)
{
    TCommand command;
    command.Code = kErrBadCommand;
    command.Message = std::move(message);
    return command;
}

// The program of Words[0] with the rest of the words as its arguments.
TCommand ProgramCommand(const std::string& base, const std::vector<std::string>& words)
{
    // An empty first word can come from a quoted empty string, as in /c detach "", so testing for
    // an empty list alone is not enough.
    if (words.empty() || words.front().empty())
        return BadCommand(kNoProgramMessage);
    TCommand command;
    const auto path = FindProgram(base, words.front());
    if (!path) {
        command.Code = kErrFileNotFound;
        return command;
    }
    command.Path = *path;
    command.Argv = words;
    return command;
}

// The command processor: "/c" runs the rest with the shell, "/c detach" starts a program
// detached, anything else becomes the shell's arguments.
TCommand ShellCommand(const std::string& base, const std::string& parameters)
{
    // No blank is needed after the "/c": both "/C echo hi" and "/cecho hi" leave the line "echo
    // hi".
    if (parameters.size() >= 2 && parameters[0] == '/' && LowerAscii(parameters[1]) == 'c') {
        const std::string line = DropLeadingBlanks(parameters.substr(2));
        if (StartsWithWord(line, "detach")) {
            // 6 is the length of "detach"; the splitter skips the blanks that follow, so "detach
            // prog a" gives the words prog and a.
            const auto words = SplitShellWords(line.substr(6));
            if (!words)
                return BadCommand(kUnmatchedQuoteMessage + parameters);
            TCommand command = ProgramCommand(base, *words);
            // Set even when the lookup failed, which is harmless because callers look at Code
            // before Detach.
            command.Detach = true;
            return command;
        }
        TCommand command;
        command.Path = kShell;
        // The line stays one unsplit argument, so the shell itself handles its quotes, variables,
        // pipes and redirections.
        command.Argv = { "sh", "-c", line };
        return command;
    }
    const auto words = SplitShellWords(parameters);
    if (!words)
        return BadCommand(kUnmatchedQuoteMessage + parameters);
    TCommand command;
    command.Path = kShell;
    // Argv[0] is the shell's own name; the split parameters follow it. With empty parameters the
    // shell starts without arguments.
    command.Argv = { "sh" };
    command.Argv.insert(command.Argv.end(), words->begin(), words->end());
    return command;
}

// What a start of the program text with the parameter text runs, Base being its directory.
TCommand PlanCommand(const std::string& base, const std::string& program, const std::string& parameters)
{
    if (program.empty())
        return BadCommand(kNoProgramMessage);
    if (IsCommandProcessor(program))
        return ShellCommand(base, parameters);
    auto words = SplitShellWords(parameters);
    if (!words)
        return BadCommand(kUnmatchedQuoteMessage + parameters);
    // The program goes in after the split and as one word, so a path with blanks needs no quotes.
    words->insert(words->begin(), program);
    return ProgramCommand(base, *words);
}

bool NamesDesktopObject(const std::string& id)
{
    if (id.empty() || (id.size() >= 2 && id.front() == '<' && id.back() == '>'))
        return false;
    return FileExists(id) || DirectoryExists(id);
}

ISessions& SystemSessions()
{
    // Never destroyed: start threads may still start programs while the process ends.
    static auto* const sessions = new TProcessSessions();
    return *sessions;
}

// Null means the system's sessions. The pointer is not owned here, so an installed object must
// outlive its use.
std::atomic<ISessions*> currentSessions { nullptr };

} // namespace

bool IsCommandProcessor(const std::string& program)
{
    // Both kinds of slash end the directory part: "C:\WINDOWS\CMD.EXE" leaves "CMD.EXE", which
    // matches in any letter case.
    const auto slash = program.find_last_of("/\\");
    const std::string_view name =
        slash == std::string::npos ? std::string_view(program) : std::string_view(program).substr(slash + 1);
    return SameTextAscii(name, "cmd.exe");
}

TProcessSessions::TProcessSessions(std::string opener)
    : opener_(std::move(opener))
{
}

TSessionResult TProcessSessions::StartProcessSession(
    const std::string& dir, const std::string& program, const std::string& parameters, bool related)
{
    // Tested before the program is looked up, so that a missing directory is reported as such and
    // not as a missing program.
    if (!dir.empty() && !DirectoryExists(dir))
        return Failure(kErrPathNotFound);
    const std::string base = AbsoluteDir(dir);
    const TCommand command = PlanCommand(base, program, parameters);
    if (command.Code != 0)
        return Failure(command.Code, command.Message);
    // The empty text leaves the child in the current directory; otherwise it gets the same
    // absolute directory that the lookup used.
    const std::string childDir = dir.empty() ? std::string() : base;
    // A "/c detach" command overrides related: the caller then gets SessionId 0 and has nothing to
    // pass to StopSession.
    if (command.Detach || !related)
        return Failure(SpawnDetached(command, childDir));
    const TSpawnResult spawned = SpawnRelated(command, childDir);
    TSessionResult result = Failure(spawned.Code);
    if (spawned.Code == 0)
        result.SessionId = static_cast<std::uint32_t>(spawned.Pid);
    return result;
}

int TProcessSessions::StopSession(std::uint32_t id)
{
    return TerminateRelated(static_cast<pid_t>(id));
}

TRunResult TProcessSessions::RunAndWait(
    const std::string& program, const std::string& parameters, bool foregroundTerminal)
{
    TRunResult result;
    const TCommand command = PlanCommand(AbsoluteDir({}), program, parameters);
    if (command.Code != 0) {
        result.Code = command.Code;
        result.Message = command.Message;
        return result;
    }
    // A detached program is not waited for. Exit code 0 stands for its successful start, so that
    // Succeeded() holds; after a failed start it stays -1.
    if (command.Detach) {
        result.Code = SpawnDetached(command, {});
        if (result.Code == 0)
            result.ExitCode = 0;
        return result;
    }
    const TWaitResult waited = SpawnAndWait(command, foregroundTerminal);
    result.Code = waited.Code;
    result.ExitCode = waited.ExitCode;
    return result;
}

bool TProcessSessions::OpenDesktopObject(const std::string& id)
{
    if (!NamesDesktopObject(id))
        return false;
    // The id is passed as a ready word and never split, so blanks and quotes in a path need no
    // escaping.
    const TCommand command = ProgramCommand(AbsoluteDir({}), { opener_, id });
    return command.Code == 0 && SpawnDetached(command, {}) == 0;
}

ISessions& Sessions()
{
    // Loaded once, so that the null test and the use see the same pointer even if another thread
    // calls SetSessions between them.
    ISessions* const installed = currentSessions.load();
    return installed ? *installed : SystemSessions();
}

void SetSessions(ISessions* sessions)
{
    currentSessions.store(sessions);
}
