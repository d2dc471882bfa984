#ifndef LINALG_VORLATYPES_H
#define LINALG_VORLATYPES_H

#include <string>

// Names of the element types, as they appear in error texts.
template <class T>
const char* vorlaTypeName();

template <> inline const char* vorlaTypeName<bool>() { return "bool"; }
template <> inline const char* vorlaTypeName<char>() { return "char"; }
template <> inline const char* vorlaTypeName<unsigned char>() { return "unsigned char"; }
template <> inline const char* vorlaTypeName<short>() { return "short"; }
template <> inline const char* vorlaTypeName<unsigned short>() { return "unsigned short"; }
template <> inline const char* vorlaTypeName<int>() { return "int"; }
template <> inline const char* vorlaTypeName<unsigned int>() { return "unsigned int"; }
template <> inline const char* vorlaTypeName<long>() { return "long"; }
template <> inline const char* vorlaTypeName<float>() { return "float"; }
template <> inline const char* vorlaTypeName<double>() { return "double"; }
template <> inline const char* vorlaTypeName<long double>() { return "long double"; }

// Raises the TypeError "Method not available for type '<type>'". The where text is
// the pattern with every '%' replaced by the type name, for example
// "% Vector<%>::norm() const" gives "int Vector<int>::norm() const".
[[noreturn]] void vorlaRefuseType(const std::string& wherePattern, const char* typeName);

template <class T>
[[noreturn]] inline void vorlaRefuse(const std::string& wherePattern)
{
    vorlaRefuseType(wherePattern, vorlaTypeName<T>());
}

#endif
