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

#define VORLA_INSTANTIATE(Class) VORLA_FOR_ALL_TYPES(template, Class)
#define VORLA_EXTERN_TEMPLATE(Class) VORLA_FOR_ALL_TYPES(extern template, Class)

#endif
