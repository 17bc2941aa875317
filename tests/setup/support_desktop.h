// Test support: a desktop of its own for a test, an X server (Xvfb) on a free display with the
// openbox window manager, so that windows get frames, focus and minimising as a person's do;
// read and driven with xdotool, xwininfo and xprop. Everything it starts ends with the object.
#pragma once

#include "TempDir.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

// An environment for the programs a test starts on a display (none: empty): no session bus, the
// home and runtime directory given, the sanitizers' options and PATH of the test.
QProcessEnvironment DesktopEnvironment(const std::string& home, const QString& display);

class TDesktop {
public:
    TDesktop();
    ~TDesktop();
    TDesktop(const TDesktop&) = delete;
    TDesktop& operator=(const TDesktop&) = delete;

    // Starts the X server and the window manager; false (with Error() telling why) when either
    // does not come up within tens of seconds.
    bool Start();
    const QString& Error() const { return error_; }
    // The display's name, ":N".
    const QString& Display() const { return display_; }
    // An environment for programs on the display (no session bus, a home of their own).
    QProcessEnvironment Environment() const;

    // Runs a program on the display to its end; its standard output without the final line break.
    QString Run(const QString& program, const QStringList& args) const;
    // The first visible window whose title is exactly the text, waited for; none after the time.
    std::optional<QString> WaitForWindow(const QString& title, int seconds = 60) const;
    // True when the condition holds within the seconds (checked every 100 ms).
    static bool WaitUntil(const std::function<bool()>& condition, int seconds = 60);
    // The window with the keyboard focus, as the window manager reports it.
    QString ActiveWindow() const;
    QString Title(const QString& window) const;
    // The window manager's frame around a client window, and the frame's place on the screen.
    QString Frame(const QString& window) const;
    std::optional<QPoint> FramePosition(const QString& window) const;
    // The place of a client window's contents on the screen.
    std::optional<QPoint> ClientPosition(const QString& window) const;
    // True when the window is mapped (shown and not minimised).
    bool Viewable(const QString& window) const;
    // The window's ICCCM state: "Normal", "Iconic" or "Withdrawn" (empty when unknown).
    QString State(const QString& window) const;
    // The window that a dialog window is transient for (empty for none).
    QString TransientFor(const QString& window) const;

private:
    TTempDir home_ { "vkddesktop-" }; // HOME and runtime directory of the desktop's programs
    QProcess xvfb_;
    QProcess openbox_;
    QString display_;
    QString error_;
};

// Whether Xvfb, openbox and the X tools are installed (else the reason).
std::optional<QString> DesktopToolsMissing();
