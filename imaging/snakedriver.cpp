/*
 * Steps a snake while watching its vertex count and mean edge distance, adjusting a local copy of
 * its settings and handing that back through setConfig. The snake must be initialised beforehand,
 * since the loop starts stepping at once.
 */
#include "imaging/snakedriver.h"

#include <cmath>

#include "imaging/pixelmatrix.h"
#include "imaging/snake.h"
#include "imaging/snakeconfig.h"
#include "linalg/vorlavector.h"

template <class I, class C>
void SnakeDriver<I, C>::updateConfig(SnakeConfig& c) const
{
    // The limit is tested on the new value, and regMin decays only together with regMax. From 1.0,
    // regMax takes 138 decays before it stops just above 0.5.
    const float r = c.getRegMax() * 0.995f;
    if (r > 0.5f) {
        c.setRegMin(c.getRegMin() * 0.995f);
        c.setRegMax(r);
    }
    const float a = c.getAlpha() / 0.995f;
    if (a < 2.0f) c.setAlpha(a);
}

template <class I, class C>
bool SnakeDriver<I, C>::run(Snake<I, C>& snake, int maxSteps)
{
    constexpr int window = 50;
    SnakeConfig config = snake.getConfig();
    float alpha0 = config.getAlpha();
    C prevDistance = C(0);
    Vector<float> previous(window);
    previous.fill(0.0f);
    Vector<float> current(window);
    current.fill(0.0f);
    int position = 0;
    if (maxSteps < 0) {
        const PixelMatrix<I>* image = snake.getImageMatrix();
        // Without an image the limit is 0 and the run ends unconverged.
        maxSteps = image ? image->getSize2() + image->getSize1() : 0;
    }
    notifyStarted("Starting snake");
    for (int j = 1; j <= maxSteps; ++j) {
        snake.run(1);
        notifyProgressed(static_cast<unsigned int>(j), static_cast<unsigned int>(maxSteps));
        if (isCanceled()) return false;
        if (j > 1 && snake.getConfig().isAdaptive() && snake.getDataDistance() > prevDistance) {
            updateConfig(config);
            // alpha0 is the alpha of the current edge map. Starting at 1.0, the difference reaches
            // 0.1 at the twentieth adjustment.
            if (std::fabs(alpha0 - config.getAlpha()) >= 0.1f) {
                notifyProgressed("Updating gradient image");
                snake.setConfig(config, true);
                alpha0 = config.getAlpha();
                notifyProgressed("Gradient image updated");
            } else {
                snake.setConfig(config, false);
            }
        }
        prevDistance = snake.getDataDistance();
        current[position] = static_cast<float>(snake.getCurve().getNumVertices());
        if (position == window - 1) {
            // The first window is compared with zeros, so two measured windows first meet after
            // 100 steps.
            const Vector<float> d = previous - current;
            const float m = std::fabs(d.mean());
            // A variance of 8 gives s = 0.4 and a bound of 0.784, so a mean change of 0.5 counts
            // as converged.
            const float s = std::sqrt(d.var() / static_cast<float>(window));
            if (m < 1.96f * s) {
                notifyFinished("The snake has converged");
                return true;
            }
            previous = current;
            position = 0;
        } else {
            ++position;
        }
    }
    notifyFinished("The snake has not converged");
    return false;
}

template class SnakeDriver<float, float>;
template class SnakeDriver<double, double>;
