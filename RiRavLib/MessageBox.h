// The seam through which the programs show their message boxes, so that
// tests can answer them and the run's log (RunLog.h) gets every box's text
// and the answer to every question.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Message box styles and the answers, with the system's values, so that
// code without <windows.h> can ask questions.
namespace MessageBoxStyle {
constexpr unsigned int Ok = 0x0;               // MB_OK
constexpr unsigned int YesNo = 0x4;            // MB_YESNO
constexpr unsigned int IconError = 0x10;       // MB_ICONERROR
constexpr unsigned int IconWarning = 0x30;     // MB_ICONWARNING
constexpr unsigned int IconInformation = 0x40; // MB_ICONINFORMATION
constexpr unsigned int DefaultButton2 = 0x100; // MB_DEFBUTTON2
}  // namespace MessageBoxStyle
constexpr int MessageBoxAnswerYes = 6;         // IDYES
constexpr int MessageBoxAnswerNo = 7;          // IDNO

// Shows a box and returns the button pressed (IDYES, IDNO, IDOK, ...).
using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned int style)>;

// Every box of the programs goes through here; texts in the ANSI code page.
// The handler is MessageBoxA with no owner window; the host build has no
// boxes and answers 0. The log gets the box before it is shown, so that a
// run cut off while it waits for an answer still tells what it asked.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned int style);

// Replaces the handler and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// For tests: a handler that is in force for one scope.
class ScopedMessageBoxHandler {
public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler handler)
        : m_previous(SetMessageBoxHandler(std::move(handler))) {}
    ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(m_previous)); }
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    MessageBoxHandler m_previous;
};

// The log's lines of a box (UTF-8): "Message box \"<caption>\": " and the
// text's first line, each further line indented by two blanks.
std::vector<std::string> MessageBoxLogLines(const std::string& text, const std::string& caption);
// "Answer: Yes" and the like; empty when the box asked nothing.
std::string MessageBoxAnswerLine(unsigned int style, int answer);

// For a box that is shown without the seam (the assertion box, which must
// work whatever state the handler is in): its lines into the log.
void LogMessageBox(const std::string& text, const std::string& caption);
