#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzzreader.h"

void checkImageFile(const std::string& path);

void readRawImage(const std::string& path)
{
    checkImageFile(path);
}

void writeRawImageSeeds(const std::string& folder)
{
    // A 12-byte preamble and 512 x 512 grey pixels; the system writes no raw files.
    std::vector<char> bytes(12 + 512 * 512);
    for (int i = 0; i < 12; ++i) bytes[i] = '0';
    for (std::size_t i = 12; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i - 12) % 512 / 2);
    std::ofstream(folder + "/writer-raw.img", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Too short for the pixels.
    std::ofstream(folder + "/hostile-short.img", std::ios::binary).write(bytes.data(), 12 + 1024);
}
