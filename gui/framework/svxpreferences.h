#ifndef GUI_FRAMEWORK_SVXPREFERENCES_H
#define GUI_FRAMEWORK_SVXPREFERENCES_H

#include <QtGui/QColor>

// The user's preferences, all class-wide, stored under "preferences/" in the
// application's default settings store; the selection colour is never stored.
class SVXPreferences
{
public:
    static SVXPreferences __preferences;

    // Sets the numbers and flags back to their defaults; leaves the colours.
    SVXPreferences();

    static void setMaxNumBackups(int n) { __maxNumBackups = n; }
    static int getMaxNumBackups() { return __maxNumBackups; }
    static void enableAutoDecimation(bool on) { __autoDecimation = on; }
    static bool autoDecimationEnabled() { return __autoDecimation; }
    static void setHighlightSelectedItems(bool on) { __highlightSelectedItems = on; }
    static bool getHighlightSelectedItems() { return __highlightSelectedItems; }
    static void setPanoramaLabelEnabled(bool on) { __panoramaLabelEnabled = on; }
    static bool isPanoramaLabelEnabled() { return __panoramaLabelEnabled; }
    static void setClickTolerance(int pixels) { __clickTolerance = pixels; }
    static int getClickTolerance() { return __clickTolerance; }
    static void setImageCanvasBackgroundColor(const QColor& color) { __imageCanvasBackgroundColor = color; }
    static const QColor& getImageCanvasBackgroundColor() { return __imageCanvasBackgroundColor; }
    static void setSelectionColor(const QColor& color) { __selectionColor = color; }
    static const QColor& getSelectionColor() { return __selectionColor; }

    // Each stored key read with the value held as its default.
    static void load();
    static void save();

private:
    static int __maxNumBackups;
    static bool __autoDecimation;
    static bool __highlightSelectedItems;
    static bool __panoramaLabelEnabled;
    static int __clickTolerance;
    static QColor __imageCanvasBackgroundColor;
    static QColor __selectionColor;
};

#endif
