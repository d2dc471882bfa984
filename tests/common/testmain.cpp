#include <clocale>
#include <locale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Text is written and read in the classic locale whatever the environment says.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
