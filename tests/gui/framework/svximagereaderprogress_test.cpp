// The reading worker relays the core reader's row counts for the first and last
// rows and at most once a hundredth of the rows: a tall image sends at most about a
// hundred counts across threads, not one a row.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/framework/svximagereader.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "tests/common/tempdir.h"
#include "tests/gui/framework/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximagereaderprogress_test {

namespace {

TEST(ImageReaderWorker, RowCountsRelayedAtEachHundredth)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const struct
    {
        int rows;
        int counts;
    } cases[] = {{3, 3}, {100, 100}, {5000, 101}};  // the most counts
    for (const auto& c : cases) {
        const std::string file = dir.file("r" + std::to_string(c.rows) + ".tif");
        Image written(7, c.rows, 8);
        written.clear();
        ImageWriter().write(written, file, true);
        ImageSourceFile source;
        source.setFilename(file);
        Image image;
        SVXImageReader reader;
        ProgressRecorder recorder;
        reader.addMonitor(recorder);
        reader.setImage(image);
        reader.setImageSource(source);
        reader.run();
        ASSERT_FALSE(reader.failed());
        EXPECT_EQ(image.getHeight(), c.rows);
        std::vector<std::string> counts;
        for (const std::string& t : recorder.texts())
            if (t.rfind("progressed:", 0) == 0) counts.push_back(t);
        // The first row, at most one row for each hundredth, then the last.
        ASSERT_GE(counts.size(), 2u) << c.rows;
        ASSERT_LE(static_cast<int>(counts.size()), c.counts) << c.rows;
        EXPECT_EQ(counts.front(), "progressed:1/" + std::to_string(c.rows));
        EXPECT_EQ(counts.back(), "progressed:" + std::to_string(c.rows) + "/" + std::to_string(c.rows));
        for (std::size_t i = 1; i < counts.size(); ++i)
            EXPECT_LT(std::stoi(counts[i - 1].substr(11)), std::stoi(counts[i].substr(11))) << c.rows;
        EXPECT_EQ(recorder.texts().back(), "finished:");
    }
}

}  // namespace

}  // namespace svximagereaderprogress_test
