#ifndef STACK_MODELITEMGEOMETRY_H
#define STACK_MODELITEMGEOMETRY_H

#include <memory>

#include "linalg/vorlavector.h"
#include "stack/modelitemanalysis.h"

template <class T>
class Vertices;

// Measures of one item in the calibrated frame of its own slice (pixel coordinates
// times the pixel size, rows downwards, no centring or registration): its vertices,
// isobarycentre (with the slice's stored depth as z), length and signed area. The
// area of a closed contour is positive when it runs clockwise on the screen.
class ModelItemGeometry : public ModelItemAnalysis
{
public:
    ModelItemGeometry();
    ~ModelItemGeometry() override;

    // ProgramError without an item or for an item without slice. An item without
    // vertices raises the SizeError of the empty mean; the calibrated vertices are
    // then those of the item and the other results keep their values.
    void run() override;
    void clear() override;

    int getNumVertices() const;
    // A curve (open for a Polyline model) or a point list of dimension 2, or null.
    const Vertices<double>* getVertices() const { return vertices_.get(); }
    const Vector<double>& getIsobarycenter() const { return isobarycentre_; }
    double getLength() const { return length_; }
    double getArea() const { return area_; }

private:
    std::unique_ptr<Vertices<double>> vertices_;
    Vector<double> isobarycentre_;
    double length_;
    double area_;
};

#endif
