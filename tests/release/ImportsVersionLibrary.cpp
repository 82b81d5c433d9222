// A program that imports version.dll, which is no KnownDLL: the import check
// must refuse it (ImportsOnlyKnownDllsRefusesOthers), or its passing on the
// real programs would prove nothing.
#include <windows.h>

int main(int argc, char** argv)
{
    DWORD handle = 0;
    return argc > 1 ? static_cast<int>(GetFileVersionInfoSizeA(argv[1], &handle)) : 0;
}
