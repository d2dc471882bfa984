#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QInputDialog>

#include "examples/samplestack.h"
#include "gui/analysis/svxspotextractionconfigdialog.h"
#include "stack/stackreader.h"
#include "tests/gui/analysis/spotfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace spotextractionsample_test {

using namespace spottest;

namespace {

// A voxel: column, row, slice.
struct Voxel {
    int x;
    int y;
    int z;
};

// The points of the model's items with the index of their slice.
std::vector<Voxel> voxelsOf(const Stack& stack, const Model& model)
{
    std::vector<Voxel> out;
    for (int i = 0; i < model.getNumItems(); ++i) {
        const ModelItem& item = *model.getItem(i);
        const int z = stack.findSlice(item.getSlice());
        for (int p = 0; p < item.getSize(); ++p) out.push_back({item.getVertices()[p][0], item.getVertices()[p][1], z});
    }
    return out;
}

const Model* modelNamed(const Stack& stack, const std::string& name)
{
    for (int i = 0; i < stack.getNumModels(); ++i)
        if (stack.getModel(i)->getName() == name) return stack.getModel(i);
    return nullptr;
}

} // namespace

using SpotSampleTest = SpotTest;

// "Find spots" with the settings a new user is offered, on the sample stack, finds its
// spots and nothing else, with the threshold offered as well as with thresholds across
// the range between the cell's membrane and the spots: one model per spot of the
// "spots" model, each centred on it.
TEST_F(SpotSampleTest, DefaultSettingsFindTheSampleSpots)
{
    QTemporaryDir dir;
    const std::string file = SampleStack::write(QFile::encodeName(dir.path()).toStdString());
    // 0: the threshold dialog accepted as it opens.
    for (int threshold : {0, 10, 25, 40}) {
        SCOPED_TRACE(threshold == 0 ? std::string("offered") : std::to_string(threshold));
        SVXSpotExtractionProcess::config = SVXSpotExtractionConfig();
        Stack stack;
        StackReader reader;
        ASSERT_TRUE(reader.read(stack, file));
        const int models = stack.getNumModels();
        const Model* spots = modelNamed(stack, SampleStack::SpotsModel);
        ASSERT_NE(spots, nullptr);
        const std::vector<Voxel> centres = voxelsOf(stack, *spots);
        ASSERT_EQ(static_cast<int>(centres.size()), SampleStack::NumSpots);

        RecordingCanvas canvas;
        canvas.setSlice(*stack.getSlice(SampleStack::NumSlices / 2));
        SVXSpotExtractionProcess process;
        process.setCanvas(canvas);
        ModalAnswers answers;
        answers.then<SVXSpotExtractionConfigDialog>([](SVXSpotExtractionConfigDialog& d) { d.accept(); });
        answers.then<QInputDialog>([threshold](QInputDialog& d) {
            if (threshold != 0) d.setIntValue(threshold);
            d.accept();
        });
        process.run(stack);
        ASSERT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected, 0);
        const SVXSpotExtractionConfig& used = SVXSpotExtractionProcess::config;
        EXPECT_EQ(used.getSmoothingFilterType(), SpotMedianSmoothing);
        EXPECT_EQ(used.getTophatFilterType(), SpotSphericalTopHat);
        EXPECT_TRUE(used.isSmoothingFilterEnabled() && used.isTophatFilterEnabled() && used.isIsotropyFilterEnabled());
        EXPECT_EQ(used.getSmoothingFilterRadius(), 1);
        EXPECT_EQ(used.getTophatFilterRadius(), 3);
        EXPECT_EQ(used.getIsotropyFilterRadius(), 4);

        ASSERT_EQ(stack.getNumModels() - models, SampleStack::NumSpots);
        std::vector<int> found(centres.size(), 0);
        for (int m = models; m < stack.getNumModels(); ++m) {
            const std::vector<Voxel> voxels = voxelsOf(stack, *stack.getModel(m));
            ASSERT_FALSE(voxels.empty());
            double x = 0.0, y = 0.0, z = 0.0;
            for (const Voxel& v : voxels) {
                x += v.x;
                y += v.y;
                z += v.z;
            }
            x /= static_cast<double>(voxels.size());
            y /= static_cast<double>(voxels.size());
            z /= static_cast<double>(voxels.size());
            // Within a pixel and a half and half a slice of one centre.
            int near = -1;
            for (std::size_t c = 0; c < centres.size(); ++c)
                if (std::hypot(x - centres[c].x, y - centres[c].y) <= 1.5 && std::abs(z - centres[c].z) <= 0.5)
                    near = static_cast<int>(c);
            ASSERT_GE(near, 0) << stack.getModel(m)->getName() << " at " << x << ", " << y << ", " << z;
            ++found[static_cast<std::size_t>(near)];
        }
        EXPECT_EQ(found, std::vector<int>(centres.size(), 1));
    }
}

} // namespace spotextractionsample_test
