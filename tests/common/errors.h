#ifndef TESTS_COMMON_ERRORS_H
#define TESTS_COMMON_ERRORS_H

#include <string>

#include <gtest/gtest.h>

// Expects f() to raise an error of kind E with the given where and what texts.
template <class E, class F>
void expectError(F&& f, const std::string& where, const std::string& what)
{
    try {
        f();
        ADD_FAILURE() << "no error raised, expected " << where << " / " << what;
    } catch (const E& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
}

#endif
