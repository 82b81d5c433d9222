// The reading of a run's journal (transaction/Journal.h), on bytes as a cut
// or a damaged disk may leave them.
//   Reading: a journal that is not read gives nothing of it, and says why.
//   What is read, written again as a run writes it, reads back the same; and
//   that text cut off at any byte (a cut while a line was written) reads as
//   the statements completed before the cut, never more.
#include "transaction/Journal.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool Same(const RunJournal& a, const RunJournal& b)
{
    return a.site == b.site && a.installDir == b.installDir && a.programsFolder == b.programsFolder &&
           a.changes == b.changes && a.committed == b.committed;
}

std::string Written(const RunJournal& journal)
{
    std::string text = JournalBeginning(journal.site, journal.installDir, journal.programsFolder);
    for (const UninstallAction& change : journal.changes)
        text += JournalStatement(change);
    if (journal.committed)
        text += JournalCommitted();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RunJournal journal;
    std::string why;
    if (!ReadJournal(text, journal, why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(Same(journal, RunJournal()));
        return 0;
    }
    const std::string again = Written(journal);
    RunJournal back;
    FUZZ_CHECK(ReadJournal(again, back, why));
    FUZZ_CHECK(Same(back, journal));

    const std::size_t cut = size == 0 ? 0 : (data[0] | (size > 1 ? data[1] << 8 : 0)) % (again.size() + 1);
    RunJournal part;
    FUZZ_CHECK(ReadJournal(again.substr(0, cut), part, why));
    FUZZ_CHECK(part.changes.size() <= journal.changes.size());
    for (std::size_t i = 0; i < part.changes.size(); ++i)
        FUZZ_CHECK(part.changes[i] == journal.changes[i]);
    FUZZ_CHECK(!part.committed || cut == again.size());
    return 0;
}
