#ifndef LINALG_QUATERNION_H
#define LINALG_QUATERNION_H

// A quaternion w + x i + y j + z k, as a plain record.
template <class T>
class Quaternion
{
public:
    T w;
    T x;
    T y;
    T z;
};

#endif
