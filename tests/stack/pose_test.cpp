/*
 * Checks the pose, a small record of name, stack pointer, rotation, translation, zoom and three
 * light levels, and the owner list that holds poses by address. The first tests compare poses made
 * on the spot, field by field. The later ones make poses with new, because an owner deletes what
 * is still listed when it ends, while a pose taken off goes back to the test, which must delete
 * it. A pose also needs its stack set before it can attach or detach.
 */
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "stack/pose.h"
#include "stack/poseowner.h"
#include "stack/stack.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace pose_test {

namespace {

// Rotation is the one thing that differs between the ready-made poses, so it is the parameter;
// everything else must still have its default value.
void expectFields(const Pose& p, float rx, float ry, float rz)
{
    EXPECT_EQ(p.getName(), "");
    EXPECT_EQ(p.getStack(), nullptr);
    EXPECT_EQ(p.getRotation(), vectorOf<float>({rx, ry, rz}));
    EXPECT_EQ(p.getTranslation(), vectorOf<int>({0, 0}));
    EXPECT_EQ(p.getZoom(), 100);
    EXPECT_EQ(p.getAmbientLight(), 0);
    EXPECT_EQ(p.getDiffuseLight(), 0);
    EXPECT_EQ(p.getSpecularLight(), 0);
}

}  // namespace

TEST(Pose, FreshAndReadyMadePoses)
{
    expectFields(Pose(), 0, 0, 0);
    expectFields(Pose::canonicalPose1(), 0, 180, 0);
    expectFields(Pose::canonicalPose2(), 0, 90, 0);
    expectFields(Pose::canonicalPose3(), 90, 0, 0);
    // Turning (0, 180, 0) round gives (0, 0, 0), so this pose has the same fields as a fresh one.
    expectFields(Pose::reverseCanonicalPose1(), 0, 0, 0);
    expectFields(Pose::reverseCanonicalPose2(), 0, -90, 0);
    expectFields(Pose::reverseCanonicalPose3(), -90, 0, 0);
}

// The single-axis getters return whole degrees while the vector keeps the fraction. Truncation and
// rounding down differ below zero: -12.9 reads as -12, not -13.
TEST(Pose, RotationsTruncateTowardsZero)
{
    Pose p;
    p.setXRotation(-90);
    EXPECT_EQ(p.getXRotation(), -90);
    EXPECT_EQ(p.getRotation()[0], -90.0f);
    p.setRotation(vectorOf<float>({12.7, -0.5, 359.9}));
    EXPECT_EQ(p.getXRotation(), 12);
    EXPECT_EQ(p.getYRotation(), 0);
    EXPECT_EQ(p.getZRotation(), 359);
    p.setRotation(vectorOf<float>({-12.9, 12.9, -359.9}));
    EXPECT_EQ(p.getXRotation(), -12);
    EXPECT_EQ(p.getYRotation(), 12);
    EXPECT_EQ(p.getZRotation(), -359);
    p.setYRotation(720);
    p.setZRotation(-1);
    // X still has its fraction after Y and Z were set one by one, and 720 is not wrapped into one
    // turn.
    EXPECT_EQ(p.getRotation(), vectorOf<float>({-12.9, 720, -1}));
}

// Values such as zoom -3 or light 300 come back unchanged: the setters neither clamp nor refuse.
TEST(Pose, OtherFieldsStoredAsGiven)
{
    Pose p;
    p.setName("front");
    p.setXTranslation(-5);
    p.setYTranslation(7);
    p.setZoom(-3);
    p.setAmbientLight(300);
    p.setDiffuseLight(-1);
    p.setSpecularLight(128);
    EXPECT_EQ(p.getName(), "front");
    EXPECT_EQ(p.getXTranslation(), -5);
    EXPECT_EQ(p.getYTranslation(), 7);
    EXPECT_EQ(p.getZoom(), -3);
    EXPECT_EQ(p.getAmbientLight(), 300);
    EXPECT_EQ(p.getDiffuseLight(), -1);
    EXPECT_EQ(p.getSpecularLight(), 128);
    p.setTranslation(vectorOf<int>({1, 2}));
    EXPECT_EQ(p.getTranslation(), vectorOf<int>({1, 2}));
    const Pose copy = p;
    EXPECT_EQ(copy.getName(), "front");
    EXPECT_EQ(copy.getTranslation(), vectorOf<int>({1, 2}));
}

