/*
 * Installs a new-handler that throws BadAllocation, so a failed operator new throws instead of
 * retrying.
 */
#include "RiRavLib/NewHandler.h"

const char* BadAllocation::what() const noexcept
{
    return "bad allocation";
}

namespace {

void ThrowBadAllocation()
{
    throw BadAllocation();
}

} // namespace

void InstallNewHandler()
{
    std::set_new_handler(&ThrowBadAllocation);
}
