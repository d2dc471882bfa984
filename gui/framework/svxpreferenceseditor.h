#ifndef GUI_FRAMEWORK_SVXPREFERENCESEDITOR_H
#define GUI_FRAMEWORK_SVXPREFERENCESEDITOR_H

#include <QtWidgets/QFrame>

#include "gui/framework/svxpreferences.h"

class ColorSelector;
class QCheckBox;
class QSpinBox;

// The controls of the user preferences. Any change of a control emits
// preferencesChanged().
class SVXPreferencesEditor : public QFrame
{
    Q_OBJECT

public:
    explicit SVXPreferencesEditor(QWidget* parent);

    // Shows the process-wide preferences; the argument only selects the operation.
    void setPreferences(const SVXPreferences& preferences);
    // Makes the shown values the process-wide preferences.
    SVXPreferences getPreferences() const;

    QSpinBox& backups() const { return *backups_; }
    QCheckBox& autoDecimation() const { return *autoDecimation_; }
    QCheckBox& panoramaLabels() const { return *panoramaLabels_; }
    QSpinBox& clickTolerance() const { return *clickTolerance_; }
    ColorSelector& backgroundColor() const { return *backgroundColor_; }
    ColorSelector& selectionColor() const { return *selectionColor_; }
    QCheckBox& highlight() const { return *highlight_; }

signals:
    void preferencesChanged();

private:
    QSpinBox* backups_;
    QCheckBox* autoDecimation_;
    QCheckBox* panoramaLabels_;
    QSpinBox* clickTolerance_;
    ColorSelector* backgroundColor_;
    ColorSelector* selectionColor_;
    QCheckBox* highlight_;
};

#endif
