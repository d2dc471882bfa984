/*
 * Sets the starting values of the shared print settings and routes the console prompts through one
 * helper, whose second argument fixes the type read.
 */
#include "linalg/vorla.h"

#include <iostream>

int Vorla::__io_width = 7;
int Vorla::__io_precision = 2;
float Vorla::__io_epsilon = 0.0f;
bool Vorla::__io_transpose = false;

namespace {

template <class V>
V ask(const std::string& question, V value)
{
    std::cout << "<Input> " << question << ": ";
    // Extraction stops at whitespace, so a string answer is a single word.
    std::cin >> value;
    return value;
}

}  // namespace

std::string ask4string(const std::string& question)
{
    return ask(question, std::string());
}

int ask4int(const std::string& question)
{
    return ask(question, 0);
}

unsigned int ask4uint(const std::string& question)
{
    return ask(question, 0u);
}

float ask4float(const std::string& question)
{
    return ask(question, 0.0f);
}
