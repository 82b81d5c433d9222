/*
 * Keeps copies of error, warning and information texts in three lists, turning the first
 * allocation failure into a lasting status in af_ rather than an exception.
 */
#include "RiRavLib/ErrorInfo.h"

void RiRavErrorInfo::Add(RiRavVector<RiRavString>& list, const char* text)
{
    // After the first failure every addition is dropped, so af_ keeps the status of that first
    // failure.
    if (af_)
        return;
    RiRavString entry(text);
    if (entry.af()) {
        af_ = entry.af();
        return;
    }
    af_ = list.push_back(entry);
}

RiRavString RiRavErrorInfo::Format(const char* separator) const
{
    struct Section {
        const RiRavVector<RiRavString>& list;
        const char* prefix;
    } sections[] = {{errors_, "[Error] "}, {warnings_, "[Warning] "}, {infos_, "[Info] "}};

    RiRavString text("");
    bool first = true;
    for (const Section& section : sections) {
        // A list whose growth failed is unusable; what the others hold is
        // still worth reporting.
        if (section.list.af())
            continue;
        for (std::size_t i = 0; i < section.list.size(); ++i) {
            // The separator goes before every entry but the first, counted across all three lists.
            if (!first)
                text.Append(separator);
            if (text.af())
                return text;
            first = false;
            text.Append(section.prefix);
            if (!text.af())
                text.Append(section.list[i]);
            if (text.af())
                return text;
        }
    }
    return text;
}

bool RiRavErrorInfo::Empty() const
{
    // A failed list counts as one entry, so a collection that has seen a failure is never Empty.
    auto count = [](const RiRavVector<RiRavString>& list) { return list.af() ? 1 : list.size(); };
    return count(errors_) + count(warnings_) + count(infos_) == 0;
}
