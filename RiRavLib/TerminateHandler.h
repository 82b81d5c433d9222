// The C++ runtime's default terminate handler, as the Windows programs that
// link this library have it.
//
// What happens, before a program installs a handler of its own (or in one
// that never does), when an exception finds no way up the stack or
// std::terminate is called: a line on standard error - "terminate called
// after throwing an instance of '<type>'", followed by "  what():  <text>"
// for a standard exception, or "terminate called without an active
// exception" - and abort(), which ends the process with exit code 3.
//
// The runtime's own __gnu_cxx::__verbose_terminate_handler prints the same
// lines with the type's name demangled, and so brings the whole demangler
// into every program for a text that only a developer reads. This library
// defines that function instead (TerminateHandler_win32.cpp), and the
// runtime's own is then never linked: the definition is an object file on
// every program's link line (RiRavLib/CMakeLists.txt), which the linker
// takes whole before it looks into the C++ runtime's archive for anything
// still undefined.
//
// The type's name is printed as the compiler recorded it - the form the
// runtime's handler itself falls back to when it cannot demangle - e.g.
// "12InstallError" for InstallError, "St13runtime_error" for
// std::runtime_error, "i" for int.
#pragma once

// Declares __gnu_cxx::__verbose_terminate_handler().
#include <exception>
