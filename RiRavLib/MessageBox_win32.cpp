#include <windows.h>

#include <string>

int DefaultMessageBox(const std::string& text, const std::string& caption, unsigned int style)
{
    // No owner window: the installer is a console program, and its dialog is
    // gone by the time the steps run.
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
}