TEST(Pose, AttachAndDetachThroughTheStack)
{
    Stack s;
    Pose* p = new Pose;
    p->setStack(s);
    EXPECT_EQ(p->getStack(), &s);
    // Setting the stack just stores the pointer; the stack lists the pose when it attaches.
    EXPECT_EQ(s.getNumPoses(), 0);
    p->attach();
    EXPECT_EQ(s.getNumPoses(), 1);
    EXPECT_EQ(&s.getPose(0), p);
    // A copy keeps the stack pointer and is not listed.
    const Pose copy = *p;
    EXPECT_EQ(copy.getStack(), &s);
    EXPECT_EQ(s.findPose(copy), -1);
    // Detaching takes the pose off the list without deleting it, hence the delete below.
    p->detach();
    EXPECT_EQ(s.getNumPoses(), 0);
    delete p;

    Pose lone;
    expectError<UsageError>([&] { lone.attach(); }, "void Pose::attach()", "This pose has no stack");
    expectError<UsageError>([&] { lone.detach(); }, "void Pose::detach()", "This pose has no stack");
}

// What the owner deletes shows under the sanitizers: a leak for a listed pose not
// deleted, a use after free for a removed one deleted, a double free for a pose
// listed twice.
TEST(PoseOwner, ListFindAndRemove)
{
    // Made outside the owner's scope, so that it can still be read after the owner is gone.
    Pose* b = new Pose;
    b->setName("B");
    {
        PoseOwner owner;
        EXPECT_EQ(owner.findPose(*b), -1);
        Pose* a = new Pose;
        Pose* c = new Pose;
        owner.addPose(*a);
        owner.addPose(*b);
        owner.addPose(*c);
        EXPECT_EQ(owner.getNumPoses(), 3);
        EXPECT_EQ(owner.findPose(*c), 2);
        // The search goes by address, not by content: an equal copy is not found.
        EXPECT_EQ(owner.findPose(Pose(*c)), -1);
        owner.removePose(*b);
        EXPECT_EQ(owner.getNumPoses(), 2);
        EXPECT_EQ(&owner.getPose(0), a);
        EXPECT_EQ(&owner.getPose(1), c);
        // Unlisted: nothing happens.
        owner.removePose(*b);
        EXPECT_EQ(owner.getNumPoses(), 2);
    }
    EXPECT_EQ(b->getName(), "B");
    delete b;
}

TEST(PoseOwner, PoseListedTwice)
{
    PoseOwner owner;
    Pose* a = new Pose;
    Pose* b = new Pose;
    owner.addPose(*a);
    owner.addPose(*b);
    owner.addPose(*a);
    EXPECT_EQ(owner.getNumPoses(), 3);
    EXPECT_EQ(owner.findPose(*a), 0);
    // Removal takes off the first entry alone: a, b, a becomes b, a.
    owner.removePose(*a);
    EXPECT_EQ(owner.getNumPoses(), 2);
    EXPECT_EQ(&owner.getPose(0), b);
    EXPECT_EQ(&owner.getPose(1), a);
    owner.addPose(*b);
    // The destructor deletes each of them once.
}

// Valid indexes run from 0 to the count less one, so with one pose both -1 and 1 are refused. The
// const reference selects the const overload, whose signature the error must carry.
TEST(PoseOwner, IndexesOutsideTheListAreRefused)
{
    PoseOwner owner;
    const PoseOwner& constOwner = owner;
    expectError<UsageError>([&] { owner.getPose(0); }, "Pose& PoseOwner::getPose(int)", "Pose index 0 out of range");
    Pose* p = new Pose;
    owner.addPose(*p);
    expectError<UsageError>([&] { owner.getPose(-1); }, "Pose& PoseOwner::getPose(int)",
                            "Pose index -1 out of range");
    expectError<UsageError>([&] { constOwner.getPose(1); }, "const Pose& PoseOwner::getPose(int) const",
                            "Pose index 1 out of range");
    expectError<UsageError>([&] { owner.removePose(1); }, "void PoseOwner::removePose(int)",
                            "Pose index 1 out of range");
    EXPECT_EQ(owner.getNumPoses(), 1);
    owner.removePose(0);
    EXPECT_EQ(owner.getNumPoses(), 0);
    delete p;
}

}  // namespace pose_test
