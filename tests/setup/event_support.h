// Test support: the main form inside the process (never shown), loading and saving a
// configuration in a temporary directory of its own, with its boxes answered in advance.
#pragma once

#include "TempDir.h"
#include "TextFiles.h"
#include "umain.h"
#include "uscripteddialogs.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

// The keys of one section of an INI text (the last of a key written twice).
inline std::map<std::string, std::string> IniSection(const std::string& text, const std::string& name)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + name + "]";
            continue;
        }
        const auto eq = line.find('=');
        if (inside && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

class InProcessEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        // Month/day/year with "/", 24-hour clock; read once per process, before any date text.
        WriteText("country.ini", "[PM_National]\r\nsDate=/\r\nsTime=:\r\niDate=0\r\niLzero=1\r\niTime=1\r\n");
        setenv("USER_INI", Path("country.ini").c_str(), 1);
    }
    void TearDown() override
    {
        main_.reset();
        std::filesystem::current_path(old_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteText(const std::string& name, const std::string& text) const { ::WriteText(dir_ / name, text); }
    std::string ReadText(const std::string& name) const { return ::ReadText(dir_ / name); }

    // Loads the configuration file text as start-up does; the answers go to the coming boxes.
    void Load(const std::string& config, const QStringList& answers = {})
    {
        WriteText("velkodar.cfg", config);
        WriteText("kill", "");
        dialogs_ = std::make_unique<TScriptedDialogs>(answers, QString::fromStdString(Path("dialog.log")));
        main_ = std::make_unique<TFMain>(setup_, *dialogs_);
        setup_.WorkDir = dir_.Path().string();
        setup_.CfgFileName = Path("velkodar.cfg");
        main_->FillColorList();
        main_->LoadConfig();
    }
    // What the Save button does once asked: the shown event stored, then the save.
    void Save()
    {
        main_->StoreEvent(setup_.CurrentEvent);
        main_->SaveConfig();
    }
    // The keys of one section of the saved file.
    std::map<std::string, std::string> Section(const std::string& name) const
    {
        return IniSection(ReadText("velkodar.cfg"), name);
    }
    // Picks entry k of the name combo as a person's pick does (the entry changes).
    void Pick(int k) { main_->CBEName->setCurrentIndex(k); }
    QStringList Entries() const
    {
        QStringList names;
        for (int i = 0; i < main_->CBEName->count(); ++i)
            names << main_->CBEName->itemText(i);
        return names;
    }

    TTempDir dir_ { "vkdsetup-event-" };
    std::filesystem::path old_;
    TSetup setup_;
    std::unique_ptr<TDialogs> dialogs_;
    std::unique_ptr<TFMain> main_;
};

inline std::string FixtureText(const std::string& name)
{
    return ReadText(std::string(VKD_FIXTURES) + "/" + name);
}
