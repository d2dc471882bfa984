#ifndef TESTS_COMMON_CAPTURE_H
#define TESTS_COMMON_CAPTURE_H

#include <cstdio>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

// What fn() writes to the standard output, captured at the descriptor level.
template <class Fn>
std::string capturedStdout(Fn fn)
{
    std::cout.flush();
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    std::cout.flush();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

#endif
