// A path as the system names it: each part that exists in its long form,
// with short (8.3) names expanded, as wide text, since a long name may hold
// characters that the ANSI code page lacks. Two spellings of one folder
// ("C:\PROGRA~1\Vantrel", "c:\program files\Vantrel") give one long form,
// which is what rules about what a path names must compare.
//
// The part that does not exist (a file already deleted, a folder still to
// be made) names nothing yet and stays as written. Where the system lacks
// GetLongPathNameW (before Windows 98 and 2000) the text stays as written.
#pragma once

#include <string>

// The machine itself (Windows).
std::wstring LongPathName(const std::wstring& path);
std::wstring NamedPath(const std::string& ansiPath);
