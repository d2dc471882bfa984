/*
 * Gives the abstract engine its out-of-line virtual destructor, nothing more.
 */
#include "numerics/randomengine.h"

RandomEngine::~RandomEngine() = default;
