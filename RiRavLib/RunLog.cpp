/*
 * Builds the texts of the log's time stamp, header lines and exit line. Writing them to the file
 * is left to the platform's log functions.
 */
#include "RiRavLib/RunLog.h"

#include "RiRavLib/NumberText.h"

std::string IsoLocalTime(const LocalTime& time)
{
    // The offset's magnitude is printed, and its sign is chosen separately. An offsetMinutes of
    // -330 gives "-05:30", split as 330 / 60 = 5 and 330 % 60 = 30.
    const unsigned long offset =
        static_cast<unsigned long>(time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes);
    return DecimalText(time.year, 4) + "-" + DecimalText(time.month, 2) + "-" + DecimalText(time.day, 2) + "T" +
           DecimalText(time.hour, 2) + ":" + DecimalText(time.minute, 2) + ":" + DecimalText(time.second, 2) +
           (time.offsetMinutes < 0 ? "-" : "+") + DecimalText(offset / 60, 2) + ":" + DecimalText(offset % 60, 2);
}

std::vector<std::string> RunLogHeaderLines(const RunLogHeader& header)
{
    return {
        "==== " + header.program + ", " + header.time,
        "Program: " + header.programFile,
        "Command line: " + header.commandLine,
        "Windows: " + header.windows,
        "User: " + header.user,
        std::string("Mode: ") + (header.interactive ? "interactive" : "unattended"),
    };
}

std::string RunLogExitLine(unsigned long exitCode)
{
    // Codes of faults and of the system read better in hexadecimal, as
    // Windows documents them.
    std::string line = "==== Exit code " + DecimalText(exitCode);
    // Small codes such as 1 or 2 print in decimal alone. A code such as 3221225477 gets its
    // hexadecimal form appended as well.
    if (exitCode > 0xFFFF)
        line += " (0x" + HexText(exitCode, 8) + ")";
    return line;
}
