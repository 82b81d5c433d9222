// The writing of the journal; the reading is in JournalReader.cpp, which the
// installer, writing only, does not carry.
#include "transaction/Journal.h"

#include "RiRavLib/Exceptions.h"

namespace {

std::string Line(const std::string& name, const std::string& value)
{
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw InstallError("'" + value + "' cannot be written to the journal: it holds a line break");
    return name + "=" + value + "\r\n";
}

}  // namespace

const char kJournalFirstLine[] = "Corvane Vantrel journal 1";

std::string JournalBeginning(const std::string& site, const std::string& installDir,
                             const std::string& programsFolder)
{
    return std::string(kJournalFirstLine) + "\r\n" + Line("site", site) + Line("installDir", installDir) +
           Line("programsFolder", programsFolder);
}

std::string JournalStatement(const UninstallAction& undo)
{
    return Line(UninstallTokenName(undo.kind), undo.value);
}

std::string JournalCommitted()
{
    return "committed\r\n";
}
