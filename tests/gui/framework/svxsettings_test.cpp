/*
 * Tests how application settings and preferences are held, saved and loaded back through
 * QSettings. The directories belong to a settings object, while the recent files, the dialog size
 * and the preferences are static and shared by all cases, so the fixture has to reset them. The
 * round trips follow one pattern: set, save, look at the store directly, overwrite the held
 * values, load and compare. Without the overwriting, a load that did nothing would pass.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtGui/QColor>

#include "gui/framework/svxconfiguration.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxsettings.h"
#include "tests/gui/qtprinters.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsettings_test {

namespace {

// Every case starts from an empty store and no recent files, and leaves the
// preferences at their defaults.
class SettingsTest : public testing::Test
{
protected:
    // Two stores are cleared: the one opened by explicit names, which takes the directories,
    // recent files and dialog size, and the default one, which takes the preferences.
    void SetUp() override
    {
        QSettings(QStringLiteral("KOLM"), QStringLiteral("Serivo")).clear();
        QSettings().clear();
        SVXSettings::getRecentFilesList().clear();
    }
    void TearDown() override
    {
        // Constructing an object resets the static numbers and flags but not the two colours,
        // which are put back by hand.
        SVXPreferences reset;
        SVXPreferences::setImageCanvasBackgroundColor(QColor(128, 128, 128));
        SVXPreferences::setSelectionColor(QColor(85, 170, 255));
        SVXSettings::getRecentFilesList().clear();
        QSettings().clear();
    }
};

// Counts down, in the newest-first order of the recent files: names(3, 1) gives stack3, stack2,
// stack1. A first below last gives an empty list.
QStringList names(int first, int last)
{
    QStringList list;
    for (int i = first; i >= last; --i) list << QStringLiteral("/data/stack%1.sdf").arg(i);
    return list;
}

} // namespace

TEST_F(SettingsTest, NewSettingsStartOnTheCurrentDirectory)
{
    // No load() here: the directories are those of a default QDir, and the home directory comes in
    // only with load(), as the next case shows.
    SVXSettings settings;
    EXPECT_EQ(settings.getInputDirectory(), QDir());
    EXPECT_EQ(settings.getOutputDirectory(), QDir());
    EXPECT_EQ(settings.getInputDirectory().path(), ".");
}

TEST_F(SettingsTest, EmptyStoreGivesHomeNoRecentFilesAndTheDialogSize)
{
    // Shows that load() replaces the static list even when the store has none.
    SVXSettings::getRecentFilesList() << QStringLiteral("left over");
    SVXSettings settings;
    settings.load();
    EXPECT_EQ(settings.getInputDirectory().absolutePath(), QDir::home().absolutePath());
    EXPECT_EQ(settings.getOutputDirectory().absolutePath(), QDir::home().absolutePath());
    EXPECT_TRUE(SVXSettings::getRecentFilesList().isEmpty());
    EXPECT_EQ(SVXSettings::getOpenStackDialogSize(), QSize(400, 300));
}

TEST_F(SettingsTest, SavedSettingsLoadBack)
{
    SVXSettings settings;
    settings.setInputDirectory(QDir(QStringLiteral("/data/in")));
    settings.setOutputDirectory(QDir(QStringLiteral("/data/out")));
    SVXSettings::addRecentFile(QStringLiteral("/data/a.sdf"));
    SVXSettings::addRecentFile(QStringLiteral("/data/b.sdf"));
    SVXSettings::setOpenStackDialogSize(QSize(640, 480));
    settings.save();

    // Read directly, which pins the key names and the stored form: under a renamed key, settings
    // already saved would no longer be found.
    QSettings store(QStringLiteral("KOLM"), QStringLiteral("Serivo"));
    EXPECT_EQ(store.value(QStringLiteral("inputDirectory")).toString(), "/data/in");
    EXPECT_EQ(store.value(QStringLiteral("outputDirectory")).toString(), "/data/out");
    EXPECT_EQ(store.value(QStringLiteral("recentFiles")).toStringList(),
              (QStringList{QStringLiteral("/data/b.sdf"), QStringLiteral("/data/a.sdf")}));
    EXPECT_EQ(store.value(QStringLiteral("openStackDialogSize")).toSize(), QSize(640, 480));

    // The list and the dialog size would still hold what was saved; emptied, they can get it back
    // only from the store.
    SVXSettings::getRecentFilesList().clear();
    SVXSettings::setOpenStackDialogSize(QSize());
    SVXSettings loaded;
    loaded.load();
    EXPECT_EQ(loaded.getInputDirectory().absolutePath(), "/data/in");
    EXPECT_EQ(loaded.getOutputDirectory().absolutePath(), "/data/out");
    EXPECT_EQ(SVXSettings::getRecentFilesList(),
              (QStringList{QStringLiteral("/data/b.sdf"), QStringLiteral("/data/a.sdf")}));
    EXPECT_EQ(SVXSettings::getOpenStackDialogSize(), QSize(640, 480));
}

TEST_F(SettingsTest, RecentFilesKeepTheTenNewestFirst)
{
    // Eleven names for ten places: stack1, the oldest, drops out and stack11 leads.
    for (int i = 1; i <= 11; ++i) SVXSettings::addRecentFile(QStringLiteral("/data/stack%1.sdf").arg(i));
    EXPECT_EQ(SVXSettings::getRecentFilesList(), names(11, 2));
}

TEST_F(SettingsTest, ListedRecentFileKeepsItsPlace)
{
    for (int i = 1; i <= 3; ++i) SVXSettings::addRecentFile(QStringLiteral("/data/stack%1.sdf").arg(i));
    // stack1 is the last of three; adding it again neither moves it to the front nor lists it
    // twice.
    SVXSettings::addRecentFile(QStringLiteral("/data/stack1.sdf"));
    EXPECT_EQ(SVXSettings::getRecentFilesList(), names(3, 1));
    // Letter case makes another name.
    SVXSettings::addRecentFile(QStringLiteral("/data/STACK1.sdf"));
    EXPECT_EQ(SVXSettings::getRecentFilesList().size(), 4);
    EXPECT_EQ(SVXSettings::getRecentFilesList().front(), "/data/STACK1.sdf");
}

TEST_F(SettingsTest, PreferenceDefaults)
{
    // The store is empty, so load() leaves the preferences as they are, at their defaults.
    SVXPreferences::load();
    EXPECT_EQ(SVXPreferences::getMaxNumBackups(), 5);
    EXPECT_FALSE(SVXPreferences::autoDecimationEnabled());
    EXPECT_TRUE(SVXPreferences::getHighlightSelectedItems());
    EXPECT_TRUE(SVXPreferences::isPanoramaLabelEnabled());
    EXPECT_EQ(SVXPreferences::getClickTolerance(), 10);
    EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(Qt::darkGray));
    EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(128, 128, 128));
    EXPECT_EQ(SVXPreferences::getSelectionColor(), QColor(85, 170, 255, 255));
}

TEST_F(SettingsTest, ConstructorResetsNumbersAndFlagsOnly)
{
    // Each value set here differs from its default, so that a reset, or its absence, shows.
    SVXPreferences::setMaxNumBackups(2);
    SVXPreferences::enableAutoDecimation(true);
    SVXPreferences::setHighlightSelectedItems(false);
    SVXPreferences::setPanoramaLabelEnabled(false);
    SVXPreferences::setClickTolerance(1);
    SVXPreferences::setImageCanvasBackgroundColor(Qt::black);
    SVXPreferences::setSelectionColor(Qt::red);
    SVXPreferences reset;
    EXPECT_EQ(SVXPreferences::getMaxNumBackups(), 5);
    EXPECT_FALSE(SVXPreferences::autoDecimationEnabled());
    EXPECT_TRUE(SVXPreferences::getHighlightSelectedItems());
    EXPECT_TRUE(SVXPreferences::isPanoramaLabelEnabled());
    EXPECT_EQ(SVXPreferences::getClickTolerance(), 10);
    EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(Qt::black));
    EXPECT_EQ(SVXPreferences::getSelectionColor(), QColor(Qt::red));
}

TEST_F(SettingsTest, PreferencesRoundTripWithoutTheSelectionColour)
{
    SVXPreferences::setMaxNumBackups(9);
    SVXPreferences::enableAutoDecimation(true);
    SVXPreferences::setHighlightSelectedItems(false);
    SVXPreferences::setPanoramaLabelEnabled(false);
    SVXPreferences::setClickTolerance(4);
    SVXPreferences::setImageCanvasBackgroundColor(QColor(1, 2, 3));
    SVXPreferences::setSelectionColor(QColor(9, 9, 9));
    SVXPreferences::save();

    QSettings store;
    QStringList keys = store.allKeys();
    keys.sort();
    // The full list of keys, sorted because allKeys() promises no order. A preference newly added
    // to save() has to be added here too.
    EXPECT_EQ(keys, (QStringList{"preferences/autoDecimation", "preferences/clickTolerance",
                                 "preferences/enablePanoramaLabels", "preferences/highlightSelectedItems",
                                 "preferences/imageCanvasBackgroundColor", "preferences/maxNumBackups"}));
    EXPECT_EQ(store.value(QStringLiteral("preferences/maxNumBackups")).toInt(), 9);

    // Puts the held values back to the defaults, so that the 9, the 4 and the rest below can come
    // only from the store.
    SVXPreferences reset;
    SVXPreferences::setImageCanvasBackgroundColor(QColor(128, 128, 128));
    SVXPreferences::setSelectionColor(QColor(85, 170, 255));
    SVXPreferences::load();
    EXPECT_EQ(SVXPreferences::getMaxNumBackups(), 9);
    EXPECT_TRUE(SVXPreferences::autoDecimationEnabled());
    EXPECT_FALSE(SVXPreferences::getHighlightSelectedItems());
    EXPECT_FALSE(SVXPreferences::isPanoramaLabelEnabled());
    EXPECT_EQ(SVXPreferences::getClickTolerance(), 4);
    EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(1, 2, 3));
    // Never read back: every run starts with the built-in selection colour.
    EXPECT_EQ(SVXPreferences::getSelectionColor(), QColor(85, 170, 255));
}

TEST_F(SettingsTest, MissingPreferenceKeepsTheValueHeld)
{
    SVXPreferences::setClickTolerance(3);
    SVXPreferences::setImageCanvasBackgroundColor(QColor(7, 7, 7));
    // The only key in the store. load() takes the 2 from it and leaves the rest as held: the
    // tolerance stays 3 and does not fall back to the default 10.
    QSettings().setValue(QStringLiteral("preferences/maxNumBackups"), 2);
    SVXPreferences::load();
    EXPECT_EQ(SVXPreferences::getClickTolerance(), 3);
    EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(7, 7, 7));
    EXPECT_EQ(SVXPreferences::getMaxNumBackups(), 2);
}

TEST_F(SettingsTest, StoredBackgroundThatIsNoColourGivesAnInvalidColour)
{
    for (const QVariant& stored : {QVariant(QStringLiteral("not a colour")), QVariant(42)}) {
        QSettings().setValue(QStringLiteral("preferences/imageCanvasBackgroundColor"), stored);
        // A valid colour is held before each load, so the invalid one comes from the stored value.
        // An unreadable value thus differs from a missing one, which keeps the held colour.
        SVXPreferences::setImageCanvasBackgroundColor(QColor(128, 128, 128));
        SVXPreferences::load();
        EXPECT_FALSE(SVXPreferences::getImageCanvasBackgroundColor().isValid()) << stored.toString().toStdString();
    }
}

// The texts are compared in full, so a change of version has to be entered here as well.
TEST(SVXConfiguration, VersionTextsAndIconSize)
{
    EXPECT_EQ(SVXConfiguration::appVersionNumber, "1.12");
    EXPECT_EQ(SVXConfiguration::appVersionDate, "2016.03.18");
    EXPECT_EQ(SVXConfiguration::toolBarIconSize, QSize(24, 24));
}

}  // namespace svxsettings_test
