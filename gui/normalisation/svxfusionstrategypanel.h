#ifndef GUI_NORMALISATION_SVXFUSIONSTRATEGYPANEL_H
#define GUI_NORMALISATION_SVXFUSIONSTRATEGYPANEL_H

#include <vector>

#include <QtCore/QString>
#include <QtWidgets/QGroupBox>

#include "gui/normalisation/svxfusionstrategy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class SVXStack;

extern const QString alignmentCheckBoxToolTip;
extern const QString globalRegistrationRadioButtonToolTip;
extern const QString pairwiseRegistrationRadioButtonToolTip;

// "Algorithm": the optional steps of a normalisation run as three checkable groups,
// "Initialization" (alignment), "Registration" (global, or pairwise onto a template
// stack) and "Warping" (polynomials of a degree, or thin-plate splines), read and
// written as a strategy.
class SVXFusionStrategyPanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit SVXFusionStrategyPanel(QWidget* parent);

    // The template stacks to choose from: the chosen one stays chosen while listed,
    // else the first is.
    void setStacks(const std::vector<SVXStack*>& stacks);
    void setFusionStrategy(const SVXFusionStrategy& strategy);
    // Whatever the panel's enabled state.
    SVXFusionStrategy getFusionStrategy() const;

    QGroupBox& initializationGroup() const { return *initialization_; }
    QCheckBox& alignmentCheckBox() const { return *alignment_; }
    QGroupBox& registrationGroup() const { return *registration_; }
    QRadioButton& globalRadioButton() const { return *global_; }
    QRadioButton& pairwiseRadioButton() const { return *pairwise_; }
    QLabel& templateLabel() const { return *templateLabel_; }
    QComboBox& templateComboBox() const { return *template_; }
    QGroupBox& warpingGroup() const { return *warping_; }
    QRadioButton& polynomialRadioButton() const { return *polynomial_; }
    QLabel& degreeLabel() const { return *degreeLabel_; }
    QSpinBox& degreeSpinBox() const { return *degree_; }
    QRadioButton& thinPlateSplineRadioButton() const { return *thinPlateSpline_; }

signals:
    void pairwiseRegistrationToggled(bool checked);
    void referenceStackChanged(int index);

private slots:
    void pairwiseToggle(bool checked);
    void polynomialToggle(bool checked);

private:
    QGroupBox* initialization_;
    QCheckBox* alignment_;
    QGroupBox* registration_;
    QRadioButton* global_;
    QRadioButton* pairwise_;
    QLabel* templateLabel_;
    QComboBox* template_;
    QGroupBox* warping_;
    QRadioButton* polynomial_;
    QLabel* degreeLabel_;
    QSpinBox* degree_;
    QRadioButton* thinPlateSpline_;
};

#endif
