/*
 * Keeps up to 16 stage marks in one static record, made on first use. That first use reads
 * VANTREL_STAGE_TIMES once. MarkStage appends the current system time, and WriteStageTimes turns
 * the marks into Unix seconds in the named file.
 */
#include "installer/StageTimes.h"

#include "RiRavLib/FaultPoint.h"
#include "RiRavLib/NumberText.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const int kMaxMarks = 16;

struct Mark {
    const char* name;
    unsigned long long fileTime;
};

struct Marks {
    bool checked = false;
    bool enabled = false;
    char path[MAX_PATH] = {};
    Mark marks[kMaxMarks] = {};
    int count = 0;
};

Marks& TheMarks()
{
    static Marks marks;
    if (!marks.checked) {
        marks.checked = true;
        const DWORD n = GetEnvironmentVariableA("VANTREL_STAGE_TIMES", marks.path, sizeof marks.path);
        // 0 means the variable is unset or empty. A value too long for the buffer returns a size
        // larger than the buffer, and that also leaves the marks off.
        marks.enabled = n > 0 && n < sizeof marks.path;
    }
    return marks;
}

} // namespace

void MarkStage(const char* name)
{
    FAULT_POINT("stage", name);
    Marks& m = TheMarks();
    if (!m.enabled || m.count == kMaxMarks)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    m.marks[m.count++] = {name, (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime};
}

void WriteStageTimes()
{
    Marks& m = TheMarks();
    if (!m.enabled)
        return;
    std::FILE* f = std::fopen(m.path, "wb");
    if (!f)
        return;
    // FILETIME counts 100 ns from 1601; the Unix epoch is 11644473600 s later.
    const unsigned long long kEpochDelta = 116444736000000000ULL;
    for (int i = 0; i < m.count; ++i) {
        const unsigned long long t = m.marks[i].fileTime - kEpochDelta;
        const std::string line = std::string(m.marks[i].name) + "=" + DecimalText(t / 10000000ULL) + "." +
                                 DecimalText(t % 10000000ULL, 7) + "\n";
        std::fputs(line.c_str(), f);
    }
    std::fclose(f);
}
