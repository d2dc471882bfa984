#include "stack/stack.h"

Stack::Stack() = default;

Stack::~Stack() = default;
