/*
 * Labels connected components in place in two passes. The first sweep replaces each non-zero
 * element by a label taken from its already visited neighbours, or by a new one when they are all
 * zero, and records in equivalenceTable which labels met. renumber then turns that table into a
 * map from provisional to final numbers, and the second sweep looks every element up in it. Both
 * sweeps share equivalenceTable and labelCount, so prepare has to come before the first and
 * renumber between the two.
 */
#include "imaging/componentlabelling.h"

#include <algorithm>
#include <type_traits>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

namespace {

// The largest label that an element of type T holds exactly.
template <class T>
constexpr int labelLimit()
{
    // A float holds every integer up to 16777216, but 16777217 would round back to it and join two
    // components. The last branch stops at the int maximum because labels are counted in int, even
    // for unsigned int elements.
    if constexpr (std::is_same_v<T, short>)
        return 32767;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return 65535;
    else if constexpr (std::is_same_v<T, float>)
        return 16777216;
    else
        return 2147483647;
}

template <class T>
inline int asLabel(T v)
{
    return static_cast<int>(v);
}

}  // namespace

template <class T>
ComponentLabelling<T>::ComponentLabelling() = default;

template <class T>
ComponentLabelling<T>::~ComponentLabelling() = default;

template <class T>
int ComponentLabelling<T>::newLabel()
{
    // The limit applies to provisional labels, so a short matrix can raise at label 32768 although
    // fewer components would remain after merging.
    if (labelCount >= labelLimit<T>())
        raise<RangeError>("int ComponentLabelling<T>::newLabel()", "Too many labels for the element type");
    const int l = ++labelCount;
    if (l >= equivalenceTable.getSize()) {
        // Geometric growth: at least one step, at most doubling.
        const int size = equivalenceTable.getSize();
        // With size 100 and increment 100, label 100 adds 100 entries. Subtracting size from
        // 2147483647 keeps the doubling within int, and l + 1 - size covers an empty table: label
        // 1 with size and increment 0 needs 2 entries.
        const int grow = std::max(tableIncrement, std::min(size, 2147483647 - size));
        equivalenceTable.append(Vector<int>(static_cast<unsigned int>(std::max(grow, l + 1 - size))));
    }
    equivalenceTable[l] = l;
    return l;
}

// The arguments have to be roots, since overwriting the link of any other label would cut it off
// from its former root.
template <class T>
int ComponentLabelling<T>::equivLabel(int a, int b, int c)
{
    int* t = equivalenceTable.data();
    int m;
    if (a < b) {
        t[b] = a;
        m = a;
    } else {
        t[a] = b;
        m = b;
    }
    // Roots 5, 3 and 2 first give t[5] = 3 and t[2] = 3; as 2 is smaller still, all three are then
    // relinked to 2.
    t[c] = m;
    if (c < m) {
        t[a] = t[b] = t[c] = c;
        m = c;
    }
    return m;
}

template <class T>
int ComponentLabelling<T>::root(int label)
{
    int* t = equivalenceTable.data();
    int r = label;
    while (t[r] != r) r = t[r];
    // Path compression: every label on the way links to the root directly.
    while (t[label] != r) {
        const int next = t[label];
        t[label] = r;
        label = next;
    }
    return r;
}

template <class T>
int ComponentLabelling<T>::merge(int p, int q)
{
    const int rp = root(p);
    const int rq = root(q);
    int* t = equivalenceTable.data();
    // The smaller root survives, so no label links to a larger one, which renumber depends on.
    // Equal roots take the second path, which changes nothing.
    if (rp < rq) {
        t[rq] = rp;
        return rp;
    }
    t[rp] = rq;
    return rq;
}

template <class T>
void ComponentLabelling<T>::prepare(int increment)
{
    tableIncrement = increment;
    if (equivalenceTable.getSize() != tableIncrement) equivalenceTable.setSize(tableIncrement);
    // The final sweep looks up background elements too, so entry 0 has to map to 0. Other old
    // entries may stay, as newLabel overwrites each one when it hands out that label.
    equivalenceTable[0] = 0;
    labelCount = 0;
}

template <class T>
void ComponentLabelling<T>::renumber()
{
    int* t = equivalenceTable.data();
    int count = 0;
    // Ascending order matters: a label's parent is smaller and already holds its final number, so
    // one lookup is enough. With t[1] = 1, t[2] = 1, t[3] = 3 and t[4] = 2, root 3 becomes 3 - 1 =
    // 2, label 4 takes t[2] = 1, and labelCount falls from 4 to 2.
    for (int l = 1; l <= labelCount; ++l) {
        if (t[l] == l)
            t[l] = l - count;
        else {
            t[l] = t[t[l]];
            ++count;
        }
    }
    labelCount -= count;
}

