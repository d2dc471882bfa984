/*
 * Declares a dialog around the editor of one density map view: callers load a configuration and
 * the map's range, run it, and read the configuration back if it was accepted.
 */
#ifndef GUI_NORMALISATION_SVXDENSITYMAPVIEWDIALOG_H
#define GUI_NORMALISATION_SVXDENSITYMAPVIEWDIALOG_H

#include <QtWidgets/QDialog>

#include "gui/normalisation/svxdensitymapviewconfig.h"

template <class T>
class Vector;
class QPushButton;
class SVXDensityMapViewConfigEditor;

// "Creating density map view": the view editor with "Ok" and "Cancel".
class SVXDensityMapViewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXDensityMapViewDialog(QWidget* parent = nullptr);
    ~SVXDensityMapViewDialog() override;

    void setConfig(const SVXDensityMapViewConfig& config);
    SVXDensityMapViewConfig getConfig() const;
    void setDensityRange(const Vector<float>& range);

    SVXDensityMapViewConfigEditor& editor() const { return *editor_; }
    QPushButton& okButton() const { return *ok_; }
    QPushButton& cancelButton() const { return *cancel_; }

private:
    // Children of the dialog and deleted with it, so references from the accessors must not
    // outlive it.
    SVXDensityMapViewConfigEditor* editor_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

#endif
