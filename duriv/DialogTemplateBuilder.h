// A dialog template built in memory, in the system's classic layout: style,
// extended style, item count, x, y, width, height (dialog units), an empty
// menu and class, the title, and the font block when the style asks for one.
// Used for windows that have no template among the resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DialogTemplateBuilder {
public:
    static constexpr std::uint32_t SetFontStyle = 0x40;  // DS_SETFONT

    // The header with an empty title and no font, whatever the style says.
    void create(std::uint32_t style, std::uint32_t extendedStyle, std::int16_t x, std::int16_t y,
                std::int16_t width, std::int16_t height, std::uint16_t itemCount);
    // The title in the ANSI code page; stored as UTF-16.
    void setTitle(const std::string& text);
    // Replaces the font block, or adds it and the font style bit.
    void setFont(std::uint16_t pointSize, const std::string& typeface);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    static constexpr size_t TitleOffset = 22;

    std::uint32_t style() const;
    void setStyle(std::uint32_t style);
    size_t titleEnd() const;

    std::vector<std::uint8_t> m_bytes;
};
