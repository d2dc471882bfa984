#include "geometry/curvedecimation.h"

#include <cstdint>
#include <vector>

#include "geometry/curve.h"

template <class T>
void CurveDecimation<T>::apply(Curve<T>& curve)
{
    std::vector<int> kept;
    for (;;) {
        const int n = curve.getNumVertices();
        const bool open = curve.isOpen();
        if (open ? n < 3 : n < 2) return;
        // The tested vertex B, its successor A in the current list and its predecessor
        // C; walking backwards, C is always the original vertex B - 1.
        int b = open ? n - 2 : n - 1;
        const Vector<T>* a = &curve.vertex(open ? n - 1 : 0);
        std::vector<bool> removed(static_cast<std::size_t>(n), false);
        bool any = false;
        for (; b >= 1; --b) {
            const Vector<T>& B = curve.vertex(b);
            const Vector<T>& C = curve.vertex(b - 1);
            // Exact in 64 bits, whatever the coordinates.
            const std::int64_t lhs = (std::int64_t(B[0]) - (*a)[0]) * (std::int64_t(C[1]) - B[1]);
            const std::int64_t rhs = (std::int64_t(B[1]) - (*a)[1]) * (std::int64_t(C[0]) - B[0]);
            if (lhs == rhs) {
                removed[static_cast<std::size_t>(b)] = true;
                any = true;
            } else {
                a = &B;
            }
        }
        if (!any) return;
        // Compaction of the index list, in one pass.
        int k = 0;
        for (int p = 0; p < n; ++p)
            if (!removed[static_cast<std::size_t>(p)]) curve.setIndex(k++, curve.getIndex(p));
        curve.setSize(k, false);
        if (!recursive_) return;
    }
}

template class CurveDecimation<int>;
