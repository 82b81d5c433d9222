// LoadProbe <library>: loads a library by its bare name with the system's
// default search order (the program's folder first), as a program that does
// not confine its loads would. The planted-library tests use it to show that
// their planted library is found and records its loading, so that an empty
// record of the installer's runs means something. Exit code 0 when the load
// succeeded.
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    return LoadLibraryA(argv[1]) ? 0 : 1;
}
