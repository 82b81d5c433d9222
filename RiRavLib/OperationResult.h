// The outcome of one Windows or COM call: which call it was, the code it
// returned, and the texts the installer prints for it. A wrapper keeps one of
// these per call so that a failure can be reported with the function's name,
// and throws the matching exception from it.
#pragma once

#include <string>

// A call whose code has no known domain: it failed when the code is not 0,
// the code prints unsigned and there is no description.
class OperationResult {
public:
    OperationResult() = default;
    OperationResult(std::wstring operation, unsigned long code);
    virtual ~OperationResult() = default;

    // Records the call just made; operation is the function name with "()".
    // Codes are 32-bit: higher bits are dropped.
    void SetResult(std::wstring operation, unsigned long code);

    const std::wstring& Operation() const { return m_operation; }
    unsigned long Code() const { return m_code; }

    virtual bool Failed() const;
    // "Windows", "COM", or empty for an unknown domain.
    virtual std::wstring Domain() const;
    virtual std::wstring Description() const;

    // Operation + " succeeded."
    std::wstring SuccessMessage() const;
    // Operation + " failed: " + domain + " error: " + code + ": " + description,
    // with "error code: " when there is no domain and "." when there is no
    // description.
    std::wstring FailureMessage() const;

protected:
    // The code as the failure message shows it.
    virtual std::wstring CodeText() const;

private:
    std::wstring m_operation;
    unsigned long m_code = 0;
};

// A Windows API call returning a Windows error code (0 = success). Failures of
// registry calls are thrown as RegException.
class WindowsResult : public OperationResult {
public:
    using OperationResult::OperationResult;
    std::wstring Domain() const override;
    // The system's text for the code (WinErrorMessage).
    std::wstring Description() const override;

    // Throws RegException with the failure message when the call failed.
    void ThrowIfFailed() const;
    [[noreturn]] void Throw() const;
};

// A COM call returning an HRESULT: failed when the top bit is set; the code
// prints as a signed number, so failures show as negative.
class ComResult : public OperationResult {
public:
    ComResult() = default;
    ComResult(std::wstring operation, long hresult);
    void SetHResult(std::wstring operation, long hresult);
    // The code as a signed 32-bit value, whatever the width of long.
    long HResult() const;

    bool Failed() const override;
    std::wstring Domain() const override;
    // The built-in text of the HRESULT (ComResultText).
    std::wstring Description() const override;

    // Throws ComException with the failure message when the call failed.
    void ThrowIfFailed() const;
    [[noreturn]] void Throw() const;

protected:
    std::wstring CodeText() const override;
};

// The installer's own texts for the HRESULTs it reports; empty for others.
std::wstring ComResultText(unsigned long hresult);

// Throws RegException for a failed Windows call (code != 0); does nothing else.
void ThrowIfWindowsCallFailed(const wchar_t* operation, unsigned long code);
// Throws ComException for a failed COM call (top bit set); does nothing else.
void ThrowIfComCallFailed(const wchar_t* operation, long hresult);
