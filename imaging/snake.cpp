/*
 * Moves a closed contour towards image edges by alternating an explicit push with an implicit
 * smoothing solve. init builds the edge map and resamples the contour. Each step then computes
 * forces and weights for the current vertices, solves for new positions and resamples. forces_ and
 * regularizations_ are matched to curve_ by vertex index, so both must be renewed for the contour
 * at hand before a solve.
 */
#include "imaging/snake.h"

#include <cmath>

#include "foundation/exception.h"
#include "imaging/derichegradient.h"
#include "imaging/gradientoperator.h"
#include "imaging/pixelmatrix.h"
#include "imaging/snakeconfig.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlasquarematrix.h"

template <class I, class C>
Snake<I, C>::Snake()
    : config_(new SnakeConfig), image_(nullptr), gradNorm_(new PixelMatrix<I>), forces_(2, 0, 0, 0), dataDistance_(0)
{
}

template <class I, class C>
Snake<I, C>::~Snake()
{
    delete config_;
    delete gradNorm_;
}

template <class I, class C>
void Snake<I, C>::setCurve(const Curve<C>& curve)
{
    curve_ = curve;
    // computeNewPositions writes vertices in place, so the contour must not share storage with the
    // caller's curve.
    curve_.detach();
}

template <class I, class C>
void Snake<I, C>::setConfig(const SnakeConfig& config, bool recompute)
{
    const float previous = config_->getAlpha();
    *config_ = config;
    // The old alpha is saved above because the assignment overwrites it. An empty edge map is left
    // for init to build.
    if (image_ && gradNorm_->getSize1() > 0 && config.getAlpha() != previous && recompute) computeGradient();
}

template <class I, class C>
void Snake<I, C>::requireImage(const char* where) const
{
    if (!image_) raise<ProgramError>(where, "The snake has no image");
    if (image_->getSize1() < 2 || image_->getSize2() < 2)
        raise<SizeError>(where, "The image needs at least two rows and two columns");
}

template <class I, class C>
void Snake<I, C>::init()
{
    requireImage("void Snake::init()");
    computeGradient();
    resampleCurve();
}

template <class I, class C>
void Snake<I, C>::run(unsigned int n)
{
    for (unsigned int k = 0; k < n; ++k) runStep();
}

template <class I, class C>
void Snake<I, C>::runStep()
{
    computeForces();
    computeRegularizations();
    computeNewPositions();
    resampleCurve();
}

template <class I, class C>
void Snake<I, C>::computeGradient()
{
    requireImage("void Snake::computeGradient()");
    DericheGradient<I> deriche(static_cast<I>(config_->getAlpha()));
    // The gradient calls overwrite their argument, so each direction starts from its own copy of
    // the image.
    PixelMatrix<I> vertical(*image_);
    deriche.vGradient(vertical);
    PixelMatrix<I> horizontal(*image_);
    deriche.hGradient(horizontal);
    GradientOperator<I>::fineNonmaxSuppression(horizontal, vertical);
    *gradNorm_ = horizontal;
}

template <class I, class C>
void Snake<I, C>::resampleCurve()
{
    // The negated tests below also reject a NaN length, which could not be converted to int. A
    // length of 57.8 asks for 57 vertices.
    const C length = curve_.length();
    if (!(length >= C(3))) raise<SizeError>("void Snake::resampleCurve()", "The snake has collapsed.");
    // One vertex per pixel of length, as many as a vector may hold.
    if (!(length < C(2147483648.0))) raise<SizeError>("void Snake::resampleCurve()", "The snake is too long.");
    const int n = static_cast<int>(std::floor(length));
    curve_ = curve_.resample(n);
    allocateArrays();
}

template <class I, class C>
void Snake<I, C>::allocateArrays()
{
    regularizations_.setSize(curve_.getNumVertices());
}

