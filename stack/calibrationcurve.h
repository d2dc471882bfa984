#ifndef STACK_CALIBRATIONCURVE_H
#define STACK_CALIBRATIONCURVE_H

#include <memory>
#include <string>
#include <vector>

template <class T>
class Polynomial;
class StandardImage;
struct StandardSample;

// Grey level to value of a standard image: a least-squares polynomial in the grey
// level, fitted to the samples on the first evaluation after the fit kind was set.
// Owns its samples. Fit kinds: 0 linear, 1 quadratic, 2 cubic, which need at least
// 2, 3 and 4 samples.
class CalibrationCurve
{
public:
    explicit CalibrationCurve(const StandardImage& image);
    CalibrationCurve(const CalibrationCurve&) = delete;
    CalibrationCurve& operator=(const CalibrationCurve&) = delete;
    ~CalibrationCurve();

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Also marks the curve for a new fit.
    void setFitKind(int kind);
    int getFitKind() const { return fitKind_; }

    const StandardImage& getStandardImage() const { return *image_; }

    // Takes ownership. A polynomial already fitted stays in force.
    void addSample(StandardSample* sample);
    const std::vector<StandardSample*>& getSamples() const { return samples_; }

    // Grey levels are left as the samples were created.
    void computeSampleGrayLevels();

    // ValueError for a grey level above 255, for too few samples or for an unknown
    // fit kind; a fit that fails gives 0 and is tried again on the next call.
    double eval(double grayLevel) const;

private:
    std::string name_;
    int fitKind_;
    std::unique_ptr<Polynomial<double>> polynomial_;
    const StandardImage* image_;
    std::vector<StandardSample*> samples_;
    mutable bool refit_;
};

#endif
