#ifndef STACK_MODELITEM_H
#define STACK_MODELITEM_H

#include "geometry/boundingbox.h"
#include "geometry/vertices.h"
#include "stack/modelitemproperties.h"
#include "stack/modelitemselection.h"

class Model;
class ModelItemOwner;
class StackSlice;

// One drawing on one slice: a closed or open contour or a point set, as its model's
// geometry says, with integer vertices in slice pixels. Listed by its model and its
// slice; deleting it takes it off both lists.
class ModelItem
{
public:
    ModelItem();
    ModelItem(const ModelItem&) = delete;
    ModelItem& operator=(const ModelItem&) = delete;
    ~ModelItem();

    int getSize() const { return vertices_.getNumVertices(); }
    const Vertices<int>& getVertices() const { return vertices_; }
    void setProperties(const ModelItemProperties& properties) { properties_ = properties; }
    ModelItemProperties& getProperties() { return properties_; }
    const ModelItemProperties& getProperties() const { return properties_; }

    // Read from the model's geometry at every call.
    bool isConnected() const;
    bool isClosed() const;

    // Leaves the list of the model recorded so far; does not join the new one.
    void setModel(Model* model);
    Model* getModel() { return model_; }
    const Model* getModel() const { return model_; }
    void setSlice(StackSlice* slice);
    StackSlice* getSlice() { return slice_; }
    const StackSlice* getSlice() const { return slice_; }

    void attachToModel();
    void attachToSlice();
    void attach();
    void detachFromModel();
    void detachFromSlice();
    void detach();

    // Vertex editing; the selection keeps one flag per vertex.
    // Shares the list's storage.
    void setVertices(const Vertices<int>& list);
    // As setVertices, the item's former list going to list, in constant time.
    void exchangeVertices(Vertices<int>& list);
    void appendVertex(const Vector<int>& p);
    void appendVertices(const Vertices<int>& list);
    void insertVertex(int i, const Vector<int>& p);
    void removeVertex(int i);
    void removeVertices(int first, int last);
    // Writes through the shared storage.
    void moveVertex(int i, const Vector<int>& p);
    void removeSelectedVertices();
    void removeUnselectedVertices();
    // Obsolete name of removeSelectedVertices.
    void removeSelection();

    // Copies with storage of their own.
    Vertices<int> selectedVertices() const;
    Vertices<int> unselectedVertices() const;

    bool isClockwise() const;
    // Reverses a closed contour's vertex order when it turns the other way.
    void setClockwise(bool clockwise);
    // Reverses the vertex order, whatever the geometry.
    void reverse();
    // Closed, on the same slice, and some vertex of other inside this contour.
    bool partiallyContains(const ModelItem& other) const;

    static bool pointNearSegment(const Vector<int>& a, const Vector<int>& b, const Vector<int>& p, int tolerance,
                                 bool withEnds);
    int findNearestVertex(const Vector<int>& p, int tolerance) const;
    int findNearVertex(const Vector<int>& p, int tolerance) const;
    int findInsertion(const Vector<int>& p, int tolerance) const;

    // Widened by the larger of point size and line width.
    BoundingBox<int> rectifyBox(const BoundingBox<int>& box) const;
    BoundingBox<int> boundingBox() const;
    BoundingBox<int> updateBox() const { return rectifyBox(updateBox_); }
    void computeVertexUpdateBox(int i);

    // A new shape owned by the caller, or null for an unknown geometry.
    template <class T>
    Shape<T>* toShape() const;

    // Open to the graphical layer.
    BoundingBox<int> updateBox_;
    ModelItemSelection selection;

private:
    friend class ModelItemOwner;
    // Called by a holder being destroyed: that holder is no longer recorded.
    void forgetOwner(const ModelItemOwner* owner);
    BoundingBox<int> neighbourhoodBox(int i) const;

    Model* model_;
    StackSlice* slice_;
    // The same objects as holders, recorded while they are alive.
    ModelItemOwner* modelOwner_;
    ModelItemOwner* sliceOwner_;
    Vertices<int> vertices_;
    ModelItemProperties properties_;
};

#endif
