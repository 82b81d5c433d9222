// Reads a saved shortcut back through the shell's own link object, the way
// the shell sees it.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

struct ShortcutContents {
    bool loaded = false;
    std::string target, arguments, workingDirectory, description, iconFile;
    int iconIndex = -1;
};

inline ShortcutContents ReadShortcutFile(const std::string& path)
{
    ShortcutContents contents;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        std::wstring wide(path.size() + 1, L'\0');
        wide.resize(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size())));
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            contents.loaded = true;
            char text[1024];
            text[0] = '\0';
            link->GetPath(text, sizeof text, nullptr, 0);
            contents.target = text;
            text[0] = '\0';
            link->GetArguments(text, sizeof text);
            contents.arguments = text;
            text[0] = '\0';
            link->GetWorkingDirectory(text, sizeof text);
            contents.workingDirectory = text;
            text[0] = '\0';
            link->GetDescription(text, sizeof text);
            contents.description = text;
            text[0] = '\0';
            link->GetIconLocation(text, sizeof text, &contents.iconIndex);
            contents.iconFile = text;
        }
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
    return contents;
}
