// Writes the seeds of every reader (or of the named ones) with the system's own
// writers: fuzz_seeds <corpus folder> [reader...] fills <corpus folder>/<reader>/.

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/exception.h"
#include "fuzz/fuzzreader.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [reader...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    try {
        for (const FuzzReader& r : fuzzReaders()) {
            bool wanted = argc == 2;
            for (int i = 2; i < argc; ++i) wanted = wanted || r.name == std::string(argv[i]);
            if (!wanted) continue;
            std::filesystem::create_directories(corpus / r.name);
            r.writeSeeds((corpus / r.name).string());
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.getWhat().c_str());
        return 1;
    }
    return 0;
}
