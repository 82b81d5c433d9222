// The product's fixed names and the usage text of the installer.
#pragma once

#include "context/ProductNames.h"

#include <string>

// The text printed after a command-line error or a help request; every line,
// the last included, ends with a line feed.
const std::string& UsageText();
