#include "uninstaller/InstallationScope.h"

#include "RiRavLib/TextCodec.h"
#include "context/ProductNames.h"

namespace {

using Parts = std::vector<std::wstring>;

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kClassesKey[] = "SOFTWARE\\Classes";
const char kExtension[] = ".vrs";

// A name in a form that compares without regard to case: ASCII letters
// upper-cased, every other character kept (a double-byte character is one
// wide character, never a letter).
std::wstring Folded(std::wstring name)
{
    for (wchar_t& c : name) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return name;
}

std::wstring Wide(const std::string& text)
{
    return WideFromAnsi(text);
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    return Folded(a) == Folded(b);
}

Parts Split(const std::wstring& text, bool slashToo)
{
    Parts parts(1);
    for (wchar_t c : text) {
        if (c == L'\\' || (slashToo && c == L'/'))
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// A file or folder name as Windows keeps it: not empty, no "." or "..", no
// trailing dot or blank (Windows drops them, so "dir." names "dir"), no
// character that is no part of a plain name (':' of a stream or drive,
// wildcards, control characters).
bool IsPlainName(const std::wstring& name)
{
    if (name.empty() || name.back() == L'.' || name.back() == L' ')
        return false;
    for (wchar_t c : name) {
        if (static_cast<unsigned long>(c) < 0x20 || std::wstring(L":*?\"<>|").find(c) != std::wstring::npos)
            return false;
    }
    return true;
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// An absolute path as its components, the root ("C:" or "\\server\share")
// first; empty when the path is not in a plain absolute form. One trailing
// backslash is allowed (a folder may be recorded with one).
Parts PlainPath(const std::wstring& path)
{
    Parts parts = Split(path, true);
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    Parts result;
    size_t first;
    if (parts.size() >= 2 && parts[0].size() == 2 && parts[0][1] == L':' && IsDriveLetter(parts[0][0])) {
        result.push_back(parts[0]);
        first = 1;
    } else if (parts.size() >= 4 && parts[0].empty() && parts[1].empty() && IsPlainName(parts[2]) &&
               IsPlainName(parts[3])) {
        // "\\?\..." and "\\.\..." are refused here: "?" and "." are no plain names.
        result.push_back(L"\\\\" + parts[2] + L"\\" + parts[3]);
        first = 4;
    } else {
        return {};
    }
    for (size_t i = first; i < parts.size(); ++i) {
        if (!IsPlainName(parts[i]))
            return {};
        result.push_back(parts[i]);
    }
    return result;
}

// path names base itself (orSame) or something inside it.
bool IsWithin(const Parts& path, const Parts& base, bool orSame)
{
    if (path.empty() || base.empty() || path.size() < base.size() || (!orSame && path.size() == base.size()))
        return false;
    for (size_t i = 0; i < base.size(); ++i) {
        if (!SameName(path[i], base[i]))
            return false;
    }
    return true;
}

// The first count components as one path.
std::wstring Joined(const Parts& parts, size_t count)
{
    std::wstring path;
    for (size_t i = 0; i < count; ++i)
        path += (i == 0 ? L"" : L"\\") + parts[i];
    return path;
}

bool IsDefaultSite(const InstallationScope& scope)
{
    return SameName(Wide(scope.site), Wide(kBaseSiteName));
}

// The site an installation into a folder of this name is: as the installer
// names it, "Vantrel-<name>" gives that named site, anything else the
// default site.
bool NamesSite(const std::wstring& folderName, const InstallationScope& scope)
{
    const std::wstring prefix = Folded(Wide(std::string(kBaseSiteName) + "-"));
    const bool named = Folded(folderName).compare(0, prefix.size(), prefix) == 0;
    if (IsDefaultSite(scope))
        return !named;
    return named && SameName(folderName, Wide(scope.site));
}

// No installation has its install folder there: the whole system or the
// users' folders would be in reach.
bool IsReservedFolder(const Parts& folder, const InstallationScope& scope)
{
    if (folder.size() < 2)
        return true;
    if (IsWithin(folder, PlainPath(scope.windowsFolder), true))
        return true;
    for (const std::wstring& programFiles : scope.programFilesFolders) {
        const Parts reserved = PlainPath(programFiles);
        if (folder.size() == reserved.size() && IsWithin(folder, reserved, true))
            return true;
    }
    const Parts profiles = PlainPath(scope.profilesFolder);
    return folder.size() <= profiles.size() + 1 && IsWithin(folder, profiles, true);
}

// The install folder, when an installation of the site can have it.
Parts InstallFolder(const InstallationScope& scope)
{
    Parts folder = PlainPath(scope.installDir);
    if (IsReservedFolder(folder, scope) || !NamesSite(folder.back(), scope))
        return {};
    return folder;
}

std::vector<Parts> StartMenuFolders(const InstallationScope& scope)
{
    std::vector<Parts> folders;
    for (const std::wstring& programs : scope.programsFolders) {
        Parts folder = PlainPath(programs);
        if (folder.empty())
            continue;
        folder.push_back(Wide("Corvane " + scope.site));
        folders.push_back(folder);
    }
    return folders;
}

bool IsAdminToolsShortcut(const Parts& path, const InstallationScope& scope)
{
    Parts shortcut = PlainPath(scope.adminToolsFolder);
    if (shortcut.empty())
        return false;
    shortcut.push_back(Wide(scope.site + " Control Panel.lnk"));
    return path.size() == shortcut.size() && IsWithin(path, shortcut, true);
}

// "Corvane.<site>.<version>.Settings", any version without a backslash (an
// earlier or later release may have made the association).
bool IsOwnProgId(const std::wstring& progId, const InstallationScope& scope)
{
    const std::wstring head = Folded(Wide("Corvane." + scope.site + "."));
    const std::wstring tail = Folded(L".Settings");
    const std::wstring folded = Folded(progId);
    if (folded.size() <= head.size() + tail.size() || folded.compare(0, head.size(), head) != 0 ||
        folded.compare(folded.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    return Split(progId, false).size() == 1 && IsPlainName(progId);
}

std::string ReasonToRefuseKey(const std::string& value, const InstallationScope& scope)
{
    const Parts parts = Split(Wide(value), false);
    for (const std::wstring& part : parts) {
        if (part.empty() || part == L"." || part == L"..")
            return "not a registry key path of the installation";
    }
    if (!SameName(parts[0], L"HKEY_LOCAL_MACHINE"))
        return "not a registry key of the installation";
    const Parts key(parts.begin() + 1, parts.end());

    Parts entry = Split(Wide(kUninstallKey), false);
    entry.push_back(Wide(scope.site));
    if (key.size() == entry.size() && IsWithin(key, entry, true))
        return "";

    const Parts classes = Split(Wide(kClassesKey), false);
    if (IsDefaultSite(scope) && IsWithin(key, classes, false)) {
        const std::wstring& name = key[classes.size()];
        if (key.size() == classes.size() + 1 && SameName(name, Wide(kExtension)))
            return "";
        if (IsOwnProgId(name, scope))
            return "";
    }
    return "not a registry key of the installation";
}

std::string ReasonToRefuseAssociation(const std::string& value, const InstallationScope& scope)
{
    const std::wstring text = Wide(value);
    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos || !IsDefaultSite(scope) || !SameName(text.substr(0, colon), Wide(kExtension)) ||
        !IsOwnProgId(text.substr(colon + 1), scope))
        return "not a file association of the installation";
    return "";
}

ScopeVerdict Refused(const std::string& reason)
{
    ScopeVerdict verdict;
    verdict.refusal = reason;
    return verdict;
}

// Within base: the folders from base down to the path's own folder (and the
// path itself when asked) must not be links.
ScopeVerdict Within(const Parts& base, const Parts& path, bool pathItself)
{
    ScopeVerdict verdict;
    for (size_t count = base.size(); count < path.size() + (pathItself ? 1 : 0); ++count)
        verdict.mustNotBeLinks.push_back(Joined(path, count));
    return verdict;
}

}  // namespace

bool NamesPath(UninstallActionKind kind)
{
    switch (kind) {
    case UninstallActionKind::Directory:
    case UninstallActionKind::File:
    case UninstallActionKind::MainFile:
    case UninstallActionKind::Service:
    case UninstallActionKind::ComServer:
        return true;
    default:
        return false;
    }
}

ScopeVerdict JudgeAction(const UninstallAction& action, const std::wstring& namedPath, const InstallationScope& scope)
{
    switch (action.kind) {
    case UninstallActionKind::ShareResources:
        return {};  // names a companion product; nothing is removed for it
    case UninstallActionKind::RegistryKey:
        return Refused(ReasonToRefuseKey(action.value, scope));
    case UninstallActionKind::FileAssociation:
        return Refused(ReasonToRefuseAssociation(action.value, scope));
    case UninstallActionKind::PreviousFileAssociation: {
        // What the extension named before is put back in the extension's own
        // key: its text may be anything.
        const size_t colon = action.value.find(':');
        const size_t second = colon == std::string::npos ? colon : action.value.find(':', colon + 1);
        return Refused(ReasonToRefuseAssociation(action.value.substr(0, second), scope));
    }
    default:
        break;
    }

    const Parts path = PlainPath(namedPath);
    if (PlainPath(Wide(action.value)).empty() || path.empty())
        return Refused("not a plain absolute path");
    const Parts installFolder = InstallFolder(scope);
    const bool directory = action.kind == UninstallActionKind::Directory;
    if (IsWithin(path, installFolder, directory))
        // A file that is a link goes as a link; a folder, a program or a DLL
        // would be reached through it.
        return Within(installFolder, path, action.kind != UninstallActionKind::File &&
                                                action.kind != UninstallActionKind::MainFile);
    if (action.kind != UninstallActionKind::Directory && action.kind != UninstallActionKind::File)
        return Refused("outside the install folder");
    for (const Parts& folder : StartMenuFolders(scope)) {
        if (IsWithin(path, folder, directory))
            return Within(folder, path, directory);
    }
    if (action.kind == UninstallActionKind::File && IsAdminToolsShortcut(path, scope))
        return {};
    return Refused("outside the installation's folders");
}
