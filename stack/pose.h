#ifndef STACK_POSE_H
#define STACK_POSE_H

#include <string>

#include "linalg/vorlavector.h"

class Stack;

// A named three-dimensional viewpoint kept with a stack: rotations about x, y and z
// in degrees, a translation, a zoom in percent and three light intensities. Values
// are stored as given.
class Pose
{
public:
    Pose();

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // The stack the pose is meant for; setting it does not list the pose.
    void setStack(Stack& stack) { stack_ = &stack; }
    Stack* getStack() { return stack_; }
    const Stack* getStack() const { return stack_; }
    // Lists the pose in its stack, or removes it from that list; UsageError without
    // a stack.
    void attach();
    void detach();

    void setXRotation(int angle) { rotation_[0] = static_cast<float>(angle); }
    void setYRotation(int angle) { rotation_[1] = static_cast<float>(angle); }
    void setZRotation(int angle) { rotation_[2] = static_cast<float>(angle); }
    // Truncated towards zero.
    int getXRotation() const;
    int getYRotation() const;
    int getZRotation() const;
    const Vector<float>& getRotation() const { return rotation_; }
    void setRotation(const Vector<float>& rotation) { rotation_ = rotation; }

    void setXTranslation(int t) { translation_[0] = t; }
    void setYTranslation(int t) { translation_[1] = t; }
    int getXTranslation() const { return translation_[0]; }
    int getYTranslation() const { return translation_[1]; }
    const Vector<int>& getTranslation() const { return translation_; }
    void setTranslation(const Vector<int>& translation) { translation_ = translation; }

    void setZoom(int zoom) { zoom_ = zoom; }
    int getZoom() const { return zoom_; }
    void setAmbientLight(int intensity) { ambientLight_ = intensity; }
    int getAmbientLight() const { return ambientLight_; }
    void setDiffuseLight(int intensity) { diffuseLight_ = intensity; }
    int getDiffuseLight() const { return diffuseLight_; }
    void setSpecularLight(int intensity) { specularLight_ = intensity; }
    int getSpecularLight() const { return specularLight_; }

    // The standard views and their reverses.
    static Pose canonicalPose1();
    static Pose canonicalPose2();
    static Pose canonicalPose3();
    static Pose reverseCanonicalPose1();
    static Pose reverseCanonicalPose2();
    static Pose reverseCanonicalPose3();

private:
    static Pose rotated(float x, float y, float z);

    std::string name_;
    Stack* stack_;
    Vector<float> rotation_;
    Vector<int> translation_;
    int zoom_;
    int ambientLight_;
    int diffuseLight_;
    int specularLight_;
};

#endif
