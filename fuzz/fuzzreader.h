#ifndef FUZZ_FUZZREADER_H
#define FUZZ_FUZZREADER_H

#include <string>
#include <vector>

// One file reader under fuzzing. Its harness is fuzz_<name>, its corpus is
// fuzz/corpus/<name>/, and the fuzzer's bytes reach it as a file named with
// the extension. read() calls the public reader on the file (and may use what
// it read); writeSeeds() saves small files of every form with the system's own
// writers into a folder.
struct FuzzReader
{
    const char* name;
    const char* extension;
    void (*read)(const std::string& path);
    void (*writeSeeds)(const std::string& folder);
};

// How a reader took a file: read it, or refused it with an error of the
// system's family. Anything else is a finding and is not an outcome.
enum class FuzzOutcome { Read, Rejected };

// Every reader that has a harness.
const std::vector<FuzzReader>& fuzzReaders();
// The reader of that name, or nullptr.
const FuzzReader* findFuzzReader(const std::string& name);
// Calls the reader on the file; an Exception gives Rejected, any other
// exception passes through.
FuzzOutcome runFuzzReader(const FuzzReader& reader, const std::string& path);

// The reader calls, one per source file in fuzz/readers/.
void readDataTable(const std::string& path);
void writeDataTableSeeds(const std::string& folder);
void readVoxelMatrix(const std::string& path);
void writeVoxelMatrixSeeds(const std::string& folder);
void readTiffImage(const std::string& path);
void writeTiffImageSeeds(const std::string& folder);
void readRawImage(const std::string& path);
void writeRawImageSeeds(const std::string& folder);
void readShapeFile(const std::string& path);
void writeShapeFileSeeds(const std::string& folder);
void readStackFile(const std::string& path);
void writeStackFileSeeds(const std::string& folder);

#endif
