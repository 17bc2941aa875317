/*
 * Runs a private X server with a window manager and answers questions about the windows on it by
 * calling command-line X tools and parsing their printed text. Start must succeed first: it learns
 * the display number from Xvfb and stores it in display_, which Environment then hands to the
 * programs started later. The window queries go through Run, which blocks until the tool ends, and
 * they report a failed lookup as an empty string, false or nullopt. Window ids are passed about as
 * decimal strings.
 */
#include "support_desktop.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>

namespace {

// Window ids as xdotool prints them (decimal), whatever form a tool gave.
QString DecimalId(const QString& id)
{
    // xwininfo and xprop print hexadecimal ids, so "0x1a" becomes "26" and can be compared as text
    // with an id from xdotool. Text that is not a number gives an empty string.
    bool ok = false;
    const qulonglong value = id.startsWith("0x") ? id.mid(2).toULongLong(&ok, 16) : id.toULongLong(&ok, 10);
    return ok ? QString::number(value) : QString();
}

} // namespace

// Reports the first tool not found on the PATH; nullopt means that all were found.
std::optional<QString> DesktopToolsMissing()
{
    for (const char* tool : { "Xvfb", "openbox", "xdotool", "xwininfo", "xprop" })
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QString(tool) + " is missing: run scripts/deps";
    return std::nullopt;
}

TDesktop::TDesktop() = default;

TDesktop::~TDesktop()
{
    // openbox is a client of the X server, so it is stopped before the server goes away. A process
    // that never started, as after a failed Start, is skipped.
    for (QProcess* p : { &openbox_, &xvfb_ }) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(20000)) {
            p->kill();
            p->waitForFinished(20000);
        }
    }
}

QProcessEnvironment DesktopEnvironment(const std::string& home, const QString& display)
{
    // Starts empty rather than from the caller's environment, so a variable not named here does
    // not reach the programs.
    QProcessEnvironment env;
    for (const char* name : { "PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
        if (const char* value = std::getenv(name))
            env.insert(name, value);
    env.insert("HOME", QString::fromStdString(home));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home));
    // No session bus: the xcb platform's search for one leaks inside libdbus.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // display_ is still empty when Xvfb itself is started, so the server gets no DISPLAY.
    if (!display.isEmpty()) {
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
    }
    return env;
}

QProcessEnvironment TDesktop::Environment() const
{
    return DesktopEnvironment(home_.Path().string(), display_);
}

bool TDesktop::Start()
{
    // The server picks a free display number itself and writes it to the descriptor.
    xvfb_.setProcessEnvironment(Environment());
    // Descriptor 1 is standard output, where QProcess can read the number.
    xvfb_.start("Xvfb", { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24" });
    if (!xvfb_.waitForStarted(20000)) {
        error_ = "cannot start Xvfb";
        return false;
    }
    QByteArray number;
    // The number may arrive in pieces, so reading goes on to the newline; a timeout or the
    // server's exit also ends the loop. "99" and a newline give the display ":99".
    while (!number.contains('\n') && xvfb_.waitForReadyRead(30000))
        number += xvfb_.readAllStandardOutput();
    if (number.trimmed().isEmpty()) {
        error_ = "Xvfb named no display: " + QString::fromLocal8Bit(xvfb_.readAllStandardError());
        return false;
    }
    display_ = ":" + QString::fromLatin1(number.trimmed());

    // Environment is asked again because display_ is now set.
    openbox_.setProcessEnvironment(Environment());
    openbox_.start("openbox", { "--sm-disable" });
    if (!openbox_.waitForStarted(20000)) {
        error_ = "cannot start openbox";
        return false;
    }
    // The window manager runs once it has put its check window on the root.
    if (!WaitUntil([this] { return Run("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK" }).contains("window id"); })) {
        error_ = "openbox did not come up: " + QString::fromLocal8Bit(openbox_.readAllStandardError());
        return false;
    }
    return true;
}

// Exit code and error output are not looked at: a tool that cannot start gives an empty string,
// and one that times out gives what it had printed so far.
QString TDesktop::Run(const QString& program, const QStringList& args) const
{
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    while (out.endsWith('\n'))
        out.chop(1);
    return out;
}

// The condition is tested before the clock, so it runs at least once even with 0 seconds. The time
// limit is checked between calls, so a slow condition can overrun it.
bool TDesktop::WaitUntil(const std::function<bool()>& condition, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > seconds * 1000LL)
            return false;
        QThread::msleep(100);
    }
    return true;
}

