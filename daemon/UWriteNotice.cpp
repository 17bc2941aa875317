/*
 * Reduces write outcomes to console lines at their changes, by comparing each with failing_.
 */
#include "UWriteNotice.h"

#include "Console.h"

#include <cstring>
#include <utility>

namespace {

void ConsoleLine(const std::string& text)
{
    TConsole& con = Con();
    // Ends a partly written line first, so that ClrEol and the notice work on a fresh one.
    if (con.WhereX() > 1)
        con.WriteLn();
    con.ClrEol();
    con.WriteLn(text);
}

} // namespace

TWriteNotice::TWriteNotice(std::string what)
    : what_(std::move(what))
{
}

void TWriteNotice::Note(bool written, int error)
{
    if (written == !failing_)
        return;
    failing_ = !written;
    if (failing_)
        ConsoleLine("cannot write " + what_ + ": " + std::strerror(error) + ".");
    else
        ConsoleLine(what_ + " is written again.");
}
