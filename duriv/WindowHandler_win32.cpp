/*
 * Hooks handlers into a window by replacing its window procedure, one slot at a time. The attach
 * function takes the first of ten properties still free, stores a heap-allocated shared_ptr there,
 * installs that slot's procedure and keeps the procedure it replaced in the handler. Each
 * installed procedure forwards to dispatch with its slot number. Dispatch reads the property back
 * and hands the message to the handler. At WM_NCDESTROY it instead removes the property, deletes
 * the holder and calls the previous procedure itself. A handler reaches the procedure below it
 * through passOn.
 */
#include "duriv/WindowHandler.h"

namespace {

using Holder = std::shared_ptr<WindowHandler>;

}  // namespace

// Ten window procedures, one per property slot: the procedure of slot i finds
// its handler in property i, so handlers stacked on one window never mix up
// whose previous procedure is whose.
struct WindowHandlerChain {
    // The slot as a template argument gives each slot a distinct function address for the system
    // to store.
    template <int Slot>
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return dispatch(Slot, window, message, wParam, lParam);
    }

    static LRESULT dispatch(int slot, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static bool attach(HWND window, const Holder& handler);
};

namespace {

struct Slot {
    WNDPROC procedure;
    const char* property;
};

const Slot kSlots[] = {
    {WindowHandlerChain::procedure<0>, "CORVANE_SUBWND_0"},
    {WindowHandlerChain::procedure<1>, "CORVANE_SUBWND_1"},
    {WindowHandlerChain::procedure<2>, "CORVANE_SUBWND_2"},
    {WindowHandlerChain::procedure<3>, "CORVANE_SUBWND_3"},
    {WindowHandlerChain::procedure<4>, "CORVANE_SUBWND_4"},
    {WindowHandlerChain::procedure<5>, "CORVANE_SUBWND_5"},
    {WindowHandlerChain::procedure<6>, "CORVANE_SUBWND_6"},
    {WindowHandlerChain::procedure<7>, "CORVANE_SUBWND_7"},
    {WindowHandlerChain::procedure<8>, "CORVANE_SUBWND_8"},
    {WindowHandlerChain::procedure<9>, "CORVANE_SUBWND_9"},
    {nullptr, nullptr},
};

}  // namespace

LRESULT WindowHandlerChain::dispatch(int slot, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* property = kSlots[slot].property;
    auto* holder = static_cast<Holder*>(GetPropA(window, property));
    // With the property gone, the message gets 0 and no procedure below sees it.
    if (!holder)
        return 0;
    if (message == WM_NCDESTROY) {
        // The previous procedure is read before the delete, because the handler may die with the
        // holder.
        WNDPROC previous = (*holder)->m_previous;
        RemovePropA(window, property);
        delete holder;
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
    // A handler may destroy its own window (a link whose activation closes the
    // dialog); this reference keeps it alive until it has returned.
    Holder handler = *holder;
    return handler->handleMessage(window, message, wParam, lParam);
}

bool WindowHandlerChain::attach(HWND window, const Holder& handler)
{
    // The null entry that ends kSlots stops the loop.
    for (const Slot* slot = kSlots; slot->procedure; ++slot) {
        // Slots already taken are skipped. A window holding handlers in slots 0 and 1 gets its
        // third handler in slot 2.
        if (GetPropA(window, slot->property))
            continue;
        auto* holder = new Holder(handler);
        // The property goes in before the procedure, so the new procedure finds its holder from
        // its first message.
        if (!SetPropA(window, slot->property, holder)) {
            delete holder;
            return false;
        }
        auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(slot->procedure)));
        // SetWindowLongPtrA gives 0 on failure; the property and holder are then undone, leaving
        // the window as it was.
        if (!previous) {
            RemovePropA(window, slot->property);
            delete holder;
            return false;
        }
        handler->m_previous = previous;
        handler->attach(window);
        return true;
    }
    SetLastError(ERROR_OUT_OF_STRUCTURES);
    return false;
}

void WindowHandler::attach(HWND)
{
}

LRESULT WindowHandler::passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // With no previous procedure recorded, the message falls to the default handling.
    if (!m_previous)
        return DefWindowProcA(window, message, wParam, lParam);
    return CallWindowProcA(m_previous, window, message, wParam, lParam);
}

bool AttachWindowHandler(HWND window, const std::shared_ptr<WindowHandler>& handler)
{
    if (!handler)
        return false;
    return WindowHandlerChain::attach(window, handler);
}
