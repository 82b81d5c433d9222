// Misuses a support-library object in the way its command-line argument
// names; the assertion handler must stop it before it prints "survived".
#include "RiRavLib/RiRavString.h"
#include "RiRavLib/datavect.h"
#include "duriv/DllLoader.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    const char* mode = argv[1];
    if (std::strcmp(mode, "datavect-index") == 0) {
        datavect<int> v;
        v.resize(2);
        std::printf("%d\n", v[2]);
    } else if (std::strcmp(mode, "string-substring") == 0) {
        RiRavString s("abc");
        std::printf("%s\n", s.Substring(1, 4).c_str());
    } else if (std::strcmp(mode, "second-load") == 0) {
        DllLoader loader;
        loader.load("kernel32.dll", false);
        loader.load("kernel32.dll", false);
    } else if (std::strcmp(mode, "second-system-load") == 0) {
        DllLoader loader;
        loader.load(true, "kernel32.dll", false);
        loader.load(true, "kernel32.dll", false);
    } else {
        return 64;
    }
    std::printf("survived\n");
    return 0;
}
