// The stand-in note program: its command line and its window.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QPlainTextEdit;

// What the command line asks for: an optional "-bN" (N beeps), then the note's text, or "-f"
// and the name of a file that holds it (as one word "-fFILE" or as two words).
struct TPopupNote {
    int Beeps = 0;
    bool FromFile = false;
    QString Text; // the note's text, or the file's name when FromFile
};

// The note the arguments (without the program name) ask for; none for an empty command line.
// Several text words are joined by one blank.
std::optional<TPopupNote> ParsePopupArgs(const QStringList& args);

// The note's lines as the window shows them; raises std::runtime_error for a file that cannot
// be read.
QString NoteTextOf(const TPopupNote& note);

// The usage line printed for a command line without a note.
extern const char* const PopupUsage;

// A window that shows the note until it is closed.
class TPopupWindow : public QDialog {
public:
    explicit TPopupWindow(const QString& text);
    QPlainTextEdit* Text;
};
