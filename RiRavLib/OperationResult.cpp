/*
 * Holds one call's name and 32-bit code and builds its failure text from virtual parts (Failed,
 * Domain, Description, CodeText) that WindowsResult and ComResult override. FailureMessage is
 * assembled from those overrides, and each subclass's Throw packs the message, operation, code and
 * description into its exception. The free ThrowIf functions wrap a code in a temporary result for
 * a one-line check.
 */
#include "RiRavLib/OperationResult.h"

#include <cstdint>

#include "RiRavLib/Exceptions.h"
#include "RiRavLib/NumberText.h"
#include "RiRavLib/TextCodec.h"
#include "RiRavLib/WinError.h"

OperationResult::OperationResult(std::wstring operation, unsigned long code)
{
    SetResult(std::move(operation), code);
}

void OperationResult::SetResult(std::wstring operation, unsigned long code)
{
    m_operation = std::move(operation);
    // Keeps the low 32 bits, so a sign-extended HRESULT held in a 64-bit long is stored the same
    // as in a 32-bit one.
    m_code = static_cast<std::uint32_t>(code);
}

bool OperationResult::Failed() const
{
    return m_code != 0;
}

std::wstring OperationResult::Domain() const
{
    return std::wstring();
}

std::wstring OperationResult::Description() const
{
    return std::wstring();
}

std::wstring OperationResult::CodeText() const
{
    return WideFromAnsi(DecimalText(m_code));
}

std::wstring OperationResult::SuccessMessage() const
{
    return m_operation + L" succeeded.";
}

std::wstring OperationResult::FailureMessage() const
{
    // Example: a base result for "Op()" with code 5 gives "Op() failed: error code: 5."; a
    // WindowsResult with code 2 gives "Op() failed: Windows error: 2: " followed by the system
    // text, or "." when that text is empty.
    std::wstring text = m_operation + L" failed: ";
    const std::wstring domain = Domain();
    if (domain.empty())
        text += L"error code: ";
    else
        text += domain + L" error: ";
    text += CodeText();
    const std::wstring description = Description();
    if (description.empty())
        text += L".";
    else
        text += L": " + description;
    return text;
}

std::wstring WindowsResult::Domain() const
{
    return L"Windows";
}

std::wstring WindowsResult::Description() const
{
    return WideFromAnsi(WinErrorMessage(Code()));
}

void WindowsResult::ThrowIfFailed() const
{
    if (Failed())
        Throw();
}

void WindowsResult::Throw() const
{
    throw RegException(FailureMessage(), Operation(), Code(), Description());
}

ComResult::ComResult(std::wstring operation, long hresult)
{
    SetHResult(std::move(operation), hresult);
}

void ComResult::SetHResult(std::wstring operation, long hresult)
{
    SetResult(std::move(operation), static_cast<std::uint32_t>(hresult));
}

long ComResult::HResult() const
{
    // Reinterprets the stored bits as signed: 0x80004005 becomes -2147467259.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Code()));
}

bool ComResult::Failed() const
{
    // Unlike the base test, a nonzero success code such as 1 (partial success) is not a failure.
    return HResult() < 0;
}

std::wstring ComResult::Domain() const
{
    return L"COM";
}

std::wstring ComResult::Description() const
{
    return ComResultText(Code());
}

std::wstring ComResult::CodeText() const
{
    const long hresult = HResult();
    // Negating in unsigned arithmetic avoids overflow for the most negative HRESULT; 0x80004005
    // prints as "-2147467259".
    if (hresult < 0)
        return L"-" + WideFromAnsi(DecimalText(0UL - static_cast<unsigned long>(hresult)));
    return WideFromAnsi(DecimalText(static_cast<unsigned long>(hresult)));
}

void ComResult::ThrowIfFailed() const
{
    if (Failed())
        Throw();
}

void ComResult::Throw() const
{
    // The exception takes the signed HResult, not the stored unsigned code.
    throw ComException(FailureMessage(), Operation(), HResult(), Description());
}

std::wstring ComResultText(unsigned long hresult)
{
    struct Entry {
        std::uint32_t code;
        const wchar_t* text;
    };
    static const Entry table[] = {
        {0x00000000u, L"Success."},
        {0x00000001u, L"Partial success."},
        {0x80004002u, L"Interface not supported error."},
        {0x80004003u, L"Pointer not valid error."},
        {0x80004004u, L"Operation aborted error."},
        {0x80004005u, L"Unspecified error."},
        {0x8000FFFFu, L"Catastrophic failure error."},
        {0x800401E5u, L"The object identified by this moniker could not be found."},
        {0x80070005u, L"General access denied error."},
        {0x80070006u, L"Handle not valid error."},
        {0x80070057u, L"One or more arguments are not valid error."},
    };
    // Truncating first lets a sign-extended negative long match the table's unsigned entries.
    const std::uint32_t code = static_cast<std::uint32_t>(hresult);
    for (const Entry& e : table) {
        if (e.code == code)
            return e.text;
    }
    return std::wstring();
}

void ThrowIfWindowsCallFailed(const wchar_t* operation, unsigned long code)
{
    WindowsResult result(operation, code);
    result.ThrowIfFailed();
}

void ThrowIfComCallFailed(const wchar_t* operation, long hresult)
{
    ComResult result(operation, hresult);
    result.ThrowIfFailed();
}
