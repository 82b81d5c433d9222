#include "uninstaller/InstallationScope.h"

#include "RiRavLib/TextCodec.h"
#include "context/ProductNames.h"

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kClassesKey[] = "SOFTWARE\\Classes";
const char kExtension[] = ".vrs";

// A name in a form that compares without regard to case: single-byte ASCII
// letters upper-cased, double-byte characters kept as they are (a trail byte
// in 'a'..'z' is part of another character, not a letter).
std::string Folded(const std::string& name)
{
    std::string folded;
    folded.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsAnsiLeadByte(c) && i + 1 < name.size()) {
            folded.push_back(name[i]);
            folded.push_back(name[++i]);
        } else {
            folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : name[i]);
        }
    }
    return folded;
}

// The components of a text cut at separators that are characters of their
// own (never the trail byte of a double-byte character).
std::vector<std::string> Components(const std::string& text, bool slashToo)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsAnsiLeadByte(c) && i + 1 < text.size()) {
            parts.back() += text.substr(i, 2);
            ++i;
        } else if (c == '\\' || (slashToo && c == '/')) {
            parts.emplace_back();
        } else {
            parts.back().push_back(text[i]);
        }
    }
    return parts;
}

// A file or folder name as Windows keeps it: not empty, no "." or "..", no
// trailing dot or blank (Windows drops them, so "dir." names "dir"), no
// character that is no part of a plain name (':' of a stream or drive,
// wildcards, control characters).
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.back() == '.' || name.back() == ' ')
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsAnsiLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c < 0x20 || std::string(":*?\"<>|").find(static_cast<char>(c)) != std::string::npos)
            return false;
    }
    return true;
}

// An absolute path as folded components, the root ("C:" or "\\server\share")
// first; empty when the path is not in a plain absolute form. One trailing
// backslash is allowed (a folder may be recorded with one).
std::vector<std::string> PathComponents(const std::string& path)
{
    std::vector<std::string> parts = Components(path, true);
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    std::vector<std::string> result;
    size_t first;
    if (parts.size() >= 2 && parts[0].size() == 2 && parts[0][1] == ':' &&
        ((parts[0][0] >= 'A' && parts[0][0] <= 'Z') || (parts[0][0] >= 'a' && parts[0][0] <= 'z'))) {
        result.push_back(Folded(parts[0]));
        first = 1;
    } else if (parts.size() >= 4 && parts[0].empty() && parts[1].empty() && IsPlainName(parts[2]) &&
               IsPlainName(parts[3])) {
        // "\\?\..." and "\\.\..." are refused here: "?" and "." are no plain names.
        result.push_back("\\\\" + Folded(parts[2]) + "\\" + Folded(parts[3]));
        first = 4;
    } else {
        return {};
    }
    for (size_t i = first; i < parts.size(); ++i) {
        if (!IsPlainName(parts[i]))
            return {};
        result.push_back(Folded(parts[i]));
    }
    return result;
}

// path names base itself (orSame) or something inside it.
bool IsWithin(const std::vector<std::string>& path, const std::vector<std::string>& base, bool orSame)
{
    if (path.empty() || base.empty() || path.size() < base.size() || (!orSame && path.size() == base.size()))
        return false;
    for (size_t i = 0; i < base.size(); ++i) {
        if (path[i] != base[i])
            return false;
    }
    return true;
}

// The install folder, when it is one: a folder below a root, never a drive or
// share itself, which would put everything on it within reach.
std::vector<std::string> InstallFolder(const InstallationScope& scope)
{
    std::vector<std::string> folder = PathComponents(scope.installDir);
    return folder.size() >= 2 ? folder : std::vector<std::string>{};
}

std::vector<std::vector<std::string>> StartMenuFolders(const InstallationScope& scope)
{
    std::vector<std::vector<std::string>> folders;
    for (const std::string& programs : scope.programsFolders) {
        std::vector<std::string> folder = PathComponents(programs);
        if (folder.empty())
            continue;
        folder.push_back(Folded("Corvane " + scope.site));
        folders.push_back(folder);
    }
    return folders;
}

bool InStartMenuFolder(const std::vector<std::string>& path, const InstallationScope& scope, bool orSame)
{
    for (const std::vector<std::string>& folder : StartMenuFolders(scope)) {
        if (IsWithin(path, folder, orSame))
            return true;
    }
    return false;
}

