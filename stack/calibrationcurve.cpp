/*
 * Fits a polynomial to samples of grey level and value, and evaluates it. The fit is lazy:
 * setFitKind marks it as due, and the next eval gathers the samples, fits, and keeps the result
 * for later calls. Samples should therefore be added before the first evaluation.
 */
#include "stack/calibrationcurve.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"
#include "numerics/polynomial.h"
#include "stack/standardsample.h"

CalibrationCurve::CalibrationCurve(const StandardImage& image)
    : fitKind_(0), polynomial_(new Polynomial<double>(0, 0)), image_(&image), refit_(true)
{
}

CalibrationCurve::~CalibrationCurve()
{
    // Samples must come from new and belong to one curve only, or they would be deleted twice.
    for (StandardSample* s : samples_) delete s;
}

void CalibrationCurve::setFitKind(int kind)
{
    fitKind_ = kind;
    refit_ = true;
}

void CalibrationCurve::addSample(StandardSample* sample)
{
    samples_.push_back(sample);
}

void CalibrationCurve::computeSampleGrayLevels() {}

double CalibrationCurve::eval(double grayLevel) const
{
    if (grayLevel > 255.0) throw ValueError();
    // This const method changes the shared polynomial and flag, so simultaneous calls from several
    // threads need a lock outside.
    if (refit_) {
        if (fitKind_ < 0 || fitKind_ > 2) raise<ValueError>("double CalibrationCurve::eval(double) const", "Unknown fit kind");
        // Linear, quadratic, cubic: degree k + 1 from k + 2 samples.
        const int degree = fitKind_ + 1;
        const int fewest = fitKind_ + 2;
        if (static_cast<int>(samples_.size()) < fewest) throw ValueError();
        std::vector<Vector<double>> points;
        points.reserve(samples_.size());
        Vector<double> values(static_cast<unsigned int>(samples_.size()));
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            Vector<double> p(1u);
            p[0] = samples_[i]->grayLevel;
            points.push_back(p);
            values[static_cast<int>(i)] = samples_[i]->value;
        }
        try {
            polynomial_->reset(degree, 1);
            polynomial_->approximate(points, values, degree);
        } catch (const Exception&) {
            return 0.0;
        }
        // Cleared only after a successful fit, so the early return above leaves the fit due.
        refit_ = false;
    }
    Vector<double> x(1u);
    x[0] = grayLevel;
    return polynomial_->eval(x);
}
