// The exceptions every part of the installer throws, and SilentExit, which
// ends the run with an exit code after the thrower has printed its own
// message. The top-level handler of the entry point turns each of them into
// the process exit code; nothing here prints anything.
#pragma once

#include <exception>
#include <string>

// Base of the library's exceptions: the message is kept as UTF-16 and
// converted to the ANSI code page the first time what() is asked for.
class TException : public std::exception {
public:
    explicit TException(std::wstring message);
    explicit TException(const std::string& ansiMessage);
    const char* what() const noexcept override;
    const std::wstring& Message() const { return m_message; }

private:
    std::wstring m_message;
    mutable std::string m_ansi;
    mutable bool m_converted = false;
};

class AException : public TException {
public:
    using TException::TException;
};

// Base of the failed-API-call exceptions.
class BaseException : public TException {
public:
    using TException::TException;
};

// A failed call with its operation name ("RegOpenKeyExA()"), result code and
// description; the message is the operation's failure message.
template <class Code>
class BaseExceptionEx : public BaseException {
public:
    BaseExceptionEx(std::wstring message, std::wstring operation, Code code, std::wstring description)
        : BaseException(std::move(message)), m_operation(std::move(operation)), m_code(code),
          m_description(std::move(description)) {}
    const std::wstring& Operation() const { return m_operation; }
    Code ResultCode() const { return m_code; }
    const std::wstring& Description() const { return m_description; }

private:
    std::wstring m_operation;
    Code m_code;
    std::wstring m_description;
};

class ComException : public BaseExceptionEx<long> {
public:
    using BaseExceptionEx<long>::BaseExceptionEx;
};

class RegException : public BaseExceptionEx<unsigned long> {
public:
    using BaseExceptionEx<unsigned long>::BaseExceptionEx;
};

// A failed installation action; the text is ANSI and shown as it stands.
class InstallError : public std::exception {
public:
    InstallError() = default;
    explicit InstallError(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

// A failure of the integrity scanner: a fixed text and the Windows error code
// that went with it. The text alone is shown.
class ConsistencyErr : public std::exception {
public:
    ConsistencyErr(const char* text, unsigned long errorCode) : m_text(text), m_errorCode(errorCode) {}
    const char* what() const noexcept override { return m_text; }
    unsigned long ErrorCode() const { return m_errorCode; }

private:
    const char* m_text;
    unsigned long m_errorCode;
};

class RiRavRandomException : public std::exception {
public:
    explicit RiRavRandomException(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

// Ends the installer with an exit code and no further message. Deliberately
// not a std::exception, so that no generic handler reports it.
struct SilentExit {
    int exitCode;
};
