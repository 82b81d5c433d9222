// A collection of error, warning and information texts that a routine
// reporting by status fills for its caller (RiRavRandom, for one).
#pragma once

#include "RiRavLib/RiRavString.h"
#include "RiRavLib/RiRavVector.h"

class RiRavErrorInfo {
public:
    // Each adds a copy of the text. After the first allocation failure the
    // collection keeps its status (af()) and ignores further additions.
    void AddError(const char* text) { Add(errors_, text); }
    void AddWarning(const char* text) { Add(warnings_, text); }
    void AddInfo(const char* text) { Add(infos_, text); }

    // The errors, then the warnings, then the information entries, each as
    // "[Error] ", "[Warning] " or "[Info] " + text, joined by separator.
    // The result carries af() of its own when it could not be built.
    RiRavString Format(const char* separator) const;

    // True when no entry has been added.
    bool Empty() const;
    int af() const { return af_; }

private:
    void Add(RiRavVector<RiRavString>& list, const char* text);

    int af_ = 0;
    RiRavVector<RiRavString> errors_;
    RiRavVector<RiRavString> warnings_;
    RiRavVector<RiRavString> infos_;
};
