// The names and the writing of the uninstall record. The reading is in
// UninstallRecordReader.cpp: the installer only writes, and its link keeps
// whole object files.
#include "context/UninstallRecord.h"

#include "context/ProductNames.h"

const char* UninstallTokenName(UninstallActionKind kind)
{
    switch (kind) {
    case UninstallActionKind::ShareResources: return "shareResWith";
    case UninstallActionKind::Directory: return "delDir";
    case UninstallActionKind::File: return "delFile";
    case UninstallActionKind::MainFile: return "delMainFile";
    case UninstallActionKind::RegistryKey: return "delRegKey";
    case UninstallActionKind::FileAssociation: return "rstFileAssoc";
    case UninstallActionKind::Service: return "unregSvc";
    case UninstallActionKind::ComServer: return "unregSvr";
    case UninstallActionKind::PreviousFileAssociation: return "putBackFileAssoc";
    }
    return "";
}

// The uninstaller splits the string at the double quotes, so the value goes in
// untouched: escaping anything would change the paths it replays.
std::string UninstallToken(UninstallActionKind kind, const std::string& value)
{
    const char* name = UninstallTokenName(kind);
    std::string token;
    token.reserve(std::char_traits<char>::length(name) + value.size() + 5);
    token += " \"-";
    token += name;
    token += '=';
    token += value;
    token += '"';
    return token;
}

std::string UninstallShareToken()
{
    return UninstallToken(UninstallActionKind::ShareResources, kCompanionProduct).substr(1);
}
