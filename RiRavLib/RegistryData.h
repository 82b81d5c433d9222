// The byte layouts of string values in the registry. The ANSI registry
// functions hand out the raw data; these turn it into texts and back, and
// say when the data is malformed (no terminating zero byte), which the
// registry wrapper reports as the system's invalid-data error.
#pragma once

#include <string>
#include <vector>

// REG_SZ / REG_EXPAND_SZ data: empty data is an empty text; otherwise the
// data must end with a zero byte (false if not) and the text is everything
// up to the first zero byte.
bool ParseStringData(const std::string& data, std::string& text);

// REG_MULTI_SZ data: must end with a zero byte (false if not). No data or a
// single zero byte is an empty list. When the data ends with two zero bytes the last one
// closes the list; the rest splits at each zero byte, so an empty text
// inside the data stays an empty entry. The list is cleared first.
bool ParseMultiStringData(const std::string& data, std::vector<std::string>& texts);

// Each text followed by a zero byte, then one more zero byte; an empty list
// gives two zero bytes.
std::string MultiStringData(const std::vector<std::string>& texts);

// The text (up to an embedded zero byte) and its terminator, as REG_SZ stores it.
std::string StringData(const std::string& text);
