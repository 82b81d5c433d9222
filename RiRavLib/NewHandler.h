// Exhausted memory as an exception with the installer's own wording.
#pragma once

#include <new>

// The allocation failure the new-handler throws: a std::bad_alloc whose
// text is "bad allocation" (the library's own says "std::bad_alloc").
class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

// Makes every failed operator new throw BadAllocation.
void InstallNewHandler();
