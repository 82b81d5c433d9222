/*
 * Tests AttachWindowHandler by chaining Recorder handlers onto a real window whose class
 * procedure, BaseProcedure, logs and answers the test messages itself. Each Recorder appends its
 * name to the shared g_log and otherwise hands the message to passOn, so the order of names in the
 * log shows the order of the chain. The tests also count the window's "CORVANE_SUBWND_"
 * properties, one per attached handler. SetUp resets both globals and makes a fresh window for
 * each test, and TearDown destroys it unless the test already did.
 */
#include "duriv/WindowHandler.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const UINT kProbe = WM_APP + 1;     // every handler records it and passes it on
const UINT kConsumed = WM_APP + 2;  // the handler named "stop" answers it itself
// Makes a Recorder destroy its own window while it is still handling this message.
const UINT kSelfDestroy = WM_APP + 3;

// Filled by both the handlers and BaseProcedure, so one vector records the whole path a message
// takes.
std::vector<std::string> g_log;
// Stays -1 unless WM_NCDESTROY reaches BaseProcedure, so a test can tell "never reached" apart
// from "zero properties".
int g_propertiesAtFinalMessage = -1;

// Probes only the indices 0 to 9, the same ten the capacity test fills, so a property at any
// higher index would go uncounted.
int CountChainProperties(HWND window)
{
    int count = 0;
    for (int i = 0; i < 10; ++i)
        if (GetPropA(window, ("CORVANE_SUBWND_" + std::to_string(i)).c_str()))
            ++count;
    return count;
}

LRESULT CALLBACK BaseProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answering both messages here with 7 ends the chain, so 7 is the result whenever no handler
    // stops a message earlier.
    if (message == kProbe || message == kConsumed) {
        g_log.push_back("window");
        return 7;
    }
    if (message == WM_NCDESTROY) {
        g_log.push_back("window:ncdestroy");
        // Taken at the last message the window gets, to show whether every handler removed its
        // property before it.
        g_propertiesAtFinalMessage = CountChainProperties(window);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateTestWindow()
{
    // The static initialiser registers the class once per process, and every later window reuses
    // that class name.
    static const char* className = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = BaseProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "WindowHandlerTestWindow";
        RegisterClassA(&wc);
        return "WindowHandlerTestWindow";
    }();
    return CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

class Recorder : public WindowHandler {
public:
    explicit Recorder(std::string name) : m_name(std::move(name)) {}

    void attach(HWND window) override
    {
        ++attachCalls;
        attachedTo = window;
        // Already hooked in: a message sent now reaches this handler.
        SendMessageA(window, kProbe, 0, 0);
    }

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kProbe)
            g_log.push_back(m_name);
        if (message == kConsumed) {
            g_log.push_back(m_name);
            if (m_name == "stop")
                return 42;
        }
        if (message == kSelfDestroy) {
            // Returns 5 without calling passOn, since the window is already destroyed by this
            // point.
            DestroyWindow(window);
            // Still alive here although the window and its property are gone.
            m_name += ":after";
            g_log.push_back(m_name);
            return 5;
        }
        // Hands every other message to the next older handler, and the last of these hands it to
        // BaseProcedure.
        return passOn(window, message, wParam, lParam);
    }

    int attachCalls = 0;
    HWND attachedTo = nullptr;

private:
    std::string m_name;
};

class WindowHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_propertiesAtFinalMessage = -1;
        window = CreateTestWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
    }

    HWND window = nullptr;
};

}  // namespace

