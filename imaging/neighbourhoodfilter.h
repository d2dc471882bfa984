#ifndef IMAGING_NEIGHBOURHOODFILTER_H
#define IMAGING_NEIGHBOURHOODFILTER_H

template <class T>
class Vector;

// The window of a neighbourhood filter: half size h (side 2h + 1), and whether the
// window is the square or cube of that side or, in ball mode, the disc or ball of
// radius h. Only filters that accept ball mode can be switched to it.
class NeighbourhoodFilter
{
public:
    NeighbourhoodFilter() : halfSize(1), acceptBall(false), ball(false) {}
    virtual ~NeighbourhoodFilter();

    // Stored as given: zero and negative half sizes are each filter's business.
    virtual void setHalfSize(int h) { halfSize = h; }
    int getHalfSize() const { return halfSize; }
    int getRadius() const { return halfSize; }

    bool ballMode() const { return ball; }
    // ProgramError for true on a filter that does not accept ball mode.
    void setBallMode(bool on);
    void setAcceptBallMode(bool on) { acceptBall = on; }
    bool acceptBallMode() const { return acceptBall; }

    // The offsets (a, b) with a^2 + b^2 <= r^2, in lexicographic order, centre
    // included; empty for r < 0.
    static void initCircularNeighborhood(int r, Vector<int>& a, Vector<int>& b);
    // The offsets (a, b, c) with a^2 + b^2 + c^2 <= r^2, in lexicographic order.
    static void initSphericalNeighborhood(int r, Vector<int>& a, Vector<int>& b, Vector<int>& c);

private:
    int halfSize;
    bool acceptBall;
    bool ball;
};

#endif
