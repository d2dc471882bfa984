#ifndef GUI_FRAMEWORK_SVXFOURIERDIALOG_H
#define GUI_FRAMEWORK_SVXFOURIERDIALOG_H

#include <QtWidgets/QDialog>

class QCheckBox;
class QInputBox;

// The "Contour smoothing" dialog: fidelity in percent and the number of
// descriptors, each re-emitted when the user changes it; the setters emit nothing.
class SVXFourierDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXFourierDialog(QWidget* parent);

    void setFidelity(int value);
    int getFidelity() const;
    // The maximum first, then the value.
    void setNumDescriptors(int value, int maximum);
    bool applyToAll() const;

    QInputBox& fidelityBox() const { return *fidelity_; }
    QInputBox& descriptorsBox() const { return *descriptors_; }
    QCheckBox& applyToAllBox() const { return *applyToAll_; }

    // The check box "Apply to all items of this model in this stack", unchecked, and
    // the row of "Cancel" and "OK" (rejecting and accepting), each button centred,
    // appended to the dialog's layout.
    static QCheckBox* addApplyToAllAndButtons(QDialog& dialog);

signals:
    void fidelityChanged(int value);
    void numDescriptorsChanged(int value);

private:
    QInputBox* fidelity_;
    QInputBox* descriptors_;
    QCheckBox* applyToAll_;
};

#endif
