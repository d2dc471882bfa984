#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/sortrowdata.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

namespace {

// The sort needs a strict weak order. The records' own comparison ranks a NaN key
// neither below nor equal to anything, which would let the sort run past its range;
// here a NaN key comes after every number and NaNs are equivalent to each other.
template <class T>
bool keyBefore(const __SortRowData<T>& a, const __SortRowData<T>& b)
{
    if constexpr (vorla::isFloating<T>) {
        if (std::isnan(*a.key)) return false;
        if (std::isnan(*b.key)) return true;
    }
    return a < b;
}

}  // namespace

template <class T>
void Matrix<T>::sortRows(int column)
{
    if (n_ <= 1) return;
    sortRows(0, n_ - 1, column);
}

template <class T>
void Matrix<T>::sortRows(int first, int last, int column)
{
    const int lo = std::min(first, last);
    const int hi = std::max(first, last);
    const long long count = static_cast<long long>(hi) - lo + 1;
    if (count <= 1) return;
    const int r = static_cast<int>(count);

    std::vector<__SortRowData<T>> records;
    records.reserve(static_cast<std::size_t>(r));
    for (int i = 0; i < r; ++i) records.emplace_back(i, rows_[lo + i].data() + column);
    std::sort(records.begin(), records.end(), keyBefore<T>);

    // current[s]: where the row that started at s stands now;
    // origin[q]: the starting position of the row that stands at q.
    Vector<unsigned int> current(static_cast<unsigned int>(r));
    Vector<unsigned int> origin(static_cast<unsigned int>(r));
    for (int i = 0; i < r; ++i) {
        current[i] = static_cast<unsigned int>(i);
        origin[i] = static_cast<unsigned int>(i);
    }

    // Each exchange brings the row of record j to position j.
    for (int j = 0; j < r - 1; ++j) {
        const unsigned int s = static_cast<unsigned int>(records[j].position);
        const unsigned int q = current[s];
        const unsigned int o = origin[j];
        if (q != static_cast<unsigned int>(j)) rows_[lo + j].swap(rows_[lo + static_cast<int>(q)]);
        current[s] = static_cast<unsigned int>(j);
        origin[j] = s;
        current[o] = q;
        origin[q] = o;
    }
}

#define MATRIX_SORT_MEMBERS(T) \
    template void Matrix<T>::sortRows(int column); \
    template void Matrix<T>::sortRows(int first, int last, int column);

VORLA_FOR_EACH_TYPE(MATRIX_SORT_MEMBERS)

#undef MATRIX_SORT_MEMBERS
