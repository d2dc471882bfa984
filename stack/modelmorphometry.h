#ifndef STACK_MODELMORPHOMETRY_H
#define STACK_MODELMORPHOMETRY_H

#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

class Model;
template <class T>
class CurveStack;

// Measures of a whole model in the frame of the stack reconstruction: vertex and
// contour counts, isobarycentre, principal axes, the area of the tiled surface and,
// for closed contours, the slab volume. A negative area or volume means "not
// available". Setting another model discards the results.
class ModelMorphometry
{
public:
    ModelMorphometry();
    ModelMorphometry(const ModelMorphometry&) = delete;
    ModelMorphometry& operator=(const ModelMorphometry&) = delete;
    ~ModelMorphometry();

    // The same model again keeps the results.
    void setModel(const Model& model);
    const Model* getModel() const { return model_; }

    // ProgramError without a model, or when its first item lies on no stack.
    void run();
    // Keeps the main axes of the last run that computed them.
    void clear();

    int getNumVertices() const { return numVertices_; }
    int getNumContours() const { return numContours_; }
    double getArea() const { return area_; }
    double getVolume() const { return volume_; }
    // The radius of the sphere of the volume; not a number for a negative volume.
    double getEquivRadius() const;
    const Vector<double>& getIsobarycenter() const { return isobarycentre_; }
    // Standard deviations along the main axes, largest first.
    const Vector<double>& getMainAxesLengths() const { return mainAxesLengths_; }
    // Unit main axes as columns.
    const SquareMatrix<double>& getMainAxes() const { return mainAxes_; }
    // Per main axis, the coordinate axis closest to it (0 x, 1 y, 2 z).
    const Vector<int>& getMatchingCoordinateAxes() const { return matchingAxes_; }

    // No two successive levels start at the same z, and no level is empty.
    bool simpleCurveStack(const CurveStack<double>& stack) const;

private:
    const Model* model_;
    int numVertices_;
    int numContours_;
    Vector<double> isobarycentre_;
    double area_;
    double volume_;
    Vector<double> mainAxesLengths_;
    SquareMatrix<double> mainAxes_;
    Vector<int> matchingAxes_;
};

#endif
