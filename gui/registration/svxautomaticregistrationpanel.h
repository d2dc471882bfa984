/*
 * Declares the panel that offers the options of an automatic run and announces its start by a
 * signal holding a filled configuration.
 */
#ifndef GUI_REGISTRATION_SVXAUTOMATICREGISTRATIONPANEL_H
#define GUI_REGISTRATION_SVXAUTOMATICREGISTRATIONPANEL_H

#include <QtWidgets/QFrame>

#include "gui/registration/svxautomaticregistrationconfig.h"

class QCheckBox;
class QPushButton;

// "Automatic registration (beta)": whether to register every slice, and "Run".
class SVXAutomaticRegistrationPanel : public QFrame
{
    Q_OBJECT

public:
    explicit SVXAutomaticRegistrationPanel(QWidget* parent = nullptr);
    ~SVXAutomaticRegistrationPanel() override;

    // The three widgets are created in the constructor as descendants of the panel, so these
    // references last no longer than the panel does.
    QCheckBox& allSlicesBox() const { return *allSlices_; }
    QPushButton& runButton() const { return *run_; }
    QPushButton& cancelButton() const { return *cancel_; }

signals:
    void runClicked(const SVXAutomaticRegistrationConfig& config);

private slots:
    void runClicked();

private:
    QCheckBox* allSlices_;
    QPushButton* run_;
    QPushButton* cancel_;
};

#endif
