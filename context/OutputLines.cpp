/*
 * Splits arriving bytes at line feeds, keeping an unfinished line in m_pending between calls.
 */
#include "context/OutputLines.h"

std::vector<std::string> OutputLines::Add(const char* data, size_t size)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') {
            m_pending.push_back(data[i]);
            continue;
        }
        // Only a CR directly before the LF goes, even one that came with the previous piece.
        if (!m_pending.empty() && m_pending.back() == '\r')
            m_pending.pop_back();
        lines.push_back(std::move(m_pending));
        m_pending.clear();
    }
    return lines;
}

bool OutputLines::TakeRest(std::string& line)
{
    if (m_pending.empty())
        return false;
    line.swap(m_pending);
    m_pending.clear();
    return true;
}
