#ifndef FOUNDATION_TRACE_H
#define FOUNDATION_TRACE_H

#include <iosfwd>
#include <map>
#include <string>

// Indented trace of nested operations on the standard output, with a count of
// the entries of each traced name. Process-wide state, no lock.
class Trace
{
public:
    static int depth;
    static std::map<std::string, int> countMap;

    static void enterFunction(const std::string& name);
    static void leaveFunction(const std::string& name);
    static void print(const std::string& text);
    // Writes the expression and " = "; the caller writes the value and the line end.
    static std::ostream& eval(const std::string& expression);
};

// "|   " once per trace level.
void traceIndent();

// Warns about a call to an obsolete operation and names its replacement.
void OBSOLETE(const std::string& obsolete, const std::string& replacement);

#endif
