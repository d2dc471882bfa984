#ifndef TESTS_GUI_WINDOWTEST_H
#define TESTS_GUI_WINDOWTEST_H

// Helpers of the window tests: screenshots saved for a person to look at, checked
// not to be blank, and modal widgets answered from the event loop.

#include <cstdlib>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#ifndef SERIVO_SCREENSHOT_DIR
#define SERIVO_SCREENSHOT_DIR "screenshots"
#endif

namespace windowtest {

// The number of distinct colours in the picture, counted up to a limit.
inline int countColours(const QImage& image, int limit = 64)
{
    std::set<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            colours.insert(row[x]);
            if (static_cast<int>(colours.size()) >= limit) return limit;
        }
    }
    return static_cast<int>(colours.size());
}

// Grabs the widget as drawn into <screenshot dir>/<name>.png and checks that the
// picture is not blank (at least minColours colours). Returns the picture.
inline QImage screenshot(QWidget& widget, const QString& name, int minColours = 3)
{
    if (!widget.isVisible()) widget.show();
    QApplication::processEvents();
    const QImage shot = widget.grab().toImage();
    QDir().mkpath(QStringLiteral(SERIVO_SCREENSHOT_DIR));
    const QString path = QStringLiteral(SERIVO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(shot.save(path)) << name.toStdString();
    // The writer can report success for a file cut short: the picture must read back whole.
    EXPECT_EQ(QImage(path).size(), shot.size()) << "screenshot not saved whole " << name.toStdString();
    EXPECT_FALSE(shot.isNull()) << name.toStdString();
    EXPECT_GE(countColours(shot), minColours) << "blank screenshot " << name.toStdString();
    return shot;
}

// Whether the pixel at (x, y) of the picture is within tolerance of the colour, per channel.
inline bool near(const QImage& image, int x, int y, const QColor& colour, int tolerance = 8)
{
    const QColor at = image.pixelColor(x, y);
    return std::abs(at.red() - colour.red()) <= tolerance &&
           std::abs(at.green() - colour.green()) <= tolerance &&
           std::abs(at.blue() - colour.blue()) <= tolerance;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Calls answer with the next modal widget of type W once it is shown, from a queued
// timer, so that the exec() that opens it does not block the test. Polls every 10 ms
// until one appears.
template <class W>
void answerModal(std::function<void(W&)> answer)
{
    QTimer::singleShot(10, [answer] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!modal) {
            answerModal<W>(answer);
            return;
        }
        answer(*modal);
    });
}

// Names a file (or directory) in a file dialog as typed into its name field.
// selectFile() leaves the field as it is while the field has the focus, which the
// dialog may take before the answer runs: the dialog would then not close.
inline void chooseFile(QFileDialog& dialog, const QString& path)
{
    dialog.selectFile(path);
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(path);
}

} // namespace windowtest

#endif
