/*
 * Routes every message box through a replaceable handler, logging the box's text before it is
 * shown and, for a yes/no question, the answer after. MessageBoxLogLines and MessageBoxAnswerLine
 * build those log lines, and LogMessageBox writes them for boxes shown outside the handler.
 */
#include "RiRavLib/MessageBox.h"

#include "RiRavLib/RunLog.h"
#include "RiRavLib/TextCodec.h"

// The platform's own box (MessageBoxA on Windows).
int DefaultMessageBox(const std::string& text, const std::string& caption, unsigned int style);

namespace {

MessageBoxHandler& CurrentHandler()
{
    // A function-local object, so that boxes shown while other globals are
    // still being constructed find a handler.
    static MessageBoxHandler handler = DefaultMessageBox;
    return handler;
}

}  // namespace

std::vector<std::string> MessageBoxLogLines(const std::string& text, const std::string& caption)
{
    // Box texts end their lines with "\n" (and sometimes the text with one).
    std::vector<std::string> lines;
    std::string line = "Message box \"" + Utf8FromAnsi(caption) + "\": ";
    size_t start = 0;
    // Example: text "A\r\nB\n" with caption C gives "Message box \"C\": A" and "  B"; the final
    // line feed adds no empty line, because a line is pushed inside the loop only while text
    // remains. Empty text gives the caption line alone.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        if (!part.empty() && part.back() == '\r')
            part.pop_back();
        line += Utf8FromAnsi(part);
        start = end + 1;
        if (start < text.size()) {
            lines.push_back(line);
            line = "  ";
        }
    }
    lines.push_back(line);
    return lines;
}

std::string MessageBoxAnswerLine(unsigned int style, int answer)
{
    // The low four bits hold the button group; only YesNo asks a question, and any answer other
    // than IDYES or IDNO, such as the host's 0, is logged as none.
    if ((style & 0xF) != MessageBoxStyle::YesNo)
        return std::string();
    switch (answer) {
    case MessageBoxAnswerYes:
        return "Answer: Yes";
    case MessageBoxAnswerNo:
        return "Answer: No";
    default:
        return "Answer: none (the box could not be shown)";
    }
}

void LogMessageBox(const std::string& text, const std::string& caption)
{
    if (!RunLogIsOpen())
        return;
    for (const std::string& line : MessageBoxLogLines(text, caption))
        WriteRunLogLine(line);
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned int style)
{
    LogMessageBox(text, caption);
    MessageBoxHandler& handler = CurrentHandler();
    // An empty handler falls back to the platform box.
    const int answer = handler ? handler(text, caption, style) : DefaultMessageBox(text, caption, style);
    const std::string answerLine = MessageBoxAnswerLine(style, answer);
    if (!answerLine.empty())
        WriteRunLogLine(answerLine);
    return answer;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}
