#ifndef IMAGING_IMAGINGINSTANTIATE_H
#define IMAGING_IMAGINGINSTANTIATE_H

// Explicit instantiation of the imaging templates for their sets of element types.

// The nine element types of volumes: every integer type but bool, and the reals.
#define IMAGING_FOR_VOXEL_TYPES(prefix, Class) \
    prefix class Class<char>;                  \
    prefix class Class<unsigned char>;         \
    prefix class Class<short>;                 \
    prefix class Class<unsigned short>;        \
    prefix class Class<int>;                   \
    prefix class Class<unsigned int>;          \
    prefix class Class<float>;                 \
    prefix class Class<double>;                \
    prefix class Class<long double>;

// The seven element types of the filters: 16- and 32-bit integers and the reals.
#define IMAGING_FOR_FILTER_TYPES(prefix, Class) \
    prefix class Class<short>;                  \
    prefix class Class<unsigned short>;         \
    prefix class Class<int>;                    \
    prefix class Class<unsigned int>;           \
    prefix class Class<float>;                  \
    prefix class Class<double>;                 \
    prefix class Class<long double>;

// The three real types.
#define IMAGING_FOR_REAL_TYPES(prefix, Class) \
    prefix class Class<float>;                \
    prefix class Class<double>;               \
    prefix class Class<long double>;

#endif
