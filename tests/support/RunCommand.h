// Runs a shell command for a test (tmux, stty, ...) and returns what it printed.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

// Standard output of the command, or nothing when it could not run or exited non-zero.
inline std::optional<std::string> RunCommand(const std::string& command)
{
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return pclose(pipe) == 0 ? std::optional<std::string>(out) : std::nullopt;
}
