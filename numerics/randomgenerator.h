#ifndef NUMERICS_RANDOMGENERATOR_H
#define NUMERICS_RANDOMGENERATOR_H

class RandomEngine;
template <class T>
class Vector;

// The source of random numbers: uniform integers and reals, Gaussian and Poisson
// deviates and weighted index draws, over an owned, exchangeable engine.
class RandomGenerator
{
public:
    // Owns a new default engine seeded from the clock.
    RandomGenerator();
    ~RandomGenerator();
    RandomGenerator(const RandomGenerator&) = delete;
    RandomGenerator& operator=(const RandomGenerator&) = delete;

    // Deletes the current engine and takes ownership of the given one, unseeded.
    // A waiting Gaussian deviate stays waiting.
    void setRandomEngine(RandomEngine* engine);
    // Seeds the engine and returns the seed used; a waiting Gaussian deviate stays.
    long init(long seed);

    long uniformL();
    double uniformLF();
    // An integer from 0 to n - 1 (0 for n = 0); needs 0 <= n <= 2^31.
    long uniformL(long n);
    // An integer from a to b inclusive; needs a <= b and b - a + 1 <= 2^31.
    long uniformL(long a, long b);
    double uniformLF(double x);
    double uniformLF(double a, double b);

    // Standard normal deviates by the polar method, produced in pairs.
    double gaussian();
    double gaussian(double sigma);
    double gaussian(double mean, double sigma);

    // A Poisson deviate: a product of uniforms up to a mean of 80, a transformed
    // rejection of bounded expected work above. A negative, non-finite or huge
    // mean raises RangeError.
    long poisson(float mean);

    // An index drawn with probability proportional to its weight; a uniform
    // index when the weights total 0. The total must stay below 2^31.
    int draw(const Vector<unsigned int>& weights);

private:
    long poissonProduct(float limit);
    long poissonRejection(double mean);

    bool haveGaussian_;
    double nextGaussian_;
    RandomEngine* engine_;
};

#endif
