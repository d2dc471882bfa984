#include "linalg/vorlavector.h"
#include "linalg/vorlainstantiate.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <ostream>

#include "linalg/vorla.h"

// Prints the numbers with fprintf to stdout when the stream is std::cout and to
// stderr otherwise; the title and the line ends go to the stream itself.
template <class T>
void Vector<T>::print(const std::string& title, std::ostream& stream) const
{
    if (!title.empty()) {
        stream << title;
        if (Vorla::getIOTranspose()) stream << std::endl;
    }
    std::FILE* handle = &stream == &std::cout ? stdout : stderr;
    const int width = Vorla::getIOWidth();
    const int precision = Vorla::getIOPrecision();
    for (int i = 0; i < size_; ++i) {
        const double value = static_cast<double>(data_[i]);
        const double epsilon = static_cast<double>(Vorla::getIOEpsilon());
        std::fprintf(handle, "%*.*f", width, precision, epsilon <= std::fabs(value) ? value : 0.0);
        if (Vorla::getIOTranspose()) stream << std::endl;
    }
    if (!Vorla::getIOTranspose()) stream << std::endl;
}

#define VECTOR_PRINT_MEMBERS(T) \
    template void Vector<T>::print(const std::string& title, std::ostream& stream) const;

VORLA_FOR_EACH_TYPE(VECTOR_PRINT_MEMBERS)

#undef VECTOR_PRINT_MEMBERS
