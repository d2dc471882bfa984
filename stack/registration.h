#ifndef STACK_REGISTRATION_H
#define STACK_REGISTRATION_H

// Rigid alignment of a slice: shifts in whole slice pixels and a rotation angle in
// degrees. Only the sum and the difference bring the angle back, once, into
// [0, 360).
class Registration
{
public:
    Registration() : horShift_(0), verShift_(0), angle_(0.0f) {}
    Registration(int horShift, int verShift, int angle)
        : horShift_(horShift), verShift_(verShift), angle_(static_cast<float>(angle))
    {
    }
    Registration(int horShift, int verShift, float angle) : horShift_(horShift), verShift_(verShift), angle_(angle) {}

    void setRotationAngle(float angle) { angle_ = angle; }
    void setHorShift(int shift) { horShift_ = shift; }
    void setVerShift(int shift) { verShift_ = shift; }
    float getRotationAngle() const { return angle_; }
    int getHorShift() const { return horShift_; }
    int getVerShift() const { return verShift_; }

    bool isNull() const { return angle_ == 0.0f && horShift_ == 0 && verShift_ == 0; }
    bool operator==(const Registration& r) const
    {
        return horShift_ == r.horShift_ && verShift_ == r.verShift_ && angle_ == r.angle_;
    }
    bool operator!=(const Registration& r) const { return !(*this == r); }

    Registration operator+(const Registration& r) const;
    Registration operator-(const Registration& r) const;

private:
    int horShift_;
    int verShift_;
    float angle_;
};

#endif
