#ifndef TESTS_GUI_ANALYSIS_SPOTFIXTURE_H
#define TESTS_GUI_ANALYSIS_SPOTFIXTURE_H

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include "foundation/progressmonitor.h"
#include "gui/analysis/svxspotextractionconfig.h"
#include "gui/analysis/svxspotextractionprocess.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "imaging/voxelmatrix.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/registration.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"
#include "tests/gui/windowtest.h"
#include "tests/stack/stackfixture.h"

namespace spottest {

// Grey of the pixel at column x, row y of slice z.
using Picture = std::function<int(int x, int y, int z)>;

// A dark field (20) with bright (200) squares of side 3 centred on the given
// (column, row, slice) positions, each over its slice and the next.
inline Picture squares(std::vector<std::array<int, 3>> centres)
{
    return [centres](int x, int y, int z) {
        for (const auto& c : centres)
            if (std::abs(x - c[0]) <= 1 && std::abs(y - c[1]) <= 1 && (z == c[2] || z == c[2] + 1)) return 200;
        return 20;
    };
}

// A stack of slices showing 8-bit TIFF files of a temporary directory, at depths
// 0, 1, 2, ... with 1 x 1 pixels.
struct SpotStack {
    QTemporaryDir dir;
    Stack stack;

    SpotStack(int slices, int width, int height, const Picture& picture, float aspect = 1.0f)
    {
        stack.setName("cells");
        PixelCalibration calibration;
        calibration.setPixelWidth(1.0f);
        calibration.setPixelHeight(aspect);
        calibration.setAspectRatio(aspect);
        stack.setDefaultPixelCalibration(calibration);
        stack.setDefaultSliceSpacing(1.0f);
        for (int z = 0; z < slices; ++z) {
            Image image(width, height, 8);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.getPixels()[y][x] = static_cast<unsigned char>(picture(x, y, z));
            const QString path = dir.filePath(QStringLiteral("s%1.tif").arg(z + 1));
            const std::string file = QFile::encodeName(path).toStdString();
            ImageWriter().write(image, file, true);
            auto* slice = new StackSlice;
            slice->setStack(&stack);
            slice->setName("s" + std::to_string(z + 1));
            ImageSourceFile source;
            source.setFilename(file);
            slice->setImageSource(source);
            slice->setPixelCalibration(calibration);
            slice->setAbsolutePosition(static_cast<float>(z));
            stack.addSlice(slice);
        }
    }

    // The stack description file beside the images.
    QString write()
    {
        const QString file = dir.filePath(QStringLiteral("cells.sdf"));
        EXPECT_TRUE(StackWriter().write(stack, QFile::encodeName(file).toStdString()));
        return file;
    }
};

// A slice canvas, never shown, that records every repaint with the size of the
// extra item it holds then (-1 for none).
class RecordingCanvas : public SVXSliceEditWidgetCanvas
{
public:
    RecordingCanvas() : SVXSliceEditWidgetCanvas(nullptr) {}
    void updateGL() override
    {
        repaints.push_back(getExtraItem() ? getExtraItem()->getSize() : -1);
        SVXSliceEditWidgetCanvas::updateGL();
    }
    std::vector<int> repaints;
};

// The model and item creations of the bus, in order: "model <name>" and
// "item <model> <slice index> <number of points>".
class CreationRecorder : public SVXEventClient
{
public:
    void modelCreateEvent(SVXModelCreateEvent& event) override
    {
        events.push_back("model " + event.getModel().getName());
    }
    void modelItemCreateEvent(SVXModelItemCreateEvent& event) override
    {
        const ModelItem& item = event.getItem();
        const StackSlice* slice = item.getSlice();
        const int index = slice && slice->getStack() ? slice->getStack()->findSlice(slice) : -1;
        events.push_back("item " + item.getModel()->getName() + " " + std::to_string(index) + " " +
                         std::to_string(item.getSize()));
    }
    std::vector<std::string> events;
};

// The texts and numeric progress a subject reports.
class ProgressRecorder : public ProgressMonitor
{
public:
    void subjectStarted(const std::string& message) override { started.push_back(message); }
    void subjectProgressed(const std::string& message) override
    {
        texts.push_back(message);
        if (onText) onText(message);
    }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        steps.push_back(total ? 100 * done / total : 0);
    }
    std::vector<std::string> started;
    std::vector<std::string> texts;
    std::vector<unsigned int> steps;
    std::function<void(const std::string&)> onText;
};

// Answers, in turn, the modal dialogs that open while it lives: each answer gets the
// next active modal widget of its type. A modal widget that no answer is waiting for
// is rejected and counted, so that no test blocks. Polls every 10 ms, and stops when
// destroyed.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<bool(QWidget&)>;

    ModalAnswers()
    {
        connect(&timer_, &QTimer::timeout, this, &ModalAnswers::poll);
        timer_.start(10);
    }

    // The answer runs on the next modal widget of type W.
    template <class W>
    void then(std::function<void(W&)> answer)
    {
        answers_.push_back([answer](QWidget& widget) {
            auto* w = qobject_cast<W*>(&widget);
            if (!w) return false;
            answer(*w);
            return true;
        });
    }

    int unexpected = 0;
    int answered = 0;
    bool done() const { return answers_.empty(); }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_) return;
        // A progress dialog is shown, not run: it is never answered.
        if (modal->inherits("QProgressDialog")) return;
        last_ = modal;
        if (!answers_.empty() && answers_.front()(*modal)) {
            answers_.erase(answers_.begin());
            ++answered;
            return;
        }
        ++unexpected;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }

    QTimer timer_;
    std::vector<Answer> answers_;
    QPointer<QWidget> last_;
};

// Fresh spot settings before and after each test.
class SpotTest : public ::testing::Test
{
protected:
    void SetUp() override { SVXSpotExtractionProcess::config = SVXSpotExtractionConfig(); }
    void TearDown() override { SVXSpotExtractionProcess::config = SVXSpotExtractionConfig(); }
};

// A plain stack of n slices of rows x columns pixels reading nothing, with default
// pixels of width by height and slice spacing depth.
inline void addBareSlices(Stack& stack, int n, int rows, int columns, float width = 1.0f, float height = 1.0f,
                          float depth = 1.0f)
{
    PixelCalibration calibration;
    calibration.setPixelWidth(width);
    calibration.setPixelHeight(height);
    stack.setDefaultPixelCalibration(calibration);
    stack.setDefaultSliceSpacing(depth);
    for (int z = 0; z < n; ++z) {
        stackfixture::SliceSpec spec;
        spec.width = columns;
        spec.height = rows;
        spec.pixelWidth = width;
        spec.pixelHeight = height;
        spec.z = depth * static_cast<float>(z);
        stackfixture::addSlice(stack, spec, "s" + std::to_string(z));
    }
}

} // namespace spottest

#endif
