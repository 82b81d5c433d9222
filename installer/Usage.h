// The product's fixed names and the usage text of the installer.
#pragma once

#include <string>

inline constexpr char kProductVersion[] = "4.10";
inline constexpr char kBaseSiteName[] = "Vantrel";
inline constexpr char kProductDisplayPrefix[] = "Corvane Vantrel";
inline constexpr char kProductWebAddress[] = "https://www.corvane.example/vantrel";

// The text printed after a command-line error or a help request; every line,
// the last included, ends with a line feed.
const std::string& UsageText();
