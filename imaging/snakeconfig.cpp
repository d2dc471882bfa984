/*
 * Supplies the default contour settings and prints five of them, leaving out the adaptive flag and
 * the scale.
 */
#include "imaging/snakeconfig.h"

#include <iostream>

// Adaptive mode starts off, so a driver run leaves alpha and both weights as they are.
SnakeConfig::SnakeConfig()
    : gradThreshold_(20.0f), distance_(100), regMin_(0.5f), regMax_(1.0f), alpha_(1.0f), adaptive_(false), scale_(1)
{
}

SnakeConfig::~SnakeConfig() = default;

void SnakeConfig::print(const std::string& title) const
{
    std::ostream& out = std::cerr;
    if (!title.empty()) out << title << std::endl;
    out << "Alpha = " << static_cast<double>(alpha_) << std::endl;
    out << "Reg min = " << static_cast<double>(regMin_) << std::endl;
    out << "Reg max = " << static_cast<double>(regMax_) << std::endl;
    out << "Distance = " << distance_ << std::endl;
    out << "Grad Threshold = " << static_cast<double>(gradThreshold_) << std::endl;
}
