/*
 * Declares the panel beside the canvas, which shows the state of the current slice and reports
 * what the user asks for. Data comes in through setStack, setSlice and setRegistration, in that
 * order for a new stack; requests go out as signals, so the panel needs no knowledge of the
 * mediator. The accessors return references to child widgets, valid as long as the panel lives.
 */
#ifndef GUI_REGISTRATION_SVXREGISTRATIONPANEL_H
#define GUI_REGISTRATION_SVXREGISTRATIONPANEL_H

#include <QtWidgets/QFrame>

#include "gui/framework/imagetransparencymode.h"
#include "gui/registration/svxautomaticregistrationconfig.h"

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class StackSlice;
class SVXImageTransparencyModeComboBox;
class SVXSliceListWidget;
class SVXStack;

// The slice list, navigation, display options, the registration of the current
// slice and Reset, Restore, Cancel, Apply.
class SVXRegistrationPanel : public QFrame
{
    Q_OBJECT

public:
    explicit SVXRegistrationPanel(QWidget* parent = nullptr);
    ~SVXRegistrationPanel() override;

    // Lists every slice but the first.
    void setStack(SVXStack& stack);
    // No stack: no rows, no slice and no names shown (for a stack that is closed).
    void clearStack();
    // Needs a slice that has one before it, thus not the first of the stack.
    void setSlice(StackSlice& slice);
    // Shows the registration without emitting; enables Restore.
    void setRegistration(const Registration& registration);
    // Call it after setRegistration, which turns the button on again.
    void setRestoreEnabled(bool on);

    SVXSliceListWidget& sliceList() const { return *sliceList_; }
    QLineEdit& stackField() const { return *stackName_; }
    QLineEdit& backgroundField() const { return *background_; }
    QLineEdit& foregroundField() const { return *foreground_; }
    QLineEdit& horShiftField() const { return *horShift_; }
    QLineEdit& verShiftField() const { return *verShift_; }
    QDoubleSpinBox& angleField() const { return *angle_; }
    // Finds a button by its displayed text; falls back to Restore when none matches.
    QPushButton& button(const QString& text) const;
    SVXImageTransparencyModeComboBox& transparencyBox() const { return *transparency_; }
    QCheckBox& framesBox() const { return *frames_; }

signals:
    void sliceClicked(StackSlice& slice);
    void lastClicked();
    void nextClicked();
    void previousClicked();
    void firstClicked();
    // Carries the complete registration, shifts included, though only the angle is edited here.
    void registrationChanged(const Registration& registration);
    void resetClicked();
    void restoreClicked();
    void cancelClicked();
    void applyClicked();
    void biggerClicked();
    void smallerClicked();
    void transparencyModeChanged(ImageTransparencyMode mode);
    void framesEnabled(bool on);

private slots:
    void sliceSelectionChange();
    void registrationChange();

private:
    SVXStack* stack_;
    StackSlice* slice_;
    SVXSliceListWidget* sliceList_;
    QLineEdit* stackName_;
    QLineEdit* background_;
    QLineEdit* foreground_;
    // Read-only, yet also the place from which registrationChange takes the shifts.
    QLineEdit* horShift_;
    QLineEdit* verShift_;
    QDoubleSpinBox* angle_;
    // Kept as a member, unlike the other buttons, because its enabled state changes later.
    QPushButton* restore_;
    SVXImageTransparencyModeComboBox* transparency_;
    QCheckBox* frames_;
};

#endif
