#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/fuzzreader.h"
#include "tests/common/heapprobe.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace corpusreplay_test {

#ifndef SERIVO_CORPUS_DIR
#error "SERIVO_CORPUS_DIR names the fuzz corpus folder"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path corpus = SERIVO_CORPUS_DIR;

std::vector<fs::path> filesOf(const std::string& reader)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(corpus / reader, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> readerNames()
{
    std::vector<std::string> names;
    for (const FuzzReader& r : fuzzReaders()) names.push_back(r.name);
    return names;
}

class CorpusReplay : public testing::TestWithParam<std::string>
{
};

// Every corpus file, seed or former crasher, reads or raises an error of the
// system's family, within the heap the harness allows (128 bytes per byte of the
// file and 16 MiB); a standard-library exception fails the file. The seeds the
// system's writers made (named writer-*) must read.
TEST_P(CorpusReplay, EveryFileReadsOrRaisesAnError)
{
    const FuzzReader* reader = findFuzzReader(GetParam());
    ASSERT_NE(reader, nullptr);
    const std::vector<fs::path> files = filesOf(reader->name);
    ASSERT_FALSE(files.empty()) << "no corpus in " << (corpus / reader->name);
    int written = 0;
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        const bool fromWriter = name.rfind("writer-", 0) == 0;
        written += fromWriter;
        try {
            const long long bound = 128 * static_cast<long long>(fs::file_size(f)) + (16LL << 20);
            const HeapProbe probe;
            const FuzzOutcome outcome = runFuzzReader(*reader, f.string());
            if (fromWriter) {
                EXPECT_EQ(outcome, FuzzOutcome::Read) << name;
            }
            EXPECT_LE(probe.peak(), bound) << name;
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": " << e.what();
        } catch (...) {
            ADD_FAILURE() << name << ": exception outside the system's family";
        }
    }
    EXPECT_GT(written, 0) << "no writer-made seed in " << (corpus / reader->name);
}

INSTANTIATE_TEST_SUITE_P(Readers, CorpusReplay, testing::ValuesIn(readerNames()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(CorpusFolders, EachFolderBelongsToAReader)
{
    std::set<std::string> names;
    for (const FuzzReader& r : fuzzReaders()) names.insert(r.name);
    for (const fs::directory_entry& e : fs::directory_iterator(corpus))
        if (e.is_directory()) {
            EXPECT_EQ(names.count(e.path().filename().string()), 1u) << e.path();
        }
}

}  // namespace

}  // namespace corpusreplay_test
