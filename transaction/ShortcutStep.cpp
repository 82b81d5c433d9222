/*
 * Trims a single trailing full stop from COM exception text; "Denied.." becomes "Denied.".
 */
#include "transaction/ShortcutStep.h"

std::string ShortcutFailureReason(const std::string& comExceptionText)
{
    std::string reason = comExceptionText;
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    return reason;
}
