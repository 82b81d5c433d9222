// The theme library, loaded from the system directory when the program
// starts and freed when it ends; missing on old systems, which is fine:
// each operation looks its entry point up at the call and fails with
// DllLoader::Err when there is none.
#pragma once

#include "duriv/DllLoader.h"

DllLoader& ThemeLibrary();