std::optional<QString> TDesktop::WaitForWindow(const QString& title, int seconds) const
{
    QString found;
    // xdotool takes the name as a pattern. The anchors keep "Setup" from matching "Setup 2", and
    // escaping makes a dot in the title literal.
    const QString pattern = "^" + QRegularExpression::escape(title) + "$";
    WaitUntil(
        [&] {
            // If several windows match, the first id printed is kept.
            found = Run("xdotool", { "search", "--onlyvisible", "--name", pattern }).section('\n', 0, 0).trimmed();
            return !found.isEmpty();
        },
        seconds);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QString TDesktop::ActiveWindow() const
{
    return Run("xdotool", { "getactivewindow" }).trimmed();
}

QString TDesktop::Title(const QString& window) const
{
    return Run("xdotool", { "getwindowname", window });
}

QString TDesktop::Frame(const QString& window) const
{
    // A window manager that decorates a window puts it inside a frame window of its own, which the
    // tree output shows as the parent. For example, 0x40000a is returned as "4194314".
    const QRegularExpressionMatch m =
        QRegularExpression("Parent window id: (0x[0-9a-fA-F]+)").match(Run("xwininfo", { "-id", window, "-tree" }));
    return m.hasMatch() ? DecimalId(m.captured(1)) : QString();
}

std::optional<QPoint> TDesktop::FramePosition(const QString& window) const
{
    const QString frame = Frame(window);
    if (frame.isEmpty())
        return std::nullopt;
    // The output has one NAME=value pair to a line, so the patterns need the multiline option to
    // anchor at line ends. A minus sign is allowed, since a frame can lie partly off the screen.
    const QString shell = Run("xdotool", { "getwindowgeometry", "--shell", frame });
    const QRegularExpressionMatch x =
        QRegularExpression("^X=(-?\\d+)$", QRegularExpression::MultilineOption).match(shell);
    const QRegularExpressionMatch y =
        QRegularExpression("^Y=(-?\\d+)$", QRegularExpression::MultilineOption).match(shell);
    if (!x.hasMatch() || !y.hasMatch())
        return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

std::optional<QPoint> TDesktop::ClientPosition(const QString& window) const
{
    // This is the corner of the window's own area, inside any frame, so it can differ from
    // FramePosition by the border and title bar.
    const QString info = Run("xwininfo", { "-id", window });
    const QRegularExpressionMatch x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
    const QRegularExpressionMatch y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
    if (!x.hasMatch() || !y.hasMatch())
        return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

bool TDesktop::Viewable(const QString& window) const
{
    // X calls a window viewable when it and all its ancestors are mapped, so an unmapped frame
    // also gives false.
    return Run("xwininfo", { "-id", window }).contains("Map State: IsViewable");
}

QString TDesktop::State(const QString& window) const
{
    // Gives the state's word, such as "Normal" or "Iconic", or an empty string if the property is
    // not set.
    const QRegularExpressionMatch m =
        QRegularExpression("window state: (\\w+)").match(Run("xprop", { "-id", window, "WM_STATE" }));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString TDesktop::TransientFor(const QString& window) const
{
    const QRegularExpressionMatch m =
        QRegularExpression("window id # (0x[0-9a-fA-F]+)").match(Run("xprop", { "-id", window, "WM_TRANSIENT_FOR" }));
    return m.hasMatch() ? DecimalId(m.captured(1)) : QString();
}
