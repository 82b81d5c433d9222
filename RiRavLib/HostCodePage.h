// Host builds only: the ANSI code page that the host's stand-in follows, so
// that the pure logic can be tested on double-byte text as Windows has it on
// an East Asian system. 1252 (the default: single-byte, Latin-1) or 932
// (Japanese, whose trail bytes include 0x5C, the backslash). In 932 a
// double-byte character converts to one wide character of the private-use
// planes and back; single bytes stay Latin-1.
#pragma once

void SetHostAnsiCodePage(unsigned codePage);

// The code page for the lifetime of the object, then 1252 again.
class ScopedHostAnsiCodePage {
public:
    explicit ScopedHostAnsiCodePage(unsigned codePage) { SetHostAnsiCodePage(codePage); }
    ~ScopedHostAnsiCodePage() { SetHostAnsiCodePage(1252); }
    ScopedHostAnsiCodePage(const ScopedHostAnsiCodePage&) = delete;
    ScopedHostAnsiCodePage& operator=(const ScopedHostAnsiCodePage&) = delete;
};
