// The exception classes both programs raise and report, each with its message.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// Break signal: Ctrl+C at the console or SIGTERM from another process.
class EControlC : public Exception {
    using Exception::Exception;
};
class EAbort : public Exception {
    using Exception::Exception;
};
class EOutOfMemory : public Exception {
    using Exception::Exception;
};
// Floating-point faults.
class EMathError : public Exception {
    using Exception::Exception;
};
// Input/output error of a text-file operation.
class EInOutError : public Exception {
public:
    EInOutError(const std::string& message, int code = 0)
        : Exception(message)
        , ErrorCode(code)
    {
    }
    int ErrorCode;
};
// Text that is no number, date or time; an impossible date.
class EConvertError : public Exception {
    using Exception::Exception;
};
class EInvalidPointer : public Exception {
    using Exception::Exception;
};
class EAccessViolation : public Exception {
    using Exception::Exception;
};
class EPrivilege : public Exception {
    using Exception::Exception;
};
class EStackOverflow : public Exception {
    using Exception::Exception;
};
class EPropReadOnly : public Exception {
    using Exception::Exception;
};
class EPropWriteOnly : public Exception {
    using Exception::Exception;
};
// Any other fault signalled by the operating system.
class EExternalException : public Exception {
    using Exception::Exception;
};
// Integer division by zero (reported as an unknown kind).
class EDivByZero : public Exception {
    using Exception::Exception;
};
