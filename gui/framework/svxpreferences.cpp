/*
 * Keeps one process-wide set of preferences in static members and copies it to and from QSettings.
 * load() and save() use the same keys, so a new stored preference needs a line in both. Because
 * the members are shared, constructing an SVXPreferences anywhere resets the numbers and flags for
 * everyone.
 */
#include "gui/framework/svxpreferences.h"

#include <QtCore/QSettings>

int SVXPreferences::__maxNumBackups = 5;
bool SVXPreferences::__autoDecimation = false;
bool SVXPreferences::__highlightSelectedItems = true;
bool SVXPreferences::__panoramaLabelEnabled = true;
int SVXPreferences::__clickTolerance = 10;
QColor SVXPreferences::__imageCanvasBackgroundColor = QColor(128, 128, 128);
QColor SVXPreferences::__selectionColor = QColor(85, 170, 255);

SVXPreferences SVXPreferences::__preferences;

SVXPreferences::SVXPreferences()
{
    __maxNumBackups = 5;
    __autoDecimation = false;
    __highlightSelectedItems = true;
    __panoramaLabelEnabled = true;
    __clickTolerance = 10;
}

namespace {

// The keys are built during static initialization, so load() and save() must not be called from
// another static object's constructor.
const QString maxNumBackupsKey = QStringLiteral("preferences/maxNumBackups");
const QString autoDecimationKey = QStringLiteral("preferences/autoDecimation");
const QString highlightKey = QStringLiteral("preferences/highlightSelectedItems");
const QString panoramaLabelsKey = QStringLiteral("preferences/enablePanoramaLabels");
const QString clickToleranceKey = QStringLiteral("preferences/clickTolerance");
const QString backgroundColorKey = QStringLiteral("preferences/imageCanvasBackgroundColor");

} // namespace

void SVXPreferences::load()
{
    // The default store is found through the organization and application names, which must be set
    // on QCoreApplication beforehand.
    QSettings store;
    // A missing key keeps the current value, but a stored text that is no number becomes 0.
    __maxNumBackups = store.value(maxNumBackupsKey, __maxNumBackups).toInt();
    __autoDecimation = store.value(autoDecimationKey, __autoDecimation).toBool();
    __highlightSelectedItems = store.value(highlightKey, __highlightSelectedItems).toBool();
    __panoramaLabelEnabled = store.value(panoramaLabelsKey, __panoramaLabelEnabled).toBool();
    __clickTolerance = store.value(clickToleranceKey, __clickTolerance).toInt();
    // A stored value that is no colour gives an invalid colour.
    __imageCanvasBackgroundColor = store.value(backgroundColorKey, __imageCanvasBackgroundColor).value<QColor>();
}

void SVXPreferences::save()
{
    QSettings store;
    store.setValue(maxNumBackupsKey, __maxNumBackups);
    store.setValue(autoDecimationKey, __autoDecimation);
    store.setValue(highlightKey, __highlightSelectedItems);
    store.setValue(panoramaLabelsKey, __panoramaLabelEnabled);
    store.setValue(clickToleranceKey, __clickTolerance);
    store.setValue(backgroundColorKey, __imageCanvasBackgroundColor);
}
