#ifndef GUI_NORMALISATION_SVXFUSIONWIDTHSEARCH_H
#define GUI_NORMALISATION_SVXFUSIONWIDTHSEARCH_H

#include <functional>
#include <map>
#include <vector>

template <class T>
class CurveStack;

// The smallest resampling width, with its level count, whose resampling error reaches
// a wished error: doubling from a start width, then bisection, each width evaluated
// once. The doubling ends at the largest width a structure accepts.
class SVXFusionWidthSearch
{
public:
    static constexpr int largestWidth = 1000;

    struct Evaluation {
        float error = 0.0f;
        int height = 2;
    };
    struct Result {
        int height = 2;
        int width = 3;
        float error = 0.0f;
        // No width up to the largest one reached the wished error.
        bool bounded = false;
    };
    using Evaluator = std::function<Evaluation(int width)>;

    // Over the instances of a structure (not owned; they outlive the search): the
    // start is the most vertices of any of their contours.
    explicit SVXFusionWidthSearch(const std::vector<const CurveStack<float>*>& instances);
    // Over any evaluation of widths.
    SVXFusionWidthSearch(Evaluator evaluator, int startWidth);

    Result find(float wished);
    // Widths evaluated so far.
    int getNumEvaluations() const { return static_cast<int>(evaluated_.size()); }

    // The largest per-level resampling error of the instance resampled to the sizes.
    static float instanceError(const CurveStack<float>& instance, int height, int width);
    // The largest instance error (0 without instances).
    static float largestError(const std::vector<const CurveStack<float>*>& instances, int height, int width);
    // The largest error over the instances at the width, each at the level count that
    // keeps the spacing of its first contour's points along z, and the level count of
    // the first instance that reaches it.
    static Evaluation evaluate(const std::vector<const CurveStack<float>*>& instances, int width);

private:
    const Evaluation& at(int width);
    Result resultAt(int width);

    Evaluator evaluator_;
    int start_;
    std::map<int, Evaluation> evaluated_;
};

#endif
