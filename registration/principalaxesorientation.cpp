#include "registration/principalaxesorientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <thread>

#include "foundation/sharework.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "registration/nearestvertexrigidfit.h"

namespace {

// Runs body(i) for i = 0 .. n - 1 on up to n threads, the caller's among them.
template <class Body>
void eachOnThreads(int n, const Body& body)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    shareWork(n, static_cast<unsigned int>(std::clamp(cores, 1, std::max(1, n))), body);
}

template <class T>
double traceOfProduct(const SquareMatrix<T>& a, const SquareMatrix<T>& b)
{
    // trace(a b^T)
    double sum = 0;
    for (int k = 0; k < a.getSize(); ++k)
        for (int c = 0; c < a.getSize(); ++c) sum += static_cast<double>(a[k][c]) * static_cast<double>(b[k][c]);
    return sum;
}

// Every signed permutation of the rows of the map p -> R p + t.
template <class T>
std::vector<typename PrincipalAxesOrientation<T>::Choice> choicesOf(const SquareMatrix<T>& R, const Vector<T>& t)
{
    using Choice = typename PrincipalAxesOrientation<T>::Choice;
    const int d = R.getSize();
    std::vector<int> order(static_cast<std::size_t>(d));
    std::iota(order.begin(), order.end(), 0);
    std::vector<Choice> choices;
    do {
        for (unsigned int mask = 0; mask < (1u << d); ++mask) {
            Choice c;
            c.rotation = R;
            c.translation = t;
            for (int k = 0; k < d; ++k) {
                const int from = order[static_cast<std::size_t>(k)];
                const T sign = (mask & (1u << k)) ? T(-1) : T(1);
                c.translation[k] = sign * t[from];
                for (int a = 0; a < d; ++a) c.rotation[k][a] = sign * R[from][a];
            }
            c.proper = c.rotation.det() > 0;
            choices.push_back(c);
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return choices;
}

// Root mean square extent along each axis of a candidate's vertices about their centroid.
template <class T>
std::vector<double> extentsOf(const typename NearestVertexRigidFit<T>::Candidate& c, int d)
{
    std::vector<double> sum(static_cast<std::size_t>(d), 0.0), square(static_cast<std::size_t>(d), 0.0);
    double n = 0;
    for (const auto& points : c.moving) {
        if (!points) continue;
        for (int k = 0; k < points->getNumVertices(); ++k, ++n)
            for (int a = 0; a < d; ++a) {
                const double x = static_cast<double>((*points)[k][a]);
                sum[static_cast<std::size_t>(a)] += x;
                square[static_cast<std::size_t>(a)] += x * x;
            }
    }
    std::vector<double> extents(static_cast<std::size_t>(d), 0.0);
    if (n == 0) return extents;
    for (std::size_t a = 0; a < extents.size(); ++a) {
        const double mean = sum[a] / n;
        extents[a] = std::sqrt(std::max(0.0, square[a] / n - mean * mean));
    }
    return extents;
}

// Root mean square extent along each axis of the map p -> R p of the bodies the set's
// reference meshes enclose; empty unless every reference structure is such a mesh.
template <class T>
std::vector<double> bodyExtentsOf(const ShapeSet<T>& set, const SquareMatrix<T>& R)
{
    if (R.getSize() != 3) return {};
    typename NearestVertexRigidFit<T>::Body body;
    if (!NearestVertexRigidFit<T>::bodyOf(set, body)) return {};
    std::vector<double> extents(3, 0.0);
    for (int a = 0; a < 3; ++a) {
        // Row a of R is the axis a.
        double v = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                v += static_cast<double>(R[a][i]) * body.second[i][j] * static_cast<double>(R[a][j]);
        extents[static_cast<std::size_t>(a)] = std::sqrt(std::max(0.0, v));
    }
    return extents;
}

// The turn by the given degrees in the plane of axes i and j.
template <class T>
SquareMatrix<T> planeTurn(int d, int i, int j, double degrees)
{
    SquareMatrix<T> q;
    q.setIdentity(d);
    const double r = degrees * std::numbers::pi / 180;
    q[i][i] = static_cast<T>(std::cos(r));
    q[j][j] = static_cast<T>(std::cos(r));
    q[i][j] = static_cast<T>(-std::sin(r));
    q[j][i] = static_cast<T>(std::sin(r));
    return q;
}

// The pairs of axes whose extents are nearly equal.
std::vector<std::pair<int, int>> nearlyEqualPairs(const std::vector<double>& extents, double share)
{
    std::vector<std::pair<int, int>> pairs;
    const int d = static_cast<int>(extents.size());
    for (int i = 0; i < d; ++i)
        for (int j = i + 1; j < d; ++j) {
            const double a = extents[static_cast<std::size_t>(i)], b = extents[static_cast<std::size_t>(j)];
            if (std::max(a, b) > 0 && std::abs(a - b) < share * std::max(a, b)) pairs.emplace_back(i, j);
        }
    return pairs;
}

// The turns, besides those of the axes' orders and signs, from which the fits start
// where two axes are nearly equal: every StartTurn degrees in the plane of each such pair.
template <class T>
std::vector<SquareMatrix<T>> planeTurns(int d, const std::vector<std::pair<int, int>>& pairs)
{
    using Orientation = PrincipalAxesOrientation<T>;
    std::vector<SquareMatrix<T>> turns;
    for (const auto& [i, j] : pairs)
        for (double degrees = Orientation::StartTurn; degrees < 90.0 - 1e-9; degrees += Orientation::StartTurn)
            turns.push_back(planeTurn<T>(d, i, j, degrees));
    return turns;
}

// n rotations spread evenly over all of them: the super-Fibonacci spiral of unit
// quaternions (phi = sqrt 2, psi the root of psi^4 = psi + 4), as matrices.
template <class T>
std::vector<SquareMatrix<T>> evenRotations(int n)
{
    double psi = 1.5;
    for (int k = 0; k < 8; ++k) psi -= (psi * psi * psi * psi - psi - 4) / (4 * psi * psi * psi - 1);
    const double phi = std::sqrt(2.0);
    std::vector<SquareMatrix<T>> out;
    for (int i = 0; i < n; ++i) {
        const double s = i + 0.5, r = std::sqrt(s / n), big = std::sqrt(1 - s / n);
        const double alpha = 2 * std::numbers::pi * s / phi, beta = 2 * std::numbers::pi * s / psi;
        const double w = r * std::sin(alpha), x = r * std::cos(alpha), y = big * std::sin(beta),
                     z = big * std::cos(beta);
        const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
        SquareMatrix<T> q;
        q.setIdentity(3);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) q[a][b] = static_cast<T>(m[a][b]);
        out.push_back(q);
    }
    return out;
}

} // namespace

