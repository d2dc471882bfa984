#ifndef REGISTRATION_REGISTRATIONINSTANTIATE_H
#define REGISTRATION_REGISTRATIONINSTANTIATE_H

// Explicit instantiation of the registration templates for the three real types.
#define REGISTRATION_FOR_REAL_TYPES(prefix, Class) \
    prefix class Class<float>;                     \
    prefix class Class<double>;                    \
    prefix class Class<long double>;

#endif
