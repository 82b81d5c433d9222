/*
 * Stores exception messages as wide text, converting ANSI input at construction.
 */
#include "Exceptions.h"

#include "TextCodec.h"

TException::TException(std::wstring message) : m_message(std::move(message)) {}

TException::TException(const std::string& ansiMessage) : m_message(WideFromAnsi(ansiMessage)) {}

const char* TException::what() const noexcept
{
    // Converted once and cached; a throwing conversion leaves an empty text, which keeps what()
    // noexcept.
    if (!m_converted) {
        try {
            m_ansi = AnsiFromWide(m_message);
        } catch (...) {
            m_ansi.clear();
        }
        m_converted = true;
    }
    return m_ansi.c_str();
}
