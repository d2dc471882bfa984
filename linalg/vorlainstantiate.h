#ifndef LINALG_VORLAINSTANTIATE_H
#define LINALG_VORLAINSTANTIATE_H

// Explicit instantiation of a class template of the library for its ten element types.
#define VORLA_FOR_ALL_TYPES(prefix, Class) \
    prefix class Class<bool>;              \
    prefix class Class<char>;              \
    prefix class Class<unsigned char>;     \
    prefix class Class<short>;             \
    prefix class Class<unsigned short>;    \
    prefix class Class<int>;               \
    prefix class Class<unsigned int>;      \
    prefix class Class<float>;             \
    prefix class Class<double>;            \
    prefix class Class<long double>;

// The whole class, in the one source file that holds its storage members; every
// other source file of the class instantiates only the members it defines, through
// VORLA_FOR_EACH_TYPE, so that no class is explicitly instantiated twice.
#define VORLA_INSTANTIATE(Class) VORLA_FOR_ALL_TYPES(template, Class)
#define VORLA_EXTERN_TEMPLATE(Class) VORLA_FOR_ALL_TYPES(extern template, Class)

// Applies a one-parameter macro to each of the ten element types.
#define VORLA_FOR_EACH_TYPE(M) \
    M(bool)                    \
    M(char)                    \
    M(unsigned char)           \
    M(short)                   \
    M(unsigned short)          \
    M(int)                     \
    M(unsigned int)            \
    M(float)                   \
    M(double)                  \
    M(long double)

#endif
