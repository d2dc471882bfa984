#ifndef NUMERICS_RANDOMENGINE_H
#define NUMERICS_RANDOMENGINE_H

// Exchangeable source of uniform random words. An engine must be seeded by
// init before its first draw.
class RandomEngine
{
public:
    virtual ~RandomEngine();

    // Seeds the engine; a seed of 0 or less takes the clock. Returns the seed used.
    virtual long init(long seed) = 0;
    // A non-negative integer.
    virtual long uniformL() = 0;
    // A real in [0, 1].
    virtual double uniformLF() = 0;
};

#endif