template <class T>
PrincipalAxesOrientation<T>::PrincipalAxesOrientation(const ShapeSet<T>& first, const SquareMatrix<T>& firstAxes)
    : target_(std::make_unique<NearestVertexRigidFit<T>>(first)), firstAxes_(firstAxes)
{
}

template <class T>
PrincipalAxesOrientation<T>::~PrincipalAxesOrientation() = default;

template <class T>
void PrincipalAxesOrientation<T>::fit(const Shape<T>&, const Shape<T>&)
{
}

template <class T>
bool PrincipalAxesOrientation<T>::alike(double better, double worse, double digitisation)
{
    // Of the digitisation's noise, what the better fit does not carry already.
    const double unseen = std::max(0.0, digitisation * digitisation - better * better);
    return worse * worse <= (1.0 + ErrorShare * ErrorShare) * better * better + unseen;
}

template <class T>
double PrincipalAxesOrientation<T>::turnBetween(const SquareMatrix<T>& a, const SquareMatrix<T>& b)
{
    const double trace = traceOfProduct(a, b);
    double cosine = 1;
    if (a.getSize() == 3)
        cosine = (trace - 1.0) / 2.0;
    else if (a.getSize() == 2)
        cosine = trace / 2.0;
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

template <class T>
const typename PrincipalAxesOrientation<T>::Decision& PrincipalAxesOrientation<T>::fit(
    const ShapeSet<T>& set, const RigidShapeRegistration<T>& axes)
{
    decision_ = Decision();
    this->R = axes.getRotationMatrix();
    this->t = axes.getTranslationVector();
    decision_.kept.rotation = this->R;
    decision_.kept.translation = this->t;
    decision_.kept.fitted = this->R;
    const int d = this->R.getSize();
    if (d == 0 || d != target_->space() || firstAxes_.getSize() != d) return decision_;

    std::vector<Choice> choices = choicesOf(this->R, this->t);
    // The first choice is the fitted map itself.
    const auto own = target_->surfacesOf(set);
    typename NearestVertexRigidFit<T>::Candidate fitted = target_->start(set, this->R, this->t, own);
    // Nearly equal axes are measured on the enclosed bodies, else on the vertices.
    std::vector<double> extents = bodyExtentsOf(set, this->R);
    if (extents.empty()) extents = extentsOf<T>(fitted, d);
    const std::vector<std::pair<int, int>> pairs = nearlyEqualPairs(extents, NearlyEqualAxes);
    // About nearly equal axes the fitted ones are any about them: the fits start from
    // turns about them too, so that the kept turn does not depend on where the orders
    // and signs alone would leave them. With three such axes, from rotations and
    // reflections all over.
    if (d == 3 && pairs.size() >= 2) {
        SquareMatrix<T> flip;
        flip.setIdentity(3);
        flip[2][2] = T(-1);
        for (const SquareMatrix<T>& q : evenRotations<T>(RoundStarts))
            for (const bool mirrored : {false, true}) {
                const SquareMatrix<T> turn = mirrored ? SquareMatrix<T>(q * flip) : q;
                Choice c;
                c.rotation = turn * this->R;
                c.translation = turn * this->t;
                c.proper = c.rotation.det() > 0;
                choices.push_back(c);
            }
    } else {
        for (const SquareMatrix<T>& q : planeTurns<T>(d, pairs)) {
            const std::vector<Choice> turned = choicesOf(SquareMatrix<T>(q * this->R), Vector<T>(q * this->t));
            choices.insert(choices.end(), turned.begin(), turned.end());
        }
    }
    const bool nearlyRound = !pairs.empty();
    const int count = static_cast<int>(choices.size());
    // The candidates read the set here; their steps touch only their own point lists.
    std::vector<typename NearestVertexRigidFit<T>::Candidate> fits;
    fits.push_back(std::move(fitted));
    for (std::size_t i = 1; i < choices.size(); ++i)
        fits.push_back(target_->start(set, choices[i].rotation, choices[i].translation, own));
    if (fits.front().moving.empty() || std::none_of(fits.front().moving.begin(), fits.front().moving.end(),
                                                    [](const auto& p) { return static_cast<bool>(p); }))
        return decision_;
    const double scaled = fits.front().scale * setDigitisation_;
    const double digitisation =
        DigitisationShare * std::sqrt(firstDigitisation_ * firstDigitisation_ + scaled * scaled);
    decision_.digitisation = digitisation;
    // Errors as compared, the noise added in quadrature.
    const auto level = [digitisation](double e) { return std::sqrt(e * e + digitisation * digitisation); };
    eachOnThreads(count, [&](int i) { target_->step(fits[static_cast<std::size_t>(i)], RankingSteps); });
    double leading[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        double& lead = leading[choices[i].proper ? 1 : 0];
        lead = std::min(lead, fits[i].stepError);
    }
    std::vector<char> live(choices.size(), 0);
    eachOnThreads(count, [&](int i) {
        const auto k = static_cast<std::size_t>(i);
        Choice& c = choices[k];
        if (level(fits[k].stepError) > Contenders * level(leading[c.proper ? 1 : 0])) {
            c.error = std::numeric_limits<double>::infinity();
            c.fitted = c.rotation;
            return;
        }
        target_->step(fits[k], NearestVertexRigidFit<T>::Iterations);
        live[k] = 1;
    });
    // Where the scaled fit puts the set's centroid: offset + scale turn (centre - t).
    const auto heart = [&](std::size_t k) {
        const Vector<T> arm = fits[k].turn * Vector<T>(fits[k].centre - choices[k].translation);
        std::vector<double> p(static_cast<std::size_t>(d));
        for (int a = 0; a < d; ++a)
            p[static_cast<std::size_t>(a)] =
                static_cast<double>(fits[k].offset[a]) + fits[k].scale * static_cast<double>(arm[a]);
        return p;
    };
    // Fits that ended in one pose (of one kind) are measured once, from the one whose
    // pairs lay nearest.
    std::vector<std::size_t> ranked;
    for (std::size_t k = 0; k < choices.size(); ++k)
        if (live[k]) ranked.push_back(k);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](std::size_t a, std::size_t b) { return fits[a].stepError < fits[b].stepError; });
    std::vector<std::size_t> source(choices.size(), choices.size()), measured;
    std::vector<std::vector<double>> hearts(choices.size());
    for (std::size_t k : ranked) {
        hearts[k] = heart(k);
        const SquareMatrix<T> pose = fits[k].turn * choices[k].rotation;
        for (std::size_t r : measured) {
            if (choices[r].proper != choices[k].proper) continue;
            double apart = 0;
            for (std::size_t a = 0; a < hearts[k].size(); ++a)
                apart += (hearts[k][a] - hearts[r][a]) * (hearts[k][a] - hearts[r][a]);
            if (std::sqrt(apart) > SamePlace * target_->radius()) continue;
            if (turnBetween(pose, SquareMatrix<T>(fits[r].turn * choices[r].rotation)) > SameTurn) continue;
            source[k] = r;
            break;
        }
        if (source[k] == choices.size()) {
            source[k] = k;
            measured.push_back(k);
        }
    }
    eachOnThreads(static_cast<int>(measured.size()), [&](int i) {
        const std::size_t k = measured[static_cast<std::size_t>(i)];
        Choice& c = choices[k];
        target_->refine(fits[k], NearestVertexRigidFit<T>::RefineIterations);
        c.error = target_->error(fits[k]);
        c.fitted = fits[k].turn * c.rotation;
        const std::vector<double> centre = heart(k);
        c.fittedTranslation = fits[k].offset;
        // The same turn at the set's own size: its centroid where the scaled fit puts it.
        const Vector<T> arm = fits[k].turn * Vector<T>(fits[k].centre - c.translation);
        for (int a = 0; a < d; ++a)
            c.fittedTranslation[a] =
                static_cast<T>(centre[static_cast<std::size_t>(a)] - static_cast<double>(arm[a]));
    });
    for (std::size_t k : ranked)
        if (source[k] != k) {
            choices[k].error = choices[source[k]].error;
            choices[k].fitted = choices[source[k]].fitted;
            choices[k].fittedTranslation = choices[source[k]].fittedTranslation;
        }

    std::size_t best = choices.size(), bestMirror = choices.size();
    for (std::size_t i = 0; i < choices.size(); ++i) {
        std::size_t& slot = choices[i].proper ? best : bestMirror;
        if (slot == choices.size() || choices[i].error < choices[slot].error) slot = i;
    }
    if (best == choices.size() || !std::isfinite(choices[best].error)) return decision_;
    const auto fitsAsWell = [&](const Choice& c) { return alike(choices[best].error, c.error, digitisation); };

    // Of the rotations that fit about as well, the orientation nearest to the first
    // set's; of those that end there, the one the fit turned least.
    std::size_t nearest = best;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].proper && fitsAsWell(choices[i]) &&
            traceOfProduct(choices[i].fitted, firstAxes_) > traceOfProduct(choices[nearest].fitted, firstAxes_))
            nearest = i;
    const auto correction = [](const Choice& c) { return turnBetween(c.fitted, c.rotation); };
    std::size_t kept = nearest;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].proper && fitsAsWell(choices[i]) &&
            turnBetween(choices[i].fitted, choices[nearest].fitted) < GuessTurn &&
            correction(choices[i]) < correction(choices[kept]))
            kept = i;
    decision_.kept = choices[kept];
    decision_.kept.turn = turnBetween(choices[kept].fitted, firstAxes_);
    this->R = choices[kept].fitted;
    this->t = choices[kept].fittedTranslation;

    // The other orientations, one choice each (the best fitting), by increasing turn.
    std::vector<std::size_t> order(choices.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return choices[a].error < choices[b].error; });
    for (std::size_t i : order) {
        const Choice& c = choices[i];
        if (!fitsAsWell(c)) continue;
        if (!c.proper) {
            decision_.reflectionAlike = true;
            continue;
        }
        if (turnBetween(c.fitted, decision_.kept.fitted) < GuessTurn) continue;
        if (std::any_of(decision_.alternatives.begin(), decision_.alternatives.end(),
                        [&](const Choice& a) { return turnBetween(c.fitted, a.fitted) < GuessTurn; }))
            continue;
        Choice alternative = c;
        alternative.turn = turnBetween(c.fitted, decision_.kept.fitted);
        decision_.alternatives.push_back(alternative);
    }
    std::sort(decision_.alternatives.begin(), decision_.alternatives.end(),
              [](const Choice& a, const Choice& b) { return a.turn < b.turn; });
    decision_.mirror = bestMirror != choices.size() && !alike(choices[bestMirror].error, choices[best].error, digitisation);
    if (decision_.mirror) decision_.reflectionAlike = false;
    decision_.nearlyRound = nearlyRound;
    return decision_;
}

REGISTRATION_FOR_REAL_TYPES(template, PrincipalAxesOrientation)
