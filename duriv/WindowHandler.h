// Behaviours attached to existing windows. A window can carry up to ten
// handlers, each behind a window procedure of its own and a window property
// ("CORVANE_SUBWND_0" to "CORVANE_SUBWND_9") that keeps the handler alive;
// the handler attached last sees messages first and passes on what it does
// not consume. A handler lives as long as its window: it is released at the
// window's final destruction message.
#pragma once

#include <windows.h>

#include <memory>

class WindowHandler {
public:
    virtual ~WindowHandler() = default;

    // Called once, right after the handler has been hooked into the window.
    virtual void attach(HWND window);
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    // The window procedure that was installed before this handler.
    LRESULT passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend bool AttachWindowHandler(HWND window, const std::shared_ptr<WindowHandler>& handler);
    friend struct WindowHandlerChain;
    WNDPROC m_previous = nullptr;
};

// False when the window already carries ten handlers (last error
// ERROR_OUT_OF_STRUCTURES) or the system refuses the property or the
// procedure; the window then works without the behaviour. The window keeps
// its own reference to the handler.
bool AttachWindowHandler(HWND window, const std::shared_ptr<WindowHandler>& handler);
