#include "stack/stackreconstruction.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/vertexserver.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "imaging/imagesource.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

namespace {

const char* const invalidPair = "invalid stack/item pair in StackReconstruction (ignored)";

// The geometry of a model that has one of the three; false otherwise.
bool knownGeometry(const Model* model, MPrimitive& geometry)
{
    if (!model || !model->getProperties().definesGeometry()) return false;
    geometry = model->getProperties().getGeometry();
    return geometry == Polygon || geometry == Polyline || geometry == Polypoint;
}

// An empty shape of dimension 3 of the kind the geometry calls for.
template <class T>
Vertices<T>* emptyShape(MPrimitive geometry)
{
    if (geometry == Polypoint) return new Vertices<T>(3, 0, 0, 0);
    return new Curve<T>(3, 0, 0, 0, geometry == Polyline);
}

} // namespace

template <class T>
StackReconstruction<T>::StackReconstruction() : stack_(nullptr), transformMap_(0, 6)
{
}

template <class T>
StackReconstruction<T>::StackReconstruction(const Stack& stack) : stack_(&stack), transformMap_(0, 6)
{
    computeMaps();
}

template <class T>
StackReconstruction<T>::~StackReconstruction() = default;

template <class T>
void StackReconstruction<T>::setStack(const Stack& stack)
{
    stack_ = &stack;
    computeMaps();
}

template <class T>
void StackReconstruction<T>::computeMaps()
{
    const int n = stack_ ? stack_->getNumSlices() : 0;
    transformMap_.setZeros(n, 6);
    zMap_.setZeros(n);
    if (n == 0) return;

    const std::vector<float> depths = stack_->getAbsolutePositions();
    const bool inverted = stack_->hasInvertedZAxis();
    T theta = 0, C = 1, S = 0, tx = 0, ty = 0;
    for (int i = 0; i < n; ++i) {
        const StackSlice& slice = *stack_->getSlice(i);
        // Raises ProgramError for a slice without source: nothing of this row is set.
        const ImageSource& source = slice.getImageSource();
        const T pw = static_cast<T>(slice.getPixelCalibration().getPixelWidth());
        const T ph = static_cast<T>(slice.getPixelCalibration().getPixelHeight());
        const T cx = static_cast<T>(source.getSize2()) / T(2);
        const T cy = static_cast<T>(source.getSize1()) / T(2);
        const Registration& r = slice.getRegistration();
        const T H = static_cast<T>(r.getHorShift());
        const T V = static_cast<T>(r.getVerShift());

        // The shift turns with the rotation accumulated before this slice.
        const T sx = H * pw;
        const T sy = -V * ph;
        tx = tx + C * sx - S * sy;
        ty = ty + S * sx + C * sy;

        const double step = static_cast<double>(r.getRotationAngle()) * std::numbers::pi / 180.0;
        theta = theta - static_cast<T>(step);
        C = std::cos(theta);
        S = std::sin(theta);

        T z = static_cast<T>(depths[static_cast<std::size_t>(i)]);
        if (inverted) z = -z;
        zMap_[i] = z;

        T* row = transformMap_[i].data();
        row[0] = pw * C;
        row[1] = ph * S;
        row[2] = tx - pw * cx * C - ph * cy * S;
        row[3] = pw * S;
        row[4] = -ph * C;
        row[5] = ty - pw * cx * S + ph * cy * C;
    }
}

template <class T>
int StackReconstruction<T>::mapIndex(const ModelItem& item) const
{
    if (!stack_) return -1;
    const int i = stack_->findSlice(item.getSlice());
    return i < zMap_.getSize() ? i : -1;
}

