// Writes the sample stack into the directory given as the only argument.
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <locale>

#include "examples/samplestack.h"
#include "foundation/exception.h"

// Pins the C and C++ library locales to the classic one before writing, so number formatting is
// fixed, then returns 0 on success, 1 after printing a caught exception, or 2 for a wrong argument
// count.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    if (argc != 2) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "samplestack") << " directory\n";
        return 2;
    }
    try {
        SampleStack::write(argv[1]);
    } catch (const Exception& e) {
        std::cerr << e << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