template <class T>
void ComponentLabelling<T>::apply(PixelMatrix<T>& matrix)
{
    const int rows = matrix.getSize1();
    const int columns = matrix.getSize2();
    this->notifyStarted("");
    if (rows == 0 || columns == 0) {
        labelCount = 0;
        this->notifyFinished("");
        return;
    }
    prepare((rows + columns) / 2);

    const T* above = nullptr;
    for (int i = 0; i < rows; ++i) {
        T* row = matrix[i].data();
        for (int j = 0; j < columns; ++j) {
            if (row[j] == T(0)) continue;
            const int left = j > 0 ? asLabel(row[j - 1]) : 0;
            const int up = above ? asLabel(above[j]) : 0;
            int label;
            if (left == 0 && up == 0)
                label = newLabel();
            else if (up == 0)
                label = left;
            else if (left == 0)
                label = up;
            else
                label = merge(up, left);
            row[j] = static_cast<T>(label);
        }
        above = row;
    }

    renumber();
    const int* t = equivalenceTable.data();
    for (int i = 0; i < rows; ++i) {
        T* row = matrix[i].data();
        for (int j = 0; j < columns; ++j) row[j] = static_cast<T>(t[asLabel(row[j])]);
    }
    this->notifyFinished("");
}

template <class T>
void ComponentLabelling<T>::apply(VoxelMatrix<T>& volume)
{
    const int s1 = volume.getSize1();
    const int s2 = volume.getSize2();
    const int s3 = volume.getSize3();
    this->notifyStarted("");
    if (s1 == 0 || s2 == 0 || s3 == 0) {
        labelCount = 0;
        this->notifyFinished("");
        return;
    }
    prepare((s1 + s2 + s3) / 3);
    const unsigned int total = static_cast<unsigned int>(s3);

    // Slice 0 as a matrix.
    {
        PixelMatrix<T>& slice = volume[0];
        const T* above = nullptr;
        for (int i = 0; i < s1; ++i) {
            T* row = slice[i].data();
            for (int j = 0; j < s2; ++j) {
                if (row[j] == T(0)) continue;
                const int left = j > 0 ? asLabel(row[j - 1]) : 0;
                const int up = above ? asLabel(above[j]) : 0;
                int label;
                if (left == 0 && up == 0)
                    label = newLabel();
                else if (up == 0)
                    label = left;
                else if (left == 0)
                    label = up;
                else
                    label = merge(up, left);
                row[j] = static_cast<T>(label);
            }
            above = row;
        }
    }
    this->notifyProgressed(1, total);
    // Cancelling skips renumber and notifyFinished, so labelCount then counts provisional labels.
    if (this->isCanceled()) return;

    // The first rows of the later slices: left and previous-slice neighbours.
    for (int k = 1; k < s3; ++k) {
        // Labelling these rows ahead spares the main loop a test for a missing upper row. It also
        // shapes the numbering: a component first met here gets a lower number than one first met
        // in the main loop.
        T* row = volume[k][0].data();
        const T* before = volume[k - 1][0].data();
        for (int j = 0; j < s2; ++j) {
            if (row[j] == T(0)) continue;
            const int left = j > 0 ? asLabel(row[j - 1]) : 0;
            const int back = asLabel(before[j]);
            int label;
            if (left == 0 && back == 0)
                label = newLabel();
            else if (back == 0)
                label = left;
            else if (left == 0)
                label = back;
            else
                label = merge(left, back);
            row[j] = static_cast<T>(label);
        }
    }

    // The other rows, slice by slice: left, upper and previous-slice neighbours.
    for (int k = 1; k < s3; ++k) {
        for (int i = 1; i < s1; ++i) {
            T* row = volume[k][i].data();
            const T* above = volume[k][i - 1].data();
            const T* before = volume[k - 1][i].data();
            for (int j = 0; j < s2; ++j) {
                if (row[j] == T(0)) continue;
                const int left = j > 0 ? asLabel(row[j - 1]) : 0;
                const int up = asLabel(above[j]);
                const int back = asLabel(before[j]);
                const int present = (left != 0) + (up != 0) + (back != 0);
                int label;
                if (present == 0)
                    label = newLabel();
                else if (present == 1)
                    label = left != 0 ? left : up != 0 ? up : back;
                else if (present == 2) {
                    // With exactly two neighbours set, p and q pick out both: left and back give
                    // (left, back), up and left give (up, left).
                    const int p = up != 0 ? up : left;
                    const int q = back != 0 ? back : left;
                    label = merge(p, q);
                } else
                    label = equivLabel(root(up), root(left), root(back));
                row[j] = static_cast<T>(label);
            }
        }
        this->notifyProgressed(static_cast<unsigned int>(k + 1), total);
        if (this->isCanceled()) return;
    }

    renumber();
    const int* t = equivalenceTable.data();
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i) {
            T* row = volume[k][i].data();
            for (int j = 0; j < s2; ++j) row[j] = static_cast<T>(t[asLabel(row[j])]);
        }
    this->notifyFinished("");
}

IMAGING_FOR_FILTER_TYPES(template, ComponentLabelling)
