// popup.exe: shows the note that a note event's parameters carry, in a window until it is closed.
#include "Files.h"
#include "upopup.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

bool HasDisplay()
{
    for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" }) {
        if (const auto value = GetEnv(name); value && !value->empty())
            return true;
    }
    return false;
}

// Qt ends the program with abort() when its platform cannot start (a display that does not
// answer): say so and end with 1 instead.
void EndOnFatal(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        std::fputs("popup.exe: cannot show the note: no display could be opened\n", stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const std::optional<TPopupNote> note = ParsePopupArgs(args);
    if (!note) {
        std::fputs(PopupUsage, stderr);
        return 2;
    }
    if (!HasDisplay()) {
        std::fputs("popup.exe: cannot show the note: no display (DISPLAY is not set)\n", stderr);
        return 1;
    }
    qInstallMessageHandler(EndOnFatal);
    QApplication app(argc, argv);
    QString text;
    int code = 0;
    try {
        text = NoteTextOf(*note);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "popup.exe: %s\n", e.what());
        text = QString::fromStdString(e.what());
        code = 1;
    }
    TPopupWindow window(text);
    window.show();
    int beeps = note->Beeps;
    QTimer beeper;
    QObject::connect(&beeper, &QTimer::timeout, [&] {
        if (beeps-- > 0)
            QApplication::beep();
        else
            beeper.stop();
    });
    beeper.start(300);
    if (beeps > 0) {
        QApplication::beep();
        --beeps;
    }
    window.exec();
    return code;
}
