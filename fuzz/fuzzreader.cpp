/*
 * Keeps the table that ties each reader name to its extension and functions, finds entries by
 * exact name and reduces a read to an outcome.
 */
#include "fuzz/fuzzreader.h"

#include "foundation/exception.h"

const std::vector<FuzzReader>& fuzzReaders()
{
    // Built on the first call and kept until exit, so pointers from findFuzzReader stay valid.
    static const std::vector<FuzzReader> readers = {
        {"datatable", ".txt", readDataTable, writeDataTableSeeds},
        {"voxelmatrix", ".vm", readVoxelMatrix, writeVoxelMatrixSeeds},
        {"tiff", ".tif", readTiffImage, writeTiffImageSeeds},
        {"rawimage", ".img", readRawImage, writeRawImageSeeds},
        {"shapefile", ".vx", readShapeFile, writeShapeFileSeeds},
        {"stackfile", ".sdf", readStackFile, writeStackFileSeeds},
    };
    return readers;
}

const FuzzReader* findFuzzReader(const std::string& name)
{
    // Bound by reference, since the address of a loop copy would dangle.
    for (const FuzzReader& r : fuzzReaders())
        if (name == r.name) return &r;
    return nullptr;
}

FuzzOutcome runFuzzReader(const FuzzReader& reader, const std::string& path)
{
    try {
        reader.read(path);
    } catch (const Exception&) {
        return FuzzOutcome::Rejected;
    }
    return FuzzOutcome::Read;
}
