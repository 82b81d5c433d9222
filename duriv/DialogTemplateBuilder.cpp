/*
 * Builds a dialog template byte by byte in a growing vector. create writes the fixed header, which
 * ends in zero words for menu, class and title. setTitle swaps the title string in place, and
 * setFont cuts everything after the title and appends the point size and typeface. Every value is
 * stored low byte first, and the title's end is found by scanning, so create must come before the
 * other calls.
 */
#include "duriv/DialogTemplateBuilder.h"

#include "RiRavLib/TextCodec.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    // Low byte first: 0x1234 is stored as 0x34, then 0x12.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Low word first, so the four bytes run from least to most significant.
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Zero-terminated UTF-16, little-endian.
std::vector<std::uint8_t> Utf16z(const std::string& ansi)
{
    std::vector<std::uint8_t> out;
    for (wchar_t c : WideFromAnsi(ansi))
        Put16(out, static_cast<std::uint16_t>(c));
    Put16(out, 0);
    return out;
}

}  // namespace

void DialogTemplateBuilder::create(std::uint32_t style, std::uint32_t extendedStyle, std::int16_t x, std::int16_t y,
                                   std::int16_t width, std::int16_t height, std::uint16_t itemCount)
{
    m_bytes.clear();
    // The font bit is cleared because no font block is written yet; with the bit set, the block
    // would be read from past the title.
    Put32(m_bytes, style & ~SetFontStyle);
    Put32(m_bytes, extendedStyle);
    Put16(m_bytes, itemCount);
    // A negative value keeps its two's-complement bits: -1 is stored as 0xFFFF.
    Put16(m_bytes, static_cast<std::uint16_t>(x));
    Put16(m_bytes, static_cast<std::uint16_t>(y));
    Put16(m_bytes, static_cast<std::uint16_t>(width));
    Put16(m_bytes, static_cast<std::uint16_t>(height));
    Put16(m_bytes, 0);  // no menu
    Put16(m_bytes, 0);  // the system's dialog class
    Put16(m_bytes, 0);  // empty title
}

void DialogTemplateBuilder::setTitle(const std::string& text)
{
    std::vector<std::uint8_t> title = Utf16z(text);
    size_t end = titleEnd();
    // Erasing and then inserting lets a title of any length replace the old one, and any font
    // block behind it moves along.
    m_bytes.erase(m_bytes.begin() + TitleOffset, m_bytes.begin() + end);
    m_bytes.insert(m_bytes.begin() + TitleOffset, title.begin(), title.end());
}

void DialogTemplateBuilder::setFont(std::uint16_t pointSize, const std::string& typeface)
{
    // The font block is all that follows the title.
    m_bytes.resize(titleEnd());
    setStyle(style() | SetFontStyle);
    Put16(m_bytes, pointSize);
    std::vector<std::uint8_t> face = Utf16z(typeface);
    m_bytes.insert(m_bytes.end(), face.begin(), face.end());
}

std::uint32_t DialogTemplateBuilder::style() const
{
    return static_cast<std::uint32_t>(m_bytes[0]) | static_cast<std::uint32_t>(m_bytes[1]) << 8 |
           static_cast<std::uint32_t>(m_bytes[2]) << 16 | static_cast<std::uint32_t>(m_bytes[3]) << 24;
}

void DialogTemplateBuilder::setStyle(std::uint32_t style)
{
    for (int i = 0; i < 4; ++i)
        m_bytes[i] = static_cast<std::uint8_t>(style >> (8 * i));
}

size_t DialogTemplateBuilder::titleEnd() const
{
    size_t i = TitleOffset;
    // Steps one UTF-16 unit at a time until it finds a zero unit. An empty title starts at 22 and
    // returns 24; "Hi" returns 28.
    while (i + 1 < m_bytes.size() && (m_bytes[i] != 0 || m_bytes[i + 1] != 0))
        i += 2;
    return i + 2;
}
