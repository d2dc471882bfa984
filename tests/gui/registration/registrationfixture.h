#ifndef TESTS_GUI_REGISTRATION_REGISTRATIONFIXTURE_H
#define TESTS_GUI_REGISTRATION_REGISTRATIONFIXTURE_H

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include "foundation/progressmonitor.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxstackserver.h"
#include "gui/registration/svxautomaticregistrationpanel.h"
#include "gui/registration/svxregistrationcanvas.h"
#include "gui/registration/svxregistrationmediator.h"
#include "gui/registration/svxregistrationpanel.h"
#include "gui/registration/svxregistrationstatusbar.h"
#include "gui/registration/svxregistrationtoolbar.h"
#include "gui/registration/svxregistrationwindow.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "tests/gui/windowtest.h"
#include "tests/stack/stackfixture.h"

namespace registrationtest {

// Grey of a slice pixel (x = column, y = row).
using Picture = std::function<int(int x, int y)>;

// A dark field with a bright ellipse centred at (cx, cy), half axes a along the
// direction at angle degrees from the row axis towards the column axis, and b.
inline Picture blob(double cx, double cy, double a = 60, double b = 20, double degrees = 0)
{
    const double t = degrees * M_PI / 180.0;
    return [=](int x, int y) {
        const double dr = y - cy;
        const double dc = x - cx;
        const double u = dr * std::cos(t) + dc * std::sin(t);
        const double v = -dr * std::sin(t) + dc * std::cos(t);
        return (u * u) / (a * a) + (v * v) / (b * b) <= 1.0 ? 200 : 0;
    };
}

// A grey pattern without symmetry.
inline int pattern(int x, int y) { return (x * 7 + y * 3 + (x * y) / 16) % 256; }

// A stack of slices showing TIFF files of a temporary directory.
struct StackBuilder {
    QTemporaryDir dir;
    std::unique_ptr<SVXStack> stack = std::make_unique<SVXStack>();
    int files = 0;

    StackBuilder() { stack->setName("cells"); }
    // The stack is closed, as the main window closes it, before it goes; unless it was
    // given to the stack server.
    ~StackBuilder()
    {
        if (!stack) return;
        SVXEventClient sender;
        SVXStackCloseEvent close(*stack);
        sender.notifyEvent(close);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    StackBuilder(const StackBuilder&) = delete;
    StackBuilder& operator=(const StackBuilder&) = delete;

    StackSlice* add(int width, int height, const Picture& picture, float pixelWidth = 1.0f,
                    float pixelHeight = 1.0f)
    {
        Image image(width, height, 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.getPixels()[y][x] = static_cast<unsigned char>(picture(x, y));
        const std::string file = dir.filePath(QStringLiteral("s%1.tif").arg(++files)).toStdString();
        ImageWriter().write(image, file, true);
        StackSlice* slice = bare(width, height, pixelWidth, pixelHeight);
        ImageSourceFile source;
        source.setFilename(file);
        slice->setImageSource(source);
        return slice;
    }

    // n slices alike.
    void add(int n, int width, int height, const Picture& picture)
    {
        for (int i = 0; i < n; ++i) add(width, height, picture);
    }

    // A slice whose source reads nothing.
    StackSlice* bare(int width, int height, float pixelWidth = 1.0f, float pixelHeight = 1.0f)
    {
        stackfixture::SliceSpec spec;
        spec.width = width;
        spec.height = height;
        spec.pixelWidth = pixelWidth;
        spec.pixelHeight = pixelHeight;
        spec.z = static_cast<float>(stack->getNumSlices());
        StackSlice* slice =
            stackfixture::addSlice(*stack, spec, "slice" + std::to_string(stack->getNumSlices() + 1));
        return slice;
    }

    void finish()
    {
        PixelCalibration calibration;
        stack->setDefaultPixelCalibration(calibration);
        stack->updateReconstruction();
    }
};

// Counts the registration events of the bus.
class EventCounter : public SVXEventClient
{
public:
    void stackRegistrationEvent(SVXStackRegistrationEvent&) override { ++registrations; }
    int registrations = 0;
};

// Records the progress counts it is told.
class ProgressRecorder : public ProgressMonitor
{
public:
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        steps.emplace_back(done, total);
        if (onStep) onStep();
    }
    std::vector<std::pair<unsigned int, unsigned int>> steps;
    std::function<void()> onStep;
};

inline void send(QWidget& target, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                 Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// A drag with the button from one point to another in steps moves.
inline void drag(QWidget& target, Qt::MouseButton button, const QPoint& from, const QPoint& to, int steps = 1)
{
    send(target, QEvent::MouseButtonPress, from, button, button);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        send(target, QEvent::MouseMove, at, Qt::NoButton, button);
    }
    send(target, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// Clean window settings before and after each test; open windows closed and the
// stack server emptied afterwards.
class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SVXRegistrationWindow*>(w)) w->close();
        QApplication::processEvents();
        clearSettings();
        while (SVXStackServer::stackServer.getNumStacks() > 0)
            SVXStackServer::stackServer.removeStack(*SVXStackServer::stackServer.getStack(0));
    }
    static void clearSettings() { QSettings().remove(QStringLiteral("registrationWindow")); }

    // A shown window on the builder's stack, exposed.
    SVXRegistrationWindow* open(StackBuilder& builder)
    {
        builder.finish();
        SVXRegistrationWindow* window = SVXRegistrationWindow::open(*builder.stack);
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
};

} // namespace registrationtest

#endif
