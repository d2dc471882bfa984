#ifndef GUI_SHELL_SVXSLICEPROPERTIESDIALOG_H
#define GUI_SHELL_SVXSLICEPROPERTIESDIALOG_H

#include <string>

#include <QtWidgets/QDialog>

#include "gui/framework/svxeventclient.h"

class QPushButton;
class StackSlice;
class SVXStackPropertiesEditor;

// Edits a slice's name, spacing and calibration, applied in one event batch without
// undo; the stack's own values are shown only.
class SVXSlicePropertiesDialog : public QDialog, public SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXSlicePropertiesDialog(QWidget* parent = nullptr);

    void setSlice(StackSlice& slice);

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
    // False, after a warning, when another slice of the stack has the name.
    bool checkSliceName(const std::string& name);

    StackSlice* slice_;
    SVXStackPropertiesEditor* editor_;
    QPushButton* apply_;
    QPushButton* reset_;
    QPushButton* close_;
};

#endif
