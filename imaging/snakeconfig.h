#ifndef IMAGING_SNAKECONFIG_H
#define IMAGING_SNAKECONFIG_H

#include <string>

// Settings of an active contour. Copying is member-wise; no value is validated.
class SnakeConfig
{
public:
    SnakeConfig();
    virtual ~SnakeConfig();

    void setAlpha(float alpha) { alpha_ = alpha; }
    float getAlpha() const { return alpha_; }
    void setGradThreshold(float threshold) { gradThreshold_ = threshold; }
    float getGradThreshold() const { return gradThreshold_; }
    void setDistance(int distance) { distance_ = distance; }
    int getDistance() const { return distance_; }
    void setRegMin(float regMin) { regMin_ = regMin; }
    float getRegMin() const { return regMin_; }
    void setRegMax(float regMax) { regMax_ = regMax; }
    float getRegMax() const { return regMax_; }
    void setAdaptive(bool adaptive) { adaptive_ = adaptive; }
    bool isAdaptive() const { return adaptive_; }
    void setScale(unsigned int scale) { scale_ = scale; }
    unsigned int getScale() const { return scale_; }

    // The title (unless empty), then alpha, the two weights, the distance and the
    // threshold, one a line, on the standard error stream.
    void print(const std::string& title) const;

private:
    // Smallest edge-map value that counts as an edge.
    float gradThreshold_;
    // Length of the edge search along a normal, in pixels.
    int distance_;
    // Lower elasticity weight, decayed by the driver only.
    float regMin_;
    // Elasticity weight of every vertex.
    float regMax_;
    // Deriche parameter of the edge map.
    float alpha_;
    // Whether the driver may decay the weights and raise alpha.
    bool adaptive_;
    // Image reduction applied by the caller before running the snake.
    unsigned int scale_;
};

#endif