// Counts steps to an edge forwards (c, from the vertex itself) and backwards (b, from one step
// away). Leaving the image counts as D, the same as finding no edge. With D = 100, an edge 3 steps
// ahead and one 7 behind give c = 3, b = 7: the factor is 0.5 and dataDistance_ grows by 3. A
// vertex already on an edge (c = 0) or a tie gives 0, so it is not pushed.
template <class I, class C>
C Snake<I, C>::forceFactor(C px, C py, C nx, C ny)
{
    const PixelMatrix<I>& g = *gradNorm_;
    const int rows = g.getSize1();
    const int cols = g.getSize2();
    const int D = config_->getDistance();
    const I G = static_cast<I>(config_->getGradThreshold());
    const auto edgeAt = [&](C x, C y, bool& inside) {
        const int col = vorla::truncToInt(x);
        const int row = vorla::truncToInt(y);
        inside = col >= 0 && col < cols && row >= 0 && row < rows;
        return inside && g[row][col] >= G;
    };
    bool inside = true;
    int c = 0;
    C qx = px, qy = py;
    while (c < D) {
        const bool edge = edgeAt(qx, qy, inside);
        if (!inside) {
            c = D;
            break;
        }
        if (edge) break;
        ++c;
        qx = qx + nx;
        qy = qy + ny;
    }
    int b = 1;
    qx = px - nx;
    qy = py - ny;
    while (b < D) {
        const bool edge = edgeAt(qx, qy, inside);
        if (!inside) {
            b = D;
            break;
        }
        if (edge) break;
        ++b;
        qx = qx - nx;
        qy = qy - ny;
    }
    dataDistance_ = dataDistance_ + static_cast<C>(c < b ? c : b);
    if (c != b && c != 0) return c < b ? C(0.5) : C(-0.5);
    return C(0);
}

template <class I, class C>
Vector<C> Snake<I, C>::computeForce(const Vector<C>& p, const Vector<C>& n)
{
    const C f = forceFactor(p[0], p[1], n[0], n[1]);
    Vector<C> result(2u);
    result[0] = f * n[0];
    result[1] = f * n[1];
    return result;
}

template <class I, class C>
void Snake<I, C>::computeForces()
{
    // forceFactor only adds to this sum, so it restarts here and becomes a mean per vertex at the
    // end.
    dataDistance_ = C(0);
    forces_ = curve_.normals(0, 1);
    const int n = curve_.getNumVertices();
    for (int k = 0; k < n; ++k) {
        const Vector<C>& p = curve_.vertex(k);
        // forces_ holds the normals first; each is scaled into its force in place.
        Vector<C>& normal = forces_.vertex(k);
        const C f = forceFactor(p[0], p[1], normal[0], normal[1]);
        normal[0] = f * normal[0];
        normal[1] = f * normal[1];
    }
    dataDistance_ = dataDistance_ / static_cast<C>(n);
}

template <class I, class C>
void Snake<I, C>::computeRegularizations()
{
    regularizations_.fill(static_cast<C>(config_->getRegMax()));
}

template <class I, class C>
void Snake<I, C>::computeNewPositions()
{
    const int n = curve_.getNumVertices();
    diagonal_.setSize(n);
    offDiagonal_.setSize(n - 1);
    x_.setSize(n);
    y_.setSize(n);
    const Vector<C>& r = regularizations_;
    for (int i = 0; i < n; ++i) {
        const int next = i + 1 < n ? i + 1 : 0;
        // Row i reads (1 + r[i] + r[next]) x[i] - r[i] x[i-1] - r[next] x[next] = pushed position.
        // With weights of 1 the diagonal is 3 and both neighbours get -1; the row sums to 1, so
        // smoothing alone does not shift the contour as a whole.
        diagonal_[i] = static_cast<C>(1.0 + static_cast<double>(r[i]) + static_cast<double>(r[next]));
        if (i + 1 < n) offDiagonal_[i] = -r[i + 1];
        const Vector<C>& v = curve_.vertex(i);
        const Vector<C>& f = forces_.vertex(i);
        x_[i] = v[0] + f[0];
        y_[i] = v[1] + f[1];
    }
    // The corner terms -r[0] join the last vertex to the first. x_ enters as the right side and
    // returns as the solution.
    SquareMatrix<C>::cyclicTridiagSolve(x_, diagonal_, offDiagonal_, offDiagonal_, -r[0], -r[0]);
    SquareMatrix<C>::cyclicTridiagSolve(y_, diagonal_, offDiagonal_, offDiagonal_, -r[0], -r[0]);
    for (int i = 0; i < n; ++i) {
        Vector<C>& v = curve_.vertex(i);
        v[0] = x_[i];
        v[1] = y_[i];
    }
}

template class Snake<float, float>;
template class Snake<double, double>;
