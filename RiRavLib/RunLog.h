// The log of one run, kept when the command line asks for it (-log=PATH).
//
// Deployment tools run the programs without a console that anyone reads, and
// collect log files instead. The log is appended to, so that the runs of a
// machine follow each other in one file, and it is UTF-8, so that it reads the
// same wherever it is collected. A run writes a header, then every line of its
// standard output as it writes it (Console.h), and a last line with its exit
// code. Each line is on disk before the run goes on: a run that is cut off or
// faults keeps every line up to that moment.
//
// Without an open log every call here does nothing, so the programs' output
// is then exactly what it was before logs existed.
#pragma once

#include <string>
#include <vector>

// The local time of the run's start, with its distance from UTC.
struct LocalTime {
    unsigned year = 0, month = 0, day = 0;
    unsigned hour = 0, minute = 0, second = 0;
    long offsetMinutes = 0;  // local time minus UTC
};

// ISO 8601 with the offset: "2025-03-04T05:06:07+01:00" ("+00:00" at UTC).
std::string IsoLocalTime(const LocalTime& time);

// What the header says of the run. Texts in UTF-8.
struct RunLogHeader {
    std::string program;      // "Corvane Vantrel 4.10 installer"
    std::string time;         // IsoLocalTime
    std::string programFile;  // the path of the running program
    std::string commandLine;  // as given to the process
    std::string windows;      // "6.1.7601 Service Pack 1"
    std::string user;         // "DOMAIN\name"
    bool interactive = false;
};

std::vector<std::string> RunLogHeaderLines(const RunLogHeader& header);
std::string RunLogExitLine(unsigned long exitCode);

// Opens the file for appending, creating it when missing (a new file starts
// with the UTF-8 byte order mark, which Windows' own readers go by). Throws
// InstallError "Cannot open the log file '<path>' for appending: " + the
// system's reason.
void OpenRunLog(const std::wstring& path);
bool RunLogIsOpen();
// The open log's full path, for a program that is to log into the same file
// from another current directory; empty without a log.
std::wstring RunLogPath();

// One line, UTF-8, without its line end; on disk when the call returns.
void WriteRunLogLine(const std::string& utf8Line);

// Windows only: the header of this run, from the system (time, program file,
// command line, Windows version, user).
void BeginRunLog(const std::string& program, bool interactive);

// The last line, with the exit code, and the file is closed; the run's later
// lines, if any, go to standard output only.
void EndRunLog(unsigned long exitCode);
