// A program on a terminal of its own for end-to-end tests: the one pane of a tmux server on a
// private socket, driven with send-keys and read back with capture-pane.
#pragma once

#include "PollUntil.h"
#include "RunCommand.h"
#include "ShellWords.h"
#include "TempDir.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// What the pane runs, and on what terminal.
struct TTmuxStart {
    std::string Command {}; // a /bin/sh command
    int Columns = 80;
    int Lines = 25;
    std::vector<std::string> Environment {}; // NAME=value settings for the command
    std::string Directory {}; // its current directory; the test's own when empty
};

// What a capture of the pane holds.
struct TTmuxCapture {
    bool Escapes = false; // the colour and attribute escape sequences as well
    bool History = false; // the lines scrolled out of the screen as well
};

// The server's socket and configuration live in a temporary directory of the session's own. The
// pane stays after its program ended, so that the last screen can still be read; the server is
// killed when the object goes.
class TTmuxSession {
public:
    TTmuxSession()
        : dir_("vkd-tmux-")
    {
        std::ofstream(dir_ / "tmux.conf") << "set -g remain-on-exit on\nset -g default-shell /bin/sh\n";
    }
    ~TTmuxSession()
    {
        if (started_)
            RunCommand(Tmux("kill-server"));
    }
    TTmuxSession(const TTmuxSession&) = delete;
    TTmuxSession& operator=(const TTmuxSession&) = delete;

    static bool Available() { return RunCommand("tmux -V").has_value(); }

    // Starts the server with the command in its one pane; false when tmux could not.
    bool Start(const TTmuxStart& start)
    {
        std::string command = start.Command;
        if (!start.Environment.empty()) {
            std::string settings = "export";
            for (const auto& setting : start.Environment)
                settings += " " + ShellWord(setting);
            command = settings + "; " + command;
        }
        std::string arguments = "new-session -d -s " + kName + " -x " + std::to_string(start.Columns) + " -y " +
            std::to_string(start.Lines);
        if (!start.Directory.empty())
            arguments += " -c " + ShellWord(start.Directory);
        started_ = true;
        return RunCommand(Tmux(arguments + " " + ShellWord(command))).has_value();
    }

    // The pane's text, each line ended by a line feed.
    std::string Capture(const TTmuxCapture& what = {}) const
    {
        return RunCommand(Tmux(std::string("capture-pane -p -t ") + kName + (what.Escapes ? " -e" : "") +
                              (what.History ? " -S -" : "")))
            .value_or("");
    }
    // The pane's text on which the last wait ended: a program that redraws its screen from time
    // to time may show it differently at the next capture.
    const std::string& Shown() const { return shown_; }
    // True when the capture holds every text.
    static bool ShowsAll(const std::string& capture, const std::vector<std::string>& texts)
    {
        for (const auto& text : texts)
            if (capture.find(text) == std::string::npos)
                return false;
        return true;
    }
    // The lines of a capture.
    static std::vector<std::string> Lines(const std::string& capture)
    {
        std::vector<std::string> lines;
        std::istringstream in(capture);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Keys by their tmux names, separated by blanks ("a Up Enter C-c F1").
    bool SendKeys(const std::string& keys) const
    {
        std::string arguments = "send-keys -t " + kName;
        std::istringstream names(keys);
        for (std::string name; names >> name;)
            arguments += " " + ShellWord(name);
        return RunCommand(Tmux(arguments)).has_value();
    }
    // The text typed as it is, without key names.
    bool SendText(const std::string& text) const
    {
        return RunCommand(Tmux("send-keys -t " + kName + " -l " + ShellWord(text))).has_value();
    }
    bool Resize(int columns, int lines) const
    {
        return RunCommand(
            Tmux("resize-window -t " + kName + " -x " + std::to_string(columns) + " -y " + std::to_string(lines)))
            .has_value();
    }
    // True once the pane's program has ended.
    bool Exited() const { return RunCommand(Tmux("display-message -p -t " + kName + " '#{pane_dead}'")) == "1\n"; }

    // Each wait is false when the pane still does not show what it waits for after the seconds.
    bool WaitFor(const std::function<bool(const std::string&)>& condition, int seconds = kSeconds,
        const TTmuxCapture& what = {}) const
    {
        return PollUntil(
            [&] {
                shown_ = Capture(what);
                return condition(shown_);
            },
            seconds);
    }
    bool WaitForText(const std::string& text, int seconds = kSeconds) const { return WaitForTexts({ text }, seconds); }
    bool WaitForTexts(const std::vector<std::string>& texts, int seconds = kSeconds) const
    {
        return WaitFor([&](const std::string& pane) { return ShowsAll(pane, texts); }, seconds);
    }
    bool WaitGone(const std::string& text, int seconds = kSeconds) const
    {
        return WaitFor([&](const std::string& pane) { return pane.find(text) == std::string::npos; }, seconds);
    }
    bool WaitForExit(int seconds = kSeconds) const
    {
        return PollUntil([&] { return Exited(); }, seconds);
    }

private:
    static constexpr int kSeconds = 20;
    inline static const std::string kName = "test";

    // A tmux command line for this server, also when the test itself runs inside tmux.
    std::string Tmux(const std::string& arguments) const
    {
        return "env -u TMUX tmux -S " + ShellWord((dir_ / "socket").string()) + " -f " +
            ShellWord((dir_ / "tmux.conf").string()) + " " + arguments;
    }

    TTempDir dir_;
    bool started_ = false;
    mutable std::string shown_;
};
