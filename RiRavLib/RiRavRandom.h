// The process-wide source of cryptographically random bytes, over the
// system's cryptographic provider. Thread-safe; reports failures through an
// error info and its boolean results, never by exception.
#pragma once

#include "RiRavLib/ErrorInfo.h"

#include <string>

class RiRavRandom {
public:
    // Every Init that returned true is paired with one Release; the provider
    // stays open while any such Init is outstanding. A failed Init needs none.
    static bool Init(RiRavErrorInfo& info);
    static bool GenRandom(void* buffer, unsigned long length, RiRavErrorInfo& info);
    static void Release();
};

// Holds the random source for a scope (the entry point holds it for the
// whole run). A failed initialisation throws RiRavRandomException with
// "RiRavRandom::Init() failed with the following error info:\n" and the
// error info, one entry per line.
class RiRavRandomSession {
public:
    RiRavRandomSession();
    ~RiRavRandomSession();
    RiRavRandomSession(const RiRavRandomSession&) = delete;
    RiRavRandomSession& operator=(const RiRavRandomSession&) = delete;
};

// The text of the RiRavRandomException a failed Init gives: the head line,
// then the error info's entries separated by line feeds.
std::string RiRavRandomInitFailureText(const RiRavErrorInfo& info);
