#ifndef GEOMETRY_GEOMETRYINSTANTIATE_H
#define GEOMETRY_GEOMETRYINSTANTIATE_H

// Explicit instantiation of a geometry class template for its four coordinate types.
#define GEOMETRY_FOR_ALL_TYPES(prefix, Class) \
    prefix class Class<int>;                  \
    prefix class Class<float>;                \
    prefix class Class<double>;               \
    prefix class Class<long double>;

#define GEOMETRY_INSTANTIATE(Class) GEOMETRY_FOR_ALL_TYPES(template, Class)
#define GEOMETRY_EXTERN_TEMPLATE(Class) GEOMETRY_FOR_ALL_TYPES(extern template, Class)

#endif
