// Tells on the console when the writes to one output (the log, the trace) begin to fail and when
// they work again, so that a full disk is seen without ending the daemon.
#pragma once

#include <string>

class TWriteNotice {
public:
    // What names the output in the console lines, for example "log file /var/velkodar.log".
    explicit TWriteNotice(std::string what);

    // The outcome of one write (error: its errno value). The first failure of a run of failures
    // and the first success after it each give one console line. The caller serialises the calls.
    void Note(bool written, int error);

private:
    std::string what_;
    bool failing_ = false;
};
