/*
 * Scales an item's integer vertices by its slice's pixel size and derives centre, length and
 * signed area from the scaled copy. The model's geometry chooses between a plain point list and an
 * open or closed curve, and the later measures depend on that choice. Results stay until the next
 * run or clear, which the base class also calls when the item changes.
 */
#include "stack/modelitemgeometry.h"

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

ModelItemGeometry::ModelItemGeometry() : isobarycentre_(3), length_(0), area_(0)
{
    isobarycentre_.setZeros();
}

ModelItemGeometry::~ModelItemGeometry()
{
    clear();
}

void ModelItemGeometry::clear()
{
    vertices_.reset();
    isobarycentre_.setZeros(3);
    length_ = 0;
    area_ = 0;
}

int ModelItemGeometry::getNumVertices() const
{
    return vertices_ ? vertices_->getNumVertices() : 0;
}

void ModelItemGeometry::run()
{
    const char* where = "void ModelItemGeometry::run()";
    const ModelItem* item = getModelItem();
    if (!item) raise<ProgramError>(where, "No model item to measure");
    const StackSlice* slice = item->getSlice();
    if (!slice) raise<ProgramError>(where, "Model item without slice");
    const Model* model = item->getModel();
    // Without a model, or with one that defines no geometry, the item is measured as a closed
    // contour.
    const MPrimitive geometry =
        model && model->getProperties().definesGeometry() ? model->getProperties().getGeometry() : Polygon;
    const double pw = slice->getPixelCalibration().getPixelWidth();
    const double ph = slice->getPixelCalibration().getPixelHeight();

    const Vertices<int>& points = item->getVertices();
    const int m = points.getNumVertices();
    std::unique_ptr<Vertices<double>> shape;
    if (geometry == Polypoint)
        shape = std::make_unique<Vertices<double>>(2, m, m, m);
    else
        shape = std::make_unique<Curve<double>>(2, m, m, m, geometry == Polyline);
    for (int k = 0; k < m; ++k) {
        const Vector<int>& p = points.vertex(k);
        Vector<double>& v = shape->vertex(k);
        v[0] = p[0] * pw;
        v[1] = p[1] * ph;
    }
    vertices_ = std::move(shape);

    Vector<double> mean;
    try {
        mean = vertices_->cog();
    } catch (Exception& e) {
        // The bare rethrow keeps the exception's derived type for the caller.
        e.addCall(where);
        throw;
    }
    isobarycentre_[0] = mean[0];
    isobarycentre_[1] = mean[1];
    isobarycentre_[2] = slice->getAbsolutePosition();

    if (geometry == Polypoint) {
        length_ = 0;
        area_ = 0;
        return;
    }
    // The cast holds because Polypoint, the one geometry stored as a plain list, has already
    // returned.
    const Curve<double>& curve = static_cast<const Curve<double>&>(*vertices_);
    length_ = curve.length();
    area_ = 0;
    if (geometry == Polyline || m < 3) return;
    // Sums cross products over the edges, pairing the last vertex with the first. The square
    // (0,0), (2,0), (2,2), (0,2) gives 0 + 4 + 4 + 0 = 8, hence an area of 4.
    double sum = 0;
    for (int k = 0; k < m; ++k) {
        const Vector<double>& a = curve.vertex(k);
        const Vector<double>& b = curve.vertex(k + 1 == m ? 0 : k + 1);
        sum += a[0] * b[1] - b[0] * a[1];
    }
    area_ = sum / 2;
}
