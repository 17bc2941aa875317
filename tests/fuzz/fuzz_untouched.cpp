// Fuzz target: any configuration the daemon reads, loaded and saved by the editor's core without
// a change, keeps the daemon's view but for the changes an untouched save may make.
#include "DaemonView.h"

#include "IniFiles.h"
#include "Paths.h"
#include "TempDir.h"
#include "TextFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string& WorkDir()
{
    static const TTempDir dir("vkdfuzz-untouched-");
    static const std::string path = [] {
        std::filesystem::current_path(dir.Path());
        return dir.Path().string();
    }();
    return path;
}

// The save writes the kill list file the configuration names: only names inside the working
// directory are taken.
bool KillListFileInside(const std::string& text)
{
    const auto ini = TAsciiIniFile::FromText(text, TIniVariant::Setup);
    return ini.ReadString("shutdown", "ShutdownKillListFile", "kill").find('/') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!KillListFileInside(text))
        return 0;
    const std::string& dir = WorkDir();
    const std::string cfg = JoinPath(dir, "velkodar.cfg");
    WriteText(cfg, text);
    const auto expected = untouched::WithAllowedChanges(untouched::DaemonView(text, dir), text, dir);
    try {
        untouched::SaveUntouched(dir);
    } catch (const std::exception&) {
        return 0; // a save that refuses writes nothing
    }
    const auto view = untouched::DaemonView(ReadText(cfg), dir);
    if (view != expected) {
        for (std::size_t i = 0; i < std::max(view.size(), expected.size()); ++i) {
            const std::string a = i < expected.size() ? expected[i] : "";
            const std::string b = i < view.size() ? view[i] : "";
            if (a != b)
                std::fprintf(stderr, "before: %s\nafter:  %s\n", a.c_str(), b.c_str());
        }
        std::abort();
    }
    return 0;
}
