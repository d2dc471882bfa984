/*
 * Drives the density map view dialog through its widgets, as a user would, and reads back either
 * widget states or the config the dialog returns. Values go in through setConfig, setDensityRange,
 * typing or a choice in the display box, and come out through getConfig or the editor's fields.
 * The chosen view type decides which level row is enabled: threshold for Isosurfaces, percentile
 * for Percentile, neither for Counts.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "gui/normalisation/svxdensitymapviewconfig.h"
#include "gui/normalisation/svxdensitymapviewconfigeditor.h"
#include "gui/normalisation/svxdensitymapviewdialog.h"
#include "linalg/vorlavector.h"
#include "tests/gui/normalisation/densityfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxdensitymapviewdialog_test {

using densityfixture::choose;
using densityfixture::typeInto;

namespace {

// Low comes first and high second, the order in which the range label prints them.
Vector<float> range(float low, float high)
{
    Vector<float> r(2);
    r[0] = low;
    r[1] = high;
    return r;
}

struct RowStates {
    bool threshold;
    bool percentile;
};

// Takes each row's state from its label and expects the row's other widgets to agree, so a row
// enabled in part fails here while the label's state is still returned. The range label counts as
// part of the threshold row.
RowStates states(const SVXDensityMapViewConfigEditor& editor)
{
    const bool threshold = editor.thresholdLabel().isEnabled();
    EXPECT_EQ(editor.thresholdBox().isEnabled(), threshold);
    EXPECT_EQ(editor.rangeLabel().isEnabled(), threshold);
    const bool percentile = editor.percentileLabel().isEnabled();
    EXPECT_EQ(editor.percentileBox().isEnabled(), percentile);
    return {threshold, percentile};
}

} // namespace

TEST(SVXDensityMapViewConfig, DefaultsAndViewTypes)
{
    const SVXDensityMapViewConfig config;
    EXPECT_EQ(config.getName(), "Density map view");
    EXPECT_EQ(config.getViewType(), "Counts");
    EXPECT_EQ(config.getThreshold(), 0.0f);
    EXPECT_EQ(config.getPercentile(), 50.0f);
    EXPECT_EQ(SVXDensityMapViewConfig::viewTypes,
              (QStringList{"Counts", "Isosurfaces", "Percentile"}));
    EXPECT_EQ(SVXDensityMapViewConfig::viewTypeCounts, "Counts");
    EXPECT_EQ(SVXDensityMapViewConfig::viewTypeIsosurface, "Isosurfaces");
    EXPECT_EQ(SVXDensityMapViewConfig::viewTypePercentile, "Percentile");
}

TEST(SVXDensityMapViewDialog, OpensOnTheDefaultsWithTheLevelRowsDisabled)
{
    SVXDensityMapViewDialog dialog;
    dialog.setConfig(SVXDensityMapViewConfig());
    dialog.setDensityRange(range(0.0f, 4.0f));
    SVXDensityMapViewConfigEditor& editor = dialog.editor();
    EXPECT_EQ(dialog.windowTitle(), "Creating density map view");
    EXPECT_EQ(dialog.okButton().text(), "Ok");
    EXPECT_EQ(dialog.cancelButton().text(), "Cancel");
    EXPECT_EQ(editor.nameField().text(), "Density map view");
    EXPECT_EQ(editor.displayBox().currentText(), "Counts");
    ASSERT_EQ(editor.displayBox().count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(editor.displayBox().itemText(i), SVXDensityMapViewConfig::viewTypes[i]);
    EXPECT_EQ(editor.thresholdBox().value(), 0.0);
    EXPECT_EQ(editor.percentileBox().value(), 50.0);
    EXPECT_EQ(editor.percentileBox().text(), "50.0");
    EXPECT_FALSE(states(editor).threshold);
    EXPECT_FALSE(states(editor).percentile);

    // The fields' ranges, steps and decimals.
    EXPECT_EQ(editor.thresholdBox().decimals(), 15);
    EXPECT_EQ(editor.thresholdBox().minimum(), 0.0);
    EXPECT_EQ(editor.thresholdBox().maximum(), 99.99);
    EXPECT_EQ(editor.thresholdBox().singleStep(), 1.0);
    EXPECT_EQ(editor.percentileBox().decimals(), 1);
    EXPECT_EQ(editor.percentileBox().minimum(), 0.0);
    EXPECT_EQ(editor.percentileBox().maximum(), 100.0);
    EXPECT_EQ(editor.percentileBox().singleStep(), 1.0);
    windowtest::screenshot(dialog, "density-map-view-dialog");
}

TEST(SVXDensityMapViewDialog, EnablesTheLevelRowOfTheChosenType)
{
    struct Case {
        int entry;
        RowStates expected;
    };
    // Percentile comes twice, once after Isosurfaces and once after Counts, so its row must come
    // on from either state; entry 0 between them shows that both rows go off again.
    const Case cases[] = {{1, {true, false}}, {2, {false, true}}, {0, {false, false}}, {2, {false, true}}};
    SVXDensityMapViewDialog dialog;
    dialog.show();
    for (const Case& c : cases) {
        choose(dialog.editor().displayBox(), c.entry);
        const RowStates got = states(dialog.editor());
        EXPECT_EQ(got.threshold, c.expected.threshold) << c.entry;
        EXPECT_EQ(got.percentile, c.expected.percentile) << c.entry;
    }
}

TEST(SVXDensityMapViewDialog, ReturnsWhatWasTypedAndShowsAPresetConfig)
{
    SVXDensityMapViewDialog dialog;
    dialog.show();
    SVXDensityMapViewConfigEditor& editor = dialog.editor();
    typeInto(editor.nameField(), "core");
    choose(editor.displayBox(), 1);
    typeInto(editor.thresholdBox(), "3.5");
    const SVXDensityMapViewConfig typed = dialog.getConfig();
    EXPECT_EQ(typed.getName(), "core");
    EXPECT_EQ(typed.getViewType(), "Isosurfaces");
    EXPECT_EQ(typed.getThreshold(), 3.5f);
    // The percentile was not touched and its row is disabled under Isosurfaces, yet the config
    // still carries its default.
    EXPECT_EQ(typed.getPercentile(), 50.0f);

    // A threshold above the field's range is cut to it.
    typeInto(editor.thresholdBox(), "150");
    // Just the upper limit is checked, so the exact value left in the field is not laid down.
    EXPECT_LE(dialog.getConfig().getThreshold(), 99.99f);

    SVXDensityMapViewConfig preset;
    preset.setName("rim");
    preset.setViewType("Percentile");
    preset.setPercentile(12.5f);
    // The threshold is set although the view type is Percentile: the dialog must show it in the
    // disabled row and not drop it. 12.5 and 2.0 are exact in float, so the comparisons below need
    // no tolerance.
    preset.setThreshold(2.0f);
    SVXDensityMapViewDialog second;
    second.setConfig(preset);
    EXPECT_EQ(second.editor().nameField().text(), "rim");
    EXPECT_EQ(second.editor().displayBox().currentText(), "Percentile");
    EXPECT_EQ(second.editor().percentileBox().text(), "12.5");
    EXPECT_EQ(second.editor().thresholdBox().value(), 2.0);
    EXPECT_TRUE(states(second.editor()).percentile);
    EXPECT_FALSE(states(second.editor()).threshold);
}

TEST(SVXDensityMapViewDialog, ShowsTheDensityRangeWithThreeSignificantDigits)
{
    struct Case {
        float low, high;
        const char* text;
    };
    // With three significant digits, 1234.5 has as many powers of ten as digits and turns to
    // exponent form, 1.23e+03, while 0.0001234 is just large enough to stay in plain form as
    // 0.000123. Trailing zeros are dropped, so 4.0 reads 4.
    const Case cases[] = {{0.0f, 4.0f, "(Density range: 0-4)"},
                          {0.125f, 1234.5f, "(Density range: 0.125-1.23e+03)"},
                          {0.0001234f, 0.5f, "(Density range: 0.000123-0.5)"},
                          {2.0f / 3.0f, 10.0f, "(Density range: 0.667-10)"}};
    // One dialog serves all cases, so each new range must replace the text of the one before.
    SVXDensityMapViewDialog dialog;
    for (const Case& c : cases) {
        dialog.setDensityRange(range(c.low, c.high));
        EXPECT_EQ(dialog.editor().rangeLabel().text(), c.text);
    }
}

}  // namespace svxdensitymapviewdialog_test
