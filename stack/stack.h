#ifndef STACK_STACK_H
#define STACK_STACK_H

#include "stack/poseowner.h"

// The document: for now the list of its poses.
class Stack : public PoseOwner
{
public:
    Stack();
    ~Stack() override;
};

#endif
