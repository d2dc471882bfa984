#ifndef LINALG_SORTROWDATA_H
#define LINALG_SORTROWDATA_H

// One row of a matrix while its rows are sorted by a key column: the row's position
// at the start of the sort (counted from the first row of the sorted range) and the
// row's element in the key column, read in place. Owns nothing; the pointer is valid
// while the row's element buffer is. Only the keys take part in the comparisons.
template <class T>
class __SortRowData
{
public:
    __SortRowData() : position(0), key(nullptr) {}
    __SortRowData(int pos, const T* k) : position(pos), key(k) {}

    // The element type's own order: false before true, char signed, floating types
    // IEEE (false when either key is NaN).
    bool operator<(const __SortRowData<T>& other) const { return *key < *other.key; }
    bool operator==(const __SortRowData<T>& other) const { return *key == *other.key; }

    int position;
    const T* key;
};

#endif
