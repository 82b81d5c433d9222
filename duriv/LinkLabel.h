// A static text control that behaves like a hyperlink: underlined blue text,
// the hand cursor and a tooltip over the text, activation by a click on the
// text or the space bar. Activation opens the target with the system's
// "open" action, or, without a target, sends WM_COMMAND (control identifier,
// notification 0) to the parent.
#pragma once

#include "duriv/WindowHandler.h"

#include <string>

class LinkLabel : public WindowHandler {
public:
    LinkLabel();
    // The target becomes the tooltip as well when alsoTooltip is set.
    LinkLabel(const std::string& target, bool alsoTooltip);
    ~LinkLabel() override;
    LinkLabel(const LinkLabel&) = delete;
    LinkLabel& operator=(const LinkLabel&) = delete;

    void attach(HWND window) override;
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void activate(HWND window);

    // The drawn text in client coordinates, as of the last paint.
    RECT hotRect() const { return m_hotRect; }
    bool hovering() const { return m_hovering; }
    bool visited() const { return m_visited; }
    HWND tooltip() const { return m_tooltip; }

private:
    void trackPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void showTooltip(bool active);
    void suppressTooltip();
    void draw(HWND window, HDC dc);

    bool m_hovering = false;
    bool m_visited = false;
    COLORREF m_normalColour = 0x00FF0000;
    COLORREF m_hoverColour = 0x00FF0000;
    COLORREF m_visitedColour = 0x00FF0000;
    std::string m_tooltipText;
    std::string m_target;
    HWND m_tooltip = nullptr;
    RECT m_hotRect = {0, 0, 0, 0};
    HCURSOR m_hand = nullptr;
    HCURSOR m_arrow = nullptr;
    bool m_pressed = false;
    bool m_focused = false;
    bool m_tooltipSuppressed = false;
    bool m_tooltipCreated = false;
};
