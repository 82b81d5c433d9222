// The support library's internal checks. A failed check is a programming
// error, never an input error: the handler reports it in a message box, in
// every mode, and ends the calling thread (the installer has one thread, so
// the process ends with exit code 34821).
#pragma once

// Exit code of a thread ended by a failed check (0x8805).
constexpr unsigned long kAssertionExitCode = 34821;

// Never returns. expression is the text of the failed check, file the
// library's name for the source ("RiRavLib/datavect").
[[noreturn]] void AssertionFailed(const char* expression, const char* file, unsigned line);

// Checks cond; its own spelling is what the report shows.
#define RIRAV_ASSERT(cond, file) \
    ((cond) ? (void)0 : AssertionFailed(#cond, file, __LINE__))

// As RIRAV_ASSERT, for checks whose report text is fixed while the condition
// is written in an overflow-safe form.
#define RIRAV_ASSERT_TEXT(cond, text, file) \
    ((cond) ? (void)0 : AssertionFailed(text, file, __LINE__))
