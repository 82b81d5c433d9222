// The system's list of deletions pending for the next start.
#pragma once

#include <string>

// Adds a file or an empty directory to the list; true when scheduled (or, on
// older platforms, already scheduled). Never throws.
bool ScheduleDeleteOnReboot(const std::string& path);

// Takes every pending deletion of the path out of the list; true when at
// least one was removed and the list written back. Never throws.
bool CancelDeleteOnReboot(const std::string& path);
