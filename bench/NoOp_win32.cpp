// NoOp: starts and ends. Its run time under Wine is the start-up cost that
// every Windows program pays there, the installer included. With "-linger"
// it stays half a second before it ends: the memory every running Wine
// program holds is only complete at the very end of its start, which a
// program that ends at once leaves too soon to be seen from outside.
#include <cstring>

#include <windows.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "-linger") == 0)
        Sleep(500);
    return 0;
}
