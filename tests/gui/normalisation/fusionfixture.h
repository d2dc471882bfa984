#ifndef TESTS_GUI_NORMALISATION_FUSIONFIXTURE_H
#define TESTS_GUI_NORMALISATION_FUSIONFIXTURE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QtCore/QString>

#include "gui/framework/svxstack.h"
#include "gui/normalisation/svxfusionconfig.h"
#include "tests/stack/stackfixture.h"

// Small stacks of four slices whose models are elliptic contours or points, of a size
// and place of their own per stack.
namespace fusionfixture {

struct ModelDrawing {
    std::string name;
    MPrimitive geometry = Polygon;
    bool caps = false;
};

// Contours: an ellipse of 16 points per slice with semi-axes growing with the slice,
// shifted by the stack's offset; points: three per slice.
inline std::unique_ptr<SVXStack> makeStack(const std::string& name, const std::vector<ModelDrawing>& models,
                                           double scale = 1.0, int dx = 0, int dy = 0)
{
    auto stack = std::make_unique<SVXStack>();
    stack->setName(name);
    std::vector<StackSlice*> slices;
    for (int k = 0; k < 4; ++k) slices.push_back(stackfixture::addSliceAt(*stack, 2.0f * static_cast<float>(k)));
    int m = 0;
    for (const ModelDrawing& drawing : models) {
        Model* model = stackfixture::addModel(*stack, drawing.name, drawing.geometry);
        model->getProperties().setQuadMeshHeight(6);
        model->getProperties().setQuadMeshWidth(10);
        model->getProperties().setBeginCapFlag(drawing.caps);
        model->getProperties().setEndCapFlag(drawing.caps);
        for (int k = 0; k < 4; ++k) {
            stackfixture::Points points;
            const double cx = 256 + dx + 60 * m, cy = 256 + dy;
            if (drawing.geometry == Polypoint) {
                for (int p = 0; p < 3; ++p) points.push_back({static_cast<int>(cx) + 5 * p, static_cast<int>(cy) + k});
            } else {
                const double a = scale * (20 + 3 * k + 5 * m), b = scale * (10 + k);
                for (int p = 0; p < 16; ++p) {
                    const double t = 2 * M_PI * p / 16;
                    points.push_back({static_cast<int>(std::lround(cx + a * std::cos(t))),
                                      static_cast<int>(std::lround(cy + b * std::sin(t)))});
                }
            }
            stackfixture::addItem(model, slices[static_cast<std::size_t>(k)], points);
        }
        ++m;
    }
    return stack;
}

inline SVXFusionSurfaceStructure<float> structure(const std::string& name, bool reference, int height, int width)
{
    SVXFusionSurfaceStructure<float> s;
    s.setName(name);
    s.setReference(reference);
    s.setResamplingHeight(height);
    s.setResamplingWidth(width);
    return s;
}

inline std::vector<SVXStack*> pointers(const std::vector<std::unique_ptr<SVXStack>>& stacks)
{
    std::vector<SVXStack*> out;
    for (const auto& s : stacks) out.push_back(s.get());
    return out;
}

// The user's default run over the stacks, with one reference structure: aligned by
// principal axes, registered globally and warped by polynomials of degree 2.
inline SVXFusionConfig<float> defaultRun(const std::vector<std::unique_ptr<SVXStack>>& stacks,
                                         const std::string& reference, int height, int width)
{
    SVXFusionStrategy strategy;
    strategy.setAlignment(true);
    strategy.setRegistration(true);
    strategy.setRegistrationAlgorithm(SVXFusionGlobalRegistration);
    strategy.setWarping(true);
    strategy.setWarpingModel(SVXFusionPolynomialWarping);
    SVXFusionConfig<float> config;
    config.setName(QStringLiteral("normalization1"));
    config.setStacks(pointers(stacks));
    config.setStructures({structure(reference, true, height, width)});
    config.setStrategy(strategy);
    return config;
}

// Mean and largest distance between the same spots of two stacks, spot k of one
// against spot k of the other.
inline std::pair<double, double> spotDistances(const std::vector<std::vector<double>>& a,
                                               const std::vector<std::vector<double>>& b)
{
    double sum = 0, largest = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        const double d = std::hypot(a[k][0] - b[k][0], a[k][1] - b[k][1], a[k][2] - b[k][2]);
        sum += d;
        largest = std::max(largest, d);
    }
    return {sum / static_cast<double>(std::max<std::size_t>(1, a.size())), largest};
}

} // namespace fusionfixture

#endif
