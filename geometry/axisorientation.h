#ifndef GEOMETRY_AXISORIENTATION_H
#define GEOMETRY_AXISORIENTATION_H

#include <vector>

template <class T>
class SquareMatrix;

// Orients a matrix whose rows are axes (the principal axes of a shape, largest spread
// first) by changing the signs of rows: of the sign choices that make it a proper
// rotation (determinant +1), the one nearest to 'towards' (a rotation of the same
// order), that is, of the largest trace of axes * towards^T. A row keeps its sign when
// both signs are equally near; when the rows' own signs give a reflection, the row
// least aligned with its counterpart (the last of equals) is turned. Returns the sign
// given to each row (+1 or -1); an empty matrix stays as it is.
template <class T>
std::vector<int> orientAxes(SquareMatrix<T>& axes, const SquareMatrix<T>& towards);

// The same towards the identity: the proper rotation of these axes that turns least.
template <class T>
std::vector<int> orientAxes(SquareMatrix<T>& axes);

#endif
