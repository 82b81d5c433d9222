// The reading of the uninstall record (context/UninstallRecord.h), used by
// the uninstaller.
#include "context/UninstallRecord.h"

#include "RiRavLib/Path.h"
#include "RiRavLib/TextCodec.h"
#include "context/CmdLine.h"

namespace {

// The record's kinds: the journal's own undo of an association is never read
// from a record.
const UninstallActionKind kAllKinds[] = {
    UninstallActionKind::ShareResources,    UninstallActionKind::Directory,
    UninstallActionKind::File,        UninstallActionKind::MainFile,
    UninstallActionKind::RegistryKey, UninstallActionKind::FileAssociation,
    UninstallActionKind::Service, UninstallActionKind::ComServer,
};

void ReadPiece(const std::string& piece, UninstallParamReading& reading)
{
    // No backslash escapes, no doubled quotes, "-" alone starts an option.
    CmdLine line(piece, 0);
    for (const CmdLine::Occurrence& token : line.occurrences()) {
        const std::string name = AnsiFromWide(token.name);
        bool known = false;
        if (token.isOption && token.hasValue) {
            for (UninstallActionKind kind : kAllKinds) {
                if (EqualsIgnoreCase(name, UninstallTokenName(kind))) {
                    reading.actions.push_back({kind, AnsiFromWide(token.value)});
                    known = true;
                    break;
                }
            }
        }
        if (!known) {
            std::string text = token.isOption ? "-" + name : name;
            if (token.isOption && token.hasValue)
                text += "=" + AnsiFromWide(token.value);
            reading.unknown.push_back(text);
        }
    }
}

}  // namespace

UninstallParamReading ReadUninstallParam(const std::string& param)
{
    UninstallParamReading reading;
    // The splitter takes at most CmdLine::MaxLength characters at a time, and
    // a large product's string can be longer. Every token starts with a blank
    // and a quoted "-" and no value holds a quote, so the string is cut there.
    size_t start = 0;
    while (start < param.size()) {
        size_t end = param.size();
        if (end - start > CmdLine::MaxLength) {
            end = param.rfind(" \"-", start + CmdLine::MaxLength);
            if (end == std::string::npos || end <= start)
                end = start + CmdLine::MaxLength;  // one token that long is garbage anyway
        }
        ReadPiece(param.substr(start, end - start), reading);
        start = end;
    }
    return reading;
}