TEST_F(WindowHandlerTest, LastAttachedSeesMessagesFirstAndAttachRunsOnceHookedIn)
{
    auto a = std::make_shared<Recorder>("a");
    auto b = std::make_shared<Recorder>("b");
    auto c = std::make_shared<Recorder>("c");
    for (auto& h : {a, b, c})
        ASSERT_TRUE(AttachWindowHandler(window, h));
    EXPECT_EQ(a->attachCalls, 1);
    EXPECT_EQ(c->attachedTo, window);
    // Each attach() probed the window: the new handler saw its own probe first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "window", "b", "a", "window", "c", "b", "a", "window"}));

    g_log.clear();
    EXPECT_EQ(SendMessageA(window, kProbe, 0, 0), 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c", "b", "a", "window"}));
    EXPECT_EQ(CountChainProperties(window), 3);
}

TEST_F(WindowHandlerTest, AConsumedMessageStopsThereWithTheHandlersResult)
{
    auto below = std::make_shared<Recorder>("below");
    auto stop = std::make_shared<Recorder>("stop");
    auto above = std::make_shared<Recorder>("above");
    for (auto& h : {below, stop, above})
        ASSERT_TRUE(AttachWindowHandler(window, h));
    g_log.clear();
    // above passes the message on, stop answers 42, and neither below nor the window procedure
    // ever sees it.
    EXPECT_EQ(SendMessageA(window, kConsumed, 0, 0), 42);
    EXPECT_EQ(g_log, (std::vector<std::string>{"above", "stop"}));
}

TEST_F(WindowHandlerTest, TheEleventhHandlerIsRefusedWithOutOfStructures)
{
    std::vector<std::shared_ptr<Recorder>> handlers;
    for (int i = 0; i < 10; ++i) {
        handlers.push_back(std::make_shared<Recorder>(std::to_string(i)));
        ASSERT_TRUE(AttachWindowHandler(window, handlers.back())) << i;
    }
    EXPECT_EQ(CountChainProperties(window), 10);

    auto eleventh = std::make_shared<Recorder>("eleventh");
    SetLastError(0);
    // The window already holds ten handlers, so this call must fail and set
    // ERROR_OUT_OF_STRUCTURES.
    EXPECT_FALSE(AttachWindowHandler(window, eleventh));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OUT_OF_STRUCTURES));
    EXPECT_EQ(eleventh->attachCalls, 0);
    EXPECT_EQ(eleventh.use_count(), 1);  // the window kept no reference

    // The ten still work, newest first.
    g_log.clear();
    SendMessageA(window, kProbe, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0", "window"}));
}

TEST_F(WindowHandlerTest, HandlersAreReleasedWhenTheWindowIsDestroyed)
{
    // The weak pointers watch the handlers without owning them, so once the block ends only the
    // window keeps them alive.
    std::weak_ptr<WindowHandler> first, second;
    {
        auto a = std::make_shared<Recorder>("a");
        auto b = std::make_shared<Recorder>("b");
        ASSERT_TRUE(AttachWindowHandler(window, a));
        ASSERT_TRUE(AttachWindowHandler(window, b));
        first = a;
        second = b;
    }
    // The window's references alone keep them.
    EXPECT_FALSE(first.expired());
    EXPECT_FALSE(second.expired());

    g_log.clear();
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    // The final message still reached the window's own procedure, after every
    // handler had taken its property away.
    EXPECT_EQ(g_log, (std::vector<std::string>{"window:ncdestroy"}));
    EXPECT_EQ(g_propertiesAtFinalMessage, 0);
}

TEST_F(WindowHandlerTest, AHandlerThatDestroysItsWindowFinishesItsMessage)
{
    std::weak_ptr<WindowHandler> watch;
    {
        auto h = std::make_shared<Recorder>("closer");
        ASSERT_TRUE(AttachWindowHandler(window, h));
        watch = h;
    }
    g_log.clear();
    EXPECT_EQ(SendMessageA(window, kSelfDestroy, 0, 0), 5);
    EXPECT_FALSE(IsWindow(window));
    // window:ncdestroy comes first because DestroyWindow runs synchronously inside the handler,
    // before closer appends its own entry.
    EXPECT_EQ(g_log, (std::vector<std::string>{"window:ncdestroy", "closer:after"}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(WindowHandlerTest, NoWindowNoAttachment)
{
    // The handle now names a destroyed window, so the attach must be refused without calling
    // attach.
    HWND gone = CreateTestWindow();
    ASSERT_TRUE(DestroyWindow(gone));
    auto h = std::make_shared<Recorder>("h");
    EXPECT_FALSE(AttachWindowHandler(gone, h));
    EXPECT_EQ(h->attachCalls, 0);
    EXPECT_EQ(h.use_count(), 1);
}