bool IsAdminToolsShortcut(const std::vector<std::string>& path, const InstallationScope& scope)
{
    std::vector<std::string> shortcut = PathComponents(scope.adminToolsFolder);
    if (shortcut.empty())
        return false;
    shortcut.push_back(Folded(scope.site + " Control Panel.lnk"));
    return path == shortcut;
}

bool IsDefaultSite(const InstallationScope& scope)
{
    return Folded(scope.site) == Folded(kBaseSiteName);
}

// "Corvane.<site>.<version>.Settings", any version without a backslash (an
// earlier or later release may have made the association).
bool IsOwnProgId(const std::string& progId, const InstallationScope& scope)
{
    const std::string head = Folded(std::string("Corvane.") + scope.site + ".");
    const std::string tail = Folded(".Settings");
    const std::string folded = Folded(progId);
    if (folded.size() <= head.size() + tail.size() || folded.compare(0, head.size(), head) != 0 ||
        folded.compare(folded.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::vector<std::string> parts = Components(progId, false);
    return parts.size() == 1 && IsPlainName(progId);
}

std::string ReasonToRefuseKey(const std::string& path, const InstallationScope& scope)
{
    std::vector<std::string> parts = Components(path, false);
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..")
            return "not a registry key path of the installation";
    }
    if (Folded(parts[0]) != "HKEY_LOCAL_MACHINE")
        return "not a registry key of the installation";
    std::vector<std::string> folded;
    for (size_t i = 1; i < parts.size(); ++i)
        folded.push_back(Folded(parts[i]));

    std::vector<std::string> entry = Components(kUninstallKey, false);
    entry.push_back(scope.site);
    for (std::string& part : entry)
        part = Folded(part);
    if (folded == entry)
        return "";

    const std::vector<std::string> classes = Components(Folded(kClassesKey), false);
    if (IsDefaultSite(scope) && folded.size() > classes.size() && IsWithin(folded, classes, false)) {
        const std::string& name = parts[classes.size() + 1];
        if (folded.size() == classes.size() + 1 && Folded(name) == Folded(kExtension))
            return "";
        if (IsOwnProgId(name, scope))
            return "";
    }
    return "not a registry key of the installation";
}

std::string ReasonToRefuseAssociation(const std::string& value, const InstallationScope& scope)
{
    const size_t colon = value.find(':');
    if (colon == std::string::npos)
        return "not a file association of the installation";
    const std::string extension = value.substr(0, colon);
    const std::string progId = value.substr(colon + 1);
    if (!IsDefaultSite(scope) || Folded(extension) != Folded(kExtension) ||
        !IsOwnProgId(progId, scope))
        return "not a file association of the installation";
    return "";
}

}  // namespace

std::string ReasonToRefuse(const UninstallAction& action, const InstallationScope& scope)
{
    const std::vector<std::string> installFolder = InstallFolder(scope);
    switch (action.kind) {
    case UninstallActionKind::ShareResources:
        return "";  // names a companion product; nothing is removed for it
    case UninstallActionKind::RegistryKey:
        return ReasonToRefuseKey(action.value, scope);
    case UninstallActionKind::FileAssociation:
        return ReasonToRefuseAssociation(action.value, scope);
    case UninstallActionKind::PreviousFileAssociation: {
        // What the extension named before is put back in the extension's own
        // key: its text may be anything.
        const size_t colon = action.value.find(':');
        const size_t second = colon == std::string::npos ? colon : action.value.find(':', colon + 1);
        return ReasonToRefuseAssociation(action.value.substr(0, second), scope);
    }
    default:
        break;
    }

    const std::vector<std::string> path = PathComponents(action.value);
    if (path.empty())
        return "not a plain absolute path";
    switch (action.kind) {
    case UninstallActionKind::Directory:
        if (IsWithin(path, installFolder, true) || InStartMenuFolder(path, scope, true))
            return "";
        return "outside the installation's folders";
    case UninstallActionKind::File:
        if (IsWithin(path, installFolder, false) || InStartMenuFolder(path, scope, false) ||
            IsAdminToolsShortcut(path, scope))
            return "";
        return "outside the installation's folders";
    case UninstallActionKind::MainFile:
    case UninstallActionKind::Service:
    case UninstallActionKind::ComServer:
        if (IsWithin(path, installFolder, false))
            return "";
        return "outside the install folder";
    default:
        return "";
    }
}
