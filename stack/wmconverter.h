#ifndef STACK_WMCONVERTER_H
#define STACK_WMCONVERTER_H

#include <string>

template <class T>
class Vector;
template <class T>
class Vertices;
template <class T>
class BoundingBox;
class Registration;

// Conversion between a world rectangle (a widget's) and a model rectangle (an
// image's) by scaling with rounding, halves upward. Corner pixels map onto corner
// pixels: coordinates scale by the sizes minus one, lengths by the widths. Along an
// axis where either rectangle is narrower than two pixels a coordinate converts to
// the target origin, and with a zero width a length converts to 0.
class WMConverter
{
public:
    WMConverter();
    virtual ~WMConverter();

    void setWorld(unsigned int x, unsigned int y, unsigned int width, unsigned int height);
    void setModel(unsigned int x, unsigned int y, unsigned int width, unsigned int height);

    unsigned int getWorldX() const { return worldX_; }
    unsigned int getWorldY() const { return worldY_; }
    unsigned int getWorldWidth() const { return worldWidth_; }
    unsigned int getWorldHeight() const { return worldHeight_; }
    unsigned int getModelX() const { return modelX_; }
    unsigned int getModelY() const { return modelY_; }
    unsigned int getModelWidth() const { return modelWidth_; }
    unsigned int getModelHeight() const { return modelHeight_; }

    // To the model in double precision, to the world with a single-precision quotient.
    int xToModel(int x) const;
    int yToModel(int y) const;
    int xToWorld(int x) const;
    int yToWorld(int y) const;

    // Two-element results from the first two elements of the point.
    Vector<int> toModel(const Vector<int>& point) const;
    Vector<int> toWorld(const Vector<int>& point) const;

    // Each corner converted as a point, not reordered. A corner with fewer than two
    // coordinates (the corners of an empty box) gives a corner without coordinates.
    BoundingBox<int> toModel(const BoundingBox<int>& box) const;
    BoundingBox<int> toWorld(const BoundingBox<int>& box) const;

    // A new list on its own vertex server with the source's dimension and number of
    // vertices, vertex i converted as a point; the source is left as it is.
    Vertices<int> toModel(const Vertices<int>& list) const;
    Vertices<int> toWorld(const Vertices<int>& list) const;

    // Shifts converted as positions, the angle kept.
    Registration toModel(const Registration& r) const;
    Registration toWorld(const Registration& r) const;

    // Lengths along x, in unsigned arithmetic, truncated.
    int lengthToModel(int length) const;
    int lengthToWorld(int length) const;

    void print(const std::string& title) const;

private:
    unsigned int worldX_;
    unsigned int worldY_;
    unsigned int worldHeight_;
    unsigned int worldWidth_;
    unsigned int modelX_;
    unsigned int modelY_;
    unsigned int modelHeight_;
    unsigned int modelWidth_;
};

#endif
