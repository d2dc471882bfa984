#ifndef IMAGING_SNAKE_H
#define IMAGING_SNAKE_H

#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "linalg/vorlavector.h"

class SnakeConfig;
template <class T>
class PixelMatrix;

// Active contour pulled onto the edges of a grey-level image, one semi-implicit step
// at a time. Vertex coordinate 0 is the column (x), 1 the row (y); pixel (x, y) is
// element [y][x]. The edge map is the Deriche gradient norm thinned by non-maximum
// suppression. Each step pushes every vertex half a pixel along its normal towards
// the nearer edge (searched up to distance pixels both ways), smooths the contour with
// a membrane term of weight regMax and resamples it to about one pixel per vertex.
// Exists for (float, float) and (double, double).
template <class I, class C>
class Snake
{
public:
    Snake();
    ~Snake();
    Snake(const Snake&) = delete;
    Snake& operator=(const Snake&) = delete;

    // The image is borrowed: it must outlive the snake's use of it.
    void setPixelMatrix(const PixelMatrix<I>& image) { image_ = &image; }
    const PixelMatrix<I>* getImageMatrix() const { return image_; }
    // A private copy of the contour.
    void setCurve(const Curve<C>& curve);
    // Copies the settings; rebuilds an existing edge map when alpha changed and
    // recompute is set.
    void setConfig(const SnakeConfig& config, bool recompute);
    const SnakeConfig& getConfig() const { return *config_; }
    const PixelMatrix<I>& getGradNorm() const { return *gradNorm_; }
    const Curve<C>& getCurve() const { return curve_; }
    C getDataDistance() const { return dataDistance_; }

    // Edge map, then resampling. ProgramError without an image, SizeError for an
    // image of fewer than two rows or columns or a contour shorter than 3 pixels.
    void init();
    void run(unsigned int n);
    void runStep();

    void computeGradient();
    // SizeError "The snake has collapsed." when the contour is shorter than 3 pixels.
    void resampleCurve();
    void allocateArrays();
    void computeForces();
    Vector<C> computeForce(const Vector<C>& p, const Vector<C>& n);
    void computeRegularizations();
    void computeNewPositions();

private:
    void requireImage(const char* where) const;
    // The force factor (0, 0.5 or -0.5) of a vertex at (px, py) with normal (nx, ny);
    // adds the nearer edge distance to dataDistance.
    C forceFactor(C px, C py, C nx, C ny);

    SnakeConfig* config_;
    const PixelMatrix<I>* image_;
    PixelMatrix<I>* gradNorm_;
    Curve<C> curve_;
    Vertices<C> forces_;
    Vector<C> regularizations_;
    C dataDistance_;
    // Work vectors of the solve, kept between steps.
    Vector<C> diagonal_;
    Vector<C> offDiagonal_;
    Vector<C> x_;
    Vector<C> y_;
};

extern template class Snake<float, float>;
extern template class Snake<double, double>;

#endif
