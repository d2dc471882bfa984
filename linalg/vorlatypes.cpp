/*
 * Fills a type name into an error location pattern in one pass over its characters, then raises a
 * TypeError with it.
 */
#include "linalg/vorlatypes.h"

#include "foundation/exception.h"

void vorlaRefuseType(const std::string& wherePattern, const char* typeName)
{
    std::string where;
    for (char c : wherePattern) {
        if (c == '%')
            where += typeName;
        else
            where += c;
    }
    raise<TypeError>(where, std::string("Method not available for type '") + typeName + "'");
}
