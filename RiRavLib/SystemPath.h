// Paths that the system hands over, in the form the programs keep their
// text in: the ANSI code page.
//
// Windows names files in UTF-16. A user's profile, temporary folder or
// download folder may be named in a script that the code page lacks, and
// such a path converted plainly would come back with '?' for each missing
// character and name nothing. So every path taken from the system is read
// in its wide form and kept as it is when the code page spells it exactly;
// where it does not, each component it cannot spell is replaced by that
// component's short (8.3) name, plain ASCII that names the same folder.
// Where a component has no such short name (short names switched off on its
// volume, or nothing there to have one) the path has no ANSI form: the
// program must not hand a '?' to a file function, but stop before it
// changes anything and say which folder it is and what to do.
#pragma once

#include "RiRavLib/Exceptions.h"

#include <functional>
#include <optional>
#include <string>

// The short name of the last component of a path; nothing when it has none.
using ShortNameLookup = std::function<std::optional<std::wstring>(const std::wstring& path)>;

// The ANSI form of a path: the path itself when the code page spells it;
// else with each component that the code page cannot spell replaced by its
// short name (shortName is asked for the path up to and with that
// component). Nothing when such a component has no short name, or only one
// the code page cannot spell either.
std::optional<std::string> SpellablePath(const std::wstring& path, const ShortNameLookup& shortName);

// text, with '?' for the characters the code page lacks, + " holds
// characters that the ANSI code page of this system (<number>) lacks".
std::string LacksCharactersText(const std::wstring& text);

// A folder or file a program needs and cannot name in the ANSI code page.
// The text names it (what, then its path as LacksCharactersText gives it),
// says that it has no short name either, and what to do (remedy).
class UnspellablePath : public InstallError {
public:
    UnspellablePath(const std::string& what, const std::wstring& path, const std::string& remedy);
};

#ifdef _WIN32
struct HINSTANCE__;

// SpellablePath with the file system's own short names.
std::optional<std::string> SpellableSystemPath(const std::wstring& path);
// The same; throws UnspellablePath(what, path, remedy) when there is no ANSI form.
std::string AnsiSystemPath(const std::wstring& path, const std::string& what, const std::string& remedy);

// The file of a module (null: the program), whole; empty, with the last
// error set, when the call fails.
std::wstring WideModuleFileName(HINSTANCE__* module);
// The temporary folder with its final backslash; empty, with the last error
// set, when the call fails.
std::wstring WideTemporaryFolder();
// The absolute form of a path, resolved against the current directory;
// empty, with the last error set, when the call fails.
std::wstring WideFullPath(const std::wstring& path);
// The system directory in its ANSI form; false, with the last error set,
// when the call fails or the folder has no ANSI form
// (ERROR_NO_UNICODE_TRANSLATION).
bool SystemDirectoryPath(std::string& directory);
#endif
