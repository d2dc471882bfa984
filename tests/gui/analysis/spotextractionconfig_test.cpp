/*
 * Checks the settings of the spot extraction and the widgets that edit them.
 * SVXSpotExtractionConfig is tested as a plain value, then passed through setConfig() into the
 * dialog or its editor, where the tests look up widgets by text or object name, change them, and
 * read the result back with getConfig() or getChannel(). The volume size goes in as the size to
 * start from and comes back as the new size, with the resolution adjusted to keep the physical
 * extent. No spot extraction is run: the Run and Cancel buttons are judged by the dialog's result.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include "gui/analysis/svxspotextractionconfig.h"
#include "gui/analysis/svxspotextractionconfigdialog.h"
#include "gui/analysis/svxspotextractionconfigeditor.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace spotextractionconfig_test {

namespace {

// Finds the first descendant of type W with exactly this text, including any "&" or trailing
// space. Group boxes have a title instead of a text, and the branch is picked at compile time
// because the other call would not compile. When nothing matches, the failure is recorded without
// stopping the test, and null is returned.
template <class W>
W* byText(QWidget& parent, const QString& text)
{
    for (W* w : parent.findChildren<W*>()) {
        if constexpr (std::is_base_of_v<QGroupBox, W>) {
            if (w->title() == text) return w;
        } else {
            if (w->text() == text) return w;
        }
    }
    ADD_FAILURE() << "no widget " << text.toStdString();
    return nullptr;
}

// Returns null for an unknown object name without recording a failure, so tests that need a clear
// message assert on the pointer.
QSpinBox* spin(QWidget& parent, const char* name) { return parent.findChild<QSpinBox*>(QString::fromLatin1(name)); }

QDoubleSpinBox* realSpin(QWidget& parent, const char* name)
{
    return parent.findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
}

template <class T>
Vector<T> three(T a, T b, T c)
{
    Vector<T> v(3);
    v[0] = a;
    v[1] = b;
    v[2] = c;
    return v;
}

Vector<int> ints(int a, int b, int c) { return three(a, b, c); }
Vector<double> reals(double a, double b, double c) { return three(a, b, c); }

// The settings a run gives the dialog of a stack of the given size and resolution.
SVXSpotExtractionConfig shown(const Vector<int>& size, const Vector<double>& resolution)
{
    // Sets just the size and the resolution; the remaining settings keep the defaults checked in
    // DefaultsAndCopies.
    SVXSpotExtractionConfig c;
    c.setVolumeSize(size);
    c.setResolution(resolution);
    return c;
}

} // namespace

TEST(SpotExtractionConfig, DefaultsAndCopies)
{
    const SVXSpotExtractionConfig c;
    EXPECT_FALSE(c.getResizeState());
    EXPECT_TRUE(c.isSmoothingFilterEnabled());
    EXPECT_TRUE(c.isTophatFilterEnabled());
    EXPECT_TRUE(c.isIsotropyFilterEnabled());
    EXPECT_EQ(c.getSmoothingFilterType(), SpotMedianSmoothing);
    EXPECT_EQ(c.getTophatFilterType(), SpotSphericalTopHat);
    EXPECT_EQ(c.getSmoothingFilterRadius(), 1);
    EXPECT_EQ(c.getTophatFilterRadius(), 3);
    EXPECT_EQ(c.getIsotropyFilterRadius(), 4);
    // A default configuration has empty vectors, not three zeros, so their size must be checked
    // before an element is read.
    EXPECT_EQ(c.getVolumeSize().getSize(), 0);
    EXPECT_EQ(c.getNewSize().getSize(), 0);
    EXPECT_EQ(c.getResolution().getSize(), 0);
    EXPECT_EQ(c.getBasename(), "");
    EXPECT_TRUE(c.isSeparateModelsEnabled());
    EXPECT_FALSE(c.isEquivalentSpheresEnabled());

    // The vectors go in and out as copies; the new resolution is the resolution.
    SVXSpotExtractionConfig d;
    Vector<int> size = ints(4, 5, 6);
    d.setVolumeSize(size);
    size[0] = 40;
    EXPECT_EQ(d.getVolumeSize()[0], 4);
    // The assignment lands in the temporary copy the getter returned, so the stored 5 stays.
    d.getVolumeSize()[1] = 50;
    EXPECT_EQ(d.getVolumeSize()[1], 5);
    d.setResolution(reals(1, 2, 3));
    // Writes over the value set by setResolution(): there is one stored resolution, and the last
    // setter wins.
    d.setNewResolution(reals(7, 8, 9));
    EXPECT_EQ(d.getResolution()[0], 7.0);
    const SVXSpotExtractionConfig e = d;
    EXPECT_EQ(e.getVolumeSize()[2], 6);
    EXPECT_EQ(e.getResolution()[2], 9.0);
}

TEST(SpotExtractionConfigDialog, LayoutAndFreshSettings)
{
    SVXSpotExtractionConfigDialog dialog;
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find spots"));
    dialog.setConfig(shown(ints(48, 64, 3), reals(1, 1, 1)));
    dialog.setChannel(COLOR_CONTENT_GRAY);
    // isVisible() is false for children of a window that isn't shown, so the visibility checks
    // below need the dialog on screen.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    auto* frame = dialog.findChild<QFrame*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameStyle(), QFrame::WinPanel | QFrame::Raised);
    // A grey stack: the selector is closed on Intensity.
    QGroupBox* channel = byText<QGroupBox>(dialog, QStringLiteral("Channel selector "));
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(channel->isEnabled());
    EXPECT_TRUE(byText<QRadioButton>(dialog, QStringLiteral("Intensity"))->isChecked());
    // Channel 0 stands for intensity.
    EXPECT_EQ(dialog.getChannel(), 0);

    // Groups in order, the resize group hidden.
    QStringList titles;
    // The channel selector is left out; findChildren() lists siblings in the order they were
    // added, which makes the remaining titles an ordered check.
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>())
        if (g != channel) titles << g->title();
    EXPECT_EQ(titles,
              (QStringList{"Resizing volume", "Smoothing filter", "Top-hat filter", "Isotropy filter", "Results"}));
    QGroupBox* resize = byText<QGroupBox>(dialog, QStringLiteral("Resizing volume"));
    EXPECT_FALSE(resize->isVisible());
    EXPECT_TRUE(resize->isCheckable());
    EXPECT_FALSE(resize->isChecked());
    for (const char* title : {"Smoothing filter", "Top-hat filter", "Isotropy filter"}) {
        QGroupBox* g = byText<QGroupBox>(dialog, QString::fromLatin1(title));
        EXPECT_TRUE(g->isVisible()) << title;
        EXPECT_TRUE(g->isCheckable()) << title;
        EXPECT_TRUE(g->isChecked()) << title;
    }
    EXPECT_FALSE(byText<QGroupBox>(dialog, QStringLiteral("Results"))->isCheckable());

    // Fresh settings: median of radius 1, spherical top-hat of 3, isotropy of 4.
    EXPECT_TRUE(byText<QRadioButton>(dialog, QStringLiteral("Median"))->isChecked());
    EXPECT_TRUE(byText<QRadioButton>(dialog, QStringLiteral("Spherical"))->isChecked());
    struct Radius {
        const char* name;
        int value, minimum, maximum;
    };
    // The limits matter as well as the values: a smoothing radius ends at 5, while the other two
    // go up to 15.
    for (const Radius& r : {Radius{"smoothingRadius", 1, 1, 5}, Radius{"tophatRadius", 3, 1, 15},
                            Radius{"isotropyRadius", 4, 1, 15}}) {
        QSpinBox* box = spin(dialog, r.name);
        ASSERT_NE(box, nullptr) << r.name;
        EXPECT_EQ(box->value(), r.value) << r.name;
        // The unit is part of the box's text but not of value(), so radius 1 reads "1 voxels".
        EXPECT_EQ(box->text(), QStringLiteral("%1 voxels").arg(r.value)) << r.name;
        EXPECT_EQ(box->minimum(), r.minimum) << r.name;
        EXPECT_EQ(box->maximum(), r.maximum) << r.name;
        EXPECT_TRUE(box->alignment() & Qt::AlignRight) << r.name;
    }
    EXPECT_TRUE(byText<QCheckBox>(dialog, QStringLiteral("Create one model per spot"))->isChecked());
    EXPECT_FALSE(byText<QCheckBox>(dialog, QStringLiteral("Represent spots using equivalent spheres"))->isChecked());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("basename"))->text(), QStringLiteral("spot"));
    // All labels with the given text are checked, as a text such as "Radius" may occur in more
    // than one group.
    for (const char* label : {"Radius", "Model(s) basename", "X"}) {
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == QString::fromLatin1(label)) {
                EXPECT_EQ(l->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed) << label;
            }
    }
    // The size boxes show the volume size.
    EXPECT_EQ(spin(dialog, "xSize")->value(), 48);
    EXPECT_EQ(spin(dialog, "ySize")->value(), 64);
    EXPECT_EQ(spin(dialog, "zSize")->value(), 3);

    QPushButton* run = byText<QPushButton>(dialog, QStringLiteral("&Run"));
    QPushButton* cancel = byText<QPushButton>(dialog, QStringLiteral("&Cancel"));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(cancel, nullptr);
    windowtest::screenshot(dialog, QStringLiteral("spotextraction-settings"));
    run->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting hid the dialog, so it is shown again before the second button is tried.
    dialog.show();
    cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Pictures of a single colour fix the channel (grey 0, red 1, green 2, blue 3) and close the
// selector. Colour pictures open it, starting at 0.
TEST(SpotExtractionConfigDialog, ChannelSelectorFollowsTheImages)
{
    struct Case {
        ImageColorContent content;
        bool open;
        int channel;
    };
    for (const Case& c : {Case{COLOR_CONTENT_GRAY, false, 0}, Case{COLOR_CONTENT_RED, false, 1},
                          Case{COLOR_CONTENT_GREEN, false, 2}, Case{COLOR_CONTENT_BLUE, false, 3},
                          Case{COLOR_CONTENT_COLOR, true, 0}}) {
        // A new dialog per case, so that no choice is carried over from the case before.
        SVXSpotExtractionConfigDialog dialog;
        dialog.setChannel(c.content);
        EXPECT_EQ(byText<QGroupBox>(dialog, QStringLiteral("Channel selector "))->isEnabled(), c.open) << c.content;
        EXPECT_EQ(dialog.getChannel(), c.channel) << c.content;
        if (c.open) {
            // With the selector open, the radio button decides: picking blue gives the same 3 that
            // blue pictures give on their own.
            byText<QRadioButton>(dialog, QStringLiteral("Blue channel"))->setChecked(true);
            EXPECT_EQ(dialog.getChannel(), 3);
            dialog.enableChannelSelector(false);
            EXPECT_FALSE(byText<QGroupBox>(dialog, QStringLiteral("Channel selector "))->isEnabled());
        }
    }
}

// Size and resolution of an axis are linked so that their product, the extent, stays the same:
// changing one box recomputes the other, on that axis alone.
TEST(SpotExtractionConfigEditor, SizeAndResolutionKeepTheExtent)
{
    SVXSpotExtractionConfigEditor editor;
    editor.setConfig(shown(ints(512, 300, 300), reals(0.2, 0.5, 2.0)));
    QSpinBox* x = spin(editor, "xSize");
    QSpinBox* z = spin(editor, "zSize");
    QDoubleSpinBox* xr = realSpin(editor, "xResolution");
    QDoubleSpinBox* yr = realSpin(editor, "yResolution");
    // One fatal check for all four pointers, since each is dereferenced below.
    ASSERT_TRUE(x && z && xr && yr);
    // Limits: X 10 to 4096, Z 2 to 250; resolutions 0.01 to 50 by 0.01.
    EXPECT_EQ(x->minimum(), 10);
    EXPECT_EQ(x->maximum(), 4096);
    // 300 slices were asked for; the box cuts them to its maximum of 250.
    EXPECT_EQ(z->value(), 250);
    EXPECT_EQ(z->minimum(), 2);
    EXPECT_DOUBLE_EQ(xr->minimum(), 0.01);
    EXPECT_DOUBLE_EQ(xr->maximum(), 50.0);
    EXPECT_DOUBLE_EQ(xr->singleStep(), 0.01);
    EXPECT_DOUBLE_EQ(xr->value(), 0.2);

    // 512 voxels of 0.2: 256 voxels are 0.4 wide, and 0.2 gives 512 back.
    x->setValue(256);
    EXPECT_DOUBLE_EQ(xr->value(), 0.4);
    xr->setValue(0.2);
    EXPECT_EQ(x->value(), 512);
    // Half the resolution, twice the voxels; the other axes stay.
    xr->setValue(0.1);
    EXPECT_EQ(x->value(), 1024);
    EXPECT_DOUBLE_EQ(yr->value(), 0.5);
    // The Y extent is 300 x 0.5 = 150, so 150 voxels have a resolution of 1.0.
    spin(editor, "ySize")->setValue(150);
    EXPECT_DOUBLE_EQ(yr->value(), 1.0);

    // Read back as the new size and the resolution; the volume size stays empty.
    const SVXSpotExtractionConfig c = editor.getConfig();
    ASSERT_EQ(c.getNewSize().getSize(), 3);
    EXPECT_EQ(c.getNewSize()[0], 1024);
    EXPECT_EQ(c.getNewSize()[1], 150);
    // The depth comes back as cut by the box, not as the 300 that was put in.
    EXPECT_EQ(c.getNewSize()[2], 250);
    EXPECT_DOUBLE_EQ(c.getResolution()[0], 0.1);
    EXPECT_DOUBLE_EQ(c.getResolution()[1], 1.0);
    EXPECT_EQ(c.getVolumeSize().getSize(), 0);
}

// A round trip through the widgets. The switches, types and radii set here differ from the
// defaults, so a setting that was dropped on the way in or out would show up as its default.
TEST(SpotExtractionConfigEditor, ReadsBackWhatItShows)
{
    SVXSpotExtractionConfigEditor editor;
    SVXSpotExtractionConfig c = shown(ints(48, 64, 3), reals(1, 1, 1));
    // The three filters are left enabled here; switching them off is tested further down.
    c.setResizeState(true);
    c.setSmoothingFilterType(SpotGaussianSmoothing);
    c.setTophatFilterType(SpotFlatTopHat);
    c.setSmoothingFilterRadius(2);
    c.setTophatFilterRadius(7);
    c.setIsotropyFilterRadius(9);
    c.setSeparateModelsEnabled(false);
    c.setEquivalentSpheresEnabled(true);
    c.setBasename("cell");
    editor.setConfig(c);
    // The basename is never shown.
    EXPECT_EQ(editor.findChild<QLineEdit*>(QStringLiteral("basename"))->text(), QStringLiteral("spot"));
    // "cell" went in but "spot" comes back, because the basename is read from the line edit and
    // setConfig() does not fill it.
    SVXSpotExtractionConfig back = editor.getConfig();
    EXPECT_TRUE(back.getResizeState());
    EXPECT_EQ(back.getSmoothingFilterType(), SpotGaussianSmoothing);
    EXPECT_EQ(back.getTophatFilterType(), SpotFlatTopHat);
    EXPECT_EQ(back.getSmoothingFilterRadius(), 2);
    EXPECT_EQ(back.getTophatFilterRadius(), 7);
    EXPECT_EQ(back.getIsotropyFilterRadius(), 9);
    EXPECT_FALSE(back.isSeparateModelsEnabled());
    EXPECT_TRUE(back.isEquivalentSpheresEnabled());
    EXPECT_EQ(back.getBasename(), "spot");

    // Every group unticked: the steps are off, their types and radii kept; an
    // emptied basename is empty.
    for (QGroupBox* g : editor.findChildren<QGroupBox*>())
        if (g->isCheckable()) g->setChecked(false);
    // The choice is made while its group is unticked, and the type read back still follows it: the
    // tick governs whether the step runs, not what it is set to.
    byText<QRadioButton>(editor, QStringLiteral("Average"))->setChecked(true);
    editor.findChild<QLineEdit*>(QStringLiteral("basename"))->clear();
    back = editor.getConfig();
    EXPECT_FALSE(back.getResizeState());
    EXPECT_FALSE(back.isSmoothingFilterEnabled());
    EXPECT_FALSE(back.isTophatFilterEnabled());
    EXPECT_FALSE(back.isIsotropyFilterEnabled());
    EXPECT_EQ(back.getSmoothingFilterType(), SpotAverageSmoothing);
    EXPECT_EQ(back.getTophatFilterType(), SpotFlatTopHat);
    // 7 was set before the group was unticked, so ticking it again brings back the user's radius.
    EXPECT_EQ(back.getTophatFilterRadius(), 7);
    EXPECT_EQ(back.getBasename(), "");
}

}  // namespace spotextractionconfig_test
