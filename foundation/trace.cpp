/*
 * Prints trace lines indented by a shared depth that entering raises and leaving lowers, so each
 * enterFunction needs a matching leaveFunction.
 */
#include "foundation/trace.h"

#include <iostream>

int Trace::depth = 0;
std::map<std::string, int> Trace::countMap;

void traceIndent()
{
    for (int level = 0; level < Trace::depth; ++level) std::cout << "|   ";
}

void Trace::enterFunction(const std::string& name)
{
    traceIndent();
    // A new name starts at zero in the map, so its first entry prints [1].
    int count = ++countMap[name];
    std::cout << "ENTER> " << name << " [" << count << "]" << std::endl;
    ++depth;
}

void Trace::leaveFunction(const std::string& name)
{
    // Lowered before the indent, so LEAVE lines up with its ENTER, printed before the depth rose.
    --depth;
    traceIndent();
    std::cout << "LEAVE> " << name << std::endl;
}

void Trace::print(const std::string& text)
{
    traceIndent();
    std::cout << "PRINT> " << text << std::endl;
}

std::ostream& Trace::eval(const std::string& expression)
{
    traceIndent();
    std::cout << "EVAL> " << expression << " = ";
    return std::cout;
}

void OBSOLETE(const std::string& obsolete, const std::string& replacement)
{
    traceIndent();
    std::cout << "*** WARNING: Obsolete call to " << obsolete << std::endl;
    std::cout << "***   Replace by call to: " << replacement << std::endl;
}
