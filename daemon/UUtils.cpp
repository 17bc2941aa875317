/*
 * Reports failed deletions on the console and offers small text conversions that return a new
 * string and leave their input unchanged.
 */
#include "UUtils.h"

#include "AsciiCase.h"
#include "Clock.h"
#include "Console.h"
#include "Files.h"

void DeleteFileVerbose(const std::string& path)
{
    const int code = DeleteFileCode(path);
    if (code == 0)
        return;
    if (code == kErrPathNotFound)
        Con().WriteLn("DosDelete: no files to delete.");
    else
        Con().WriteLn("DosDelete error: return code = " + std::to_string(code));
}

std::string TwoDigits(int n)
{
    std::string s = std::to_string(n);
    // 7 becomes "07"; 12 and 123 stay as they are.
    return s.size() == 1 ? "0" + s : s;
}

std::string UpperStr(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        c = UpperAscii(c);
    return r;
}

std::string ReverseStr(const std::string& s)
{
    return std::string(s.rbegin(), s.rend());
}