template <class T>
template <bool Turning>
bool StackReconstruction<T>::mapInto(VertexServer<T>& server, int offset, const ModelItem& item, int slice) const
{
    const T* row = transformMap_[slice].data();
    const T a11 = row[0], a12 = row[1], b1 = row[2], a21 = row[3], a22 = row[4], b2 = row[5];
    const T z = zMap_[slice];
    const Vertices<int>& points = item.getVertices();
    const int m = points.getNumVertices();
    if (m == 0) return false;
    const VertexServer<int>& pixels = *points.getServer();
    // Twice the signed area of the pixel polygon, the shoelace sum regrouped as the sum
    // over k of x[k-1] * (y[k] - y[k-2]), indexes taken round the polygon: one product
    // a vertex, each within 2^63, so that the sum of fewer than 2^31 of them is exact
    // in 128 bits.
    __int128 twiceArea = 0;
    std::int64_t x1 = 0, y1 = 0, y2 = 0;
    if constexpr (Turning) {
        const int* last = pixels.coordinates(points.getIndex(m - 1));
        x1 = last[0];
        y1 = last[1];
        y2 = pixels.coordinates(points.getIndex(m > 1 ? m - 2 : 0))[1];
    }
    auto mapOne = [&](const int* p, T* v) {
        if constexpr (Turning) {
            const std::int64_t y = p[1];
            twiceArea += x1 * (y - y2);
            x1 = p[0];
            y2 = y1;
            y1 = y;
        }
        const T x = static_cast<T>(p[0]);
        const T y = static_cast<T>(p[1]);
        v[0] = a11 * x + a12 * y + b1;
        v[1] = a21 * x + a22 * y + b2;
        v[2] = z;
    };
    if (pixels.getSpace() < 2 || !pixels.inPlace() || !server.inPlace()) {
        for (int k = 0; k < m; ++k) mapOne(pixels.coordinates(points.getIndex(k)), server[offset + k].data());
        return twiceArea < 0;
    }
    // Runs of consecutive positions on both sides, each one block of coordinates.
    const std::size_t space = static_cast<std::size_t>(pixels.getSpace());
    for (int k = 0; k < m;) {
        int first, end;
        T* v = server.run(offset + k, first, end) + static_cast<std::size_t>(offset + k - first) * 3;
        int stop = std::min(m, end - offset);
        const int start = points.getIndex(k);
        const int* p = pixels.run(start, first, end) + static_cast<std::size_t>(start - first) * space;
        stop = std::min(stop, k + (end - start));
        mapOne(p, v);
        const int from = k;
        for (++k; k < stop && points.getIndex(k) == start + (k - from); ++k) {
            p += space;
            v += 3;
            mapOne(p, v);
        }
    }
    return twiceArea < 0;
}

template <class T>
void StackReconstruction<T>::map(Vertices<T>& out, const ModelItem& item) const
{
    const int i = mapIndex(item);
    if (i < 0) {
        std::cerr << invalidPair << std::endl;
        return;
    }
    const int m = item.getSize();
    auto server = std::make_unique<VertexServer<T>>(3, m, m, m);
    mapInto<false>(*server, 0, item, i);
    out.setServer(*server.release());
    out.setSize(0, false);
    out.setSize(m, true);
}

template <class T>
Shape<T>* StackReconstruction<T>::apply(const ModelItem& item) const
{
    MPrimitive geometry;
    if (!knownGeometry(item.getModel(), geometry)) return nullptr;
    std::unique_ptr<Vertices<T>> shape(emptyShape<T>(geometry));
    map(*shape, item);
    return shape.release();
}

template <class T>
Shape<T>* StackReconstruction<T>::apply(const Model& model) const
{
    MPrimitive geometry;
    if (!knownGeometry(&model, geometry)) return nullptr;

    // The model's items on the bound stack, slices in order, with their map rows.
    std::vector<std::pair<const ModelItem*, int>> items;
    long long total = 0;
    const int n = stack_ ? stack_->getNumSlices() : 0;
    for (int i = 0; i < n; ++i) {
        const StackSlice& slice = *stack_->getSlice(i);
        for (int j = 0; j < slice.getNumItems(); ++j) {
            const ModelItem* item = slice.getItem(j);
            if (item->getModel() != &model) continue;
            // A slice added since the maps were computed: not mapped.
            if (i >= zMap_.getSize()) {
                std::cerr << invalidPair << std::endl;
                continue;
            }
            items.emplace_back(item, i);
            total += item->getSize();
        }
    }
    if (total > INT_MAX)
        raise<SizeError>("Shape<T>* StackReconstruction<T>::apply(const Model&) const", "Too many vertices");
    const int size = static_cast<int>(total);

    // Every vertex goes straight into the result's one storage, reserved once, and
    // every level is made in place on it.
    const int height = static_cast<int>(items.size());
    std::unique_ptr<VertexStack<T>> result;
    if (geometry == Polypoint)
        result = std::make_unique<VertexStack<T>>(3, height, 0, size, size);
    else
        result = std::make_unique<CurveStack<T>>(3, height, 0, size, size, geometry == Polyline);
    VertexServer<T>& server = *result->getServer();
    server.setSize(size);
    int offset = 0;
    for (int j = 0; j < height; ++j) {
        const auto& [item, i] = items[static_cast<std::size_t>(j)];
        const int m = item->getSize();
        Vertices<T>& level = (*result)[j];
        level.setSize(m, false);
        // Closed contours all turn one way, the way the drawing tools make them, so
        // that successive levels join into an untwisted surface: a clockwise one is
        // read backwards.
        const bool clockwise = geometry == Polygon ? mapInto<true>(server, offset, *item, i)
                                                   : mapInto<false>(server, offset, *item, i);
        if (clockwise)
            for (int k = 0; k < m; ++k) level.setIndex(k, offset + m - 1 - k);
        else
            for (int k = 0; k < m; ++k) level.setIndex(k, offset + k);
        offset += m;
    }
    // All levels already share the result's storage: nothing is copied.
    result->detach();
    return result.release();
}

template class StackReconstruction<float>;
template class StackReconstruction<double>;
template class StackReconstruction<long double>;
