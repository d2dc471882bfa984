#ifndef GUI_SHELL_SVXSTACKPROPERTIESDIALOG_H
#define GUI_SHELL_SVXSTACKPROPERTIESDIALOG_H

#include <QtWidgets/QDialog>

#include "gui/framework/svxeventclient.h"

class QPushButton;
class SVXStack;
class SVXStackPropertiesEditor;

// Edits a stack's name, length unit, default spacing and calibration, Z-axis
// inversion and image path policy, applied in one event batch without undo; slices
// that differ from the old defaults are asked about one by one.
class SVXStackPropertiesDialog : public QDialog, public SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXStackPropertiesDialog(QWidget* parent = nullptr);

    void setStack(SVXStack& stack);

    SVXStackPropertiesEditor& editor() const { return *editor_; }
    QPushButton& applyButton() const { return *apply_; }
    QPushButton& resetButton() const { return *reset_; }
    QPushButton& closeButton() const { return *close_; }

private slots:
    void propertiesChange();
    void apply();
    void reset();

private:
    void fill();
    void changeSpacing(float spacing);
    void changeCalibration(const class PixelCalibration& calibration);

    SVXStack* stack_;
    SVXStackPropertiesEditor* editor_;
    QPushButton* apply_;
    QPushButton* reset_;
    QPushButton* close_;
};

#endif
