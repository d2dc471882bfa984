#ifndef GUI_NORMALISATION_SVXFUSIONCONFIGDIALOGMEDIATOR_H
#define GUI_NORMALISATION_SVXFUSIONCONFIGDIALOGMEDIATOR_H

#include <memory>
#include <vector>

#include <QtCore/QObject>

#include "gui/normalisation/svxfusionsurfacestructure.h"

class QLineEdit;
class QPushButton;
class QWidget;
class SVXFusionConfigDialogStructurePanel;
class SVXFusionStrategyPanel;
class SVXStack;
class SVXStackListWidget;
template <class T>
class CurveStack;

// The behaviour of the normalisation configuration dialog: the open stacks to choose
// from, the closed-contour structures that every chosen stack shares (owned, one per
// table row, rebuilt at every change of the choice), their resampling errors and
// sizes, and when "OK" may be pressed.
class SVXFusionConfigDialogMediator : public QObject
{
    Q_OBJECT

public:
    using Structure = SVXFusionSurfaceStructure<float>;

    explicit SVXFusionConfigDialogMediator(QWidget* parent);
    ~SVXFusionConfigDialogMediator() override;

    void setNameLineEdit(QLineEdit& edit) { name_ = &edit; }
    void setStackListWidget(SVXStackListWidget& list) { stacks_ = &list; }
    void setReferenceStructurePanel(SVXFusionConfigDialogStructurePanel& panel) { structurePanel_ = &panel; }
    void setFusionStrategyPanel(SVXFusionStrategyPanel& panel) { strategyPanel_ = &panel; }
    void setOKButton(QPushButton& button) { ok_ = &button; }
    // Once, after the setters.
    void initialize();

    // Copies, in row order.
    std::vector<Structure> structures() const;
    // The chosen stacks in the order of the list's rows, whatever order they were
    // chosen in.
    std::vector<SVXStack*> selectedStacks() const;
    // Whether the strategy panel is on (a structure is a reference).
    bool isStrategyEnabled() const;
    // The 3-D contours of every closed-contour model of the structure's name in every
    // chosen stack, in list and model order.
    std::vector<std::unique_ptr<CurveStack<float>>> surfaceStructureInstances(const Structure& structure) const;
    void computeResamplingErrorFromValues(Structure& structure);

public slots:
    void updateOkButton();
    void selectedStacksChange();
    void referenceFlagChange(SVXFusionSurfaceStructure<float>& structure);
    void computeResamplingErrors();
    void resamplingValuesChange(SVXFusionSurfaceStructure<float>& structure);
    void computeResamplingValuesFromError(SVXFusionSurfaceStructure<float>& structure);

private:
    QWidget* dialog() const;
    // The sizes the structure had when the choice of stacks built it, error unknown.
    void restoreSizes(Structure& structure) const;

    QLineEdit* name_;
    SVXStackListWidget* stacks_;
    SVXFusionConfigDialogStructurePanel* structurePanel_;
    SVXFusionStrategyPanel* strategyPanel_;
    QPushButton* ok_;
    struct Entry {
        std::unique_ptr<Structure> structure;
        int height;
        int width;
    };
    std::vector<Entry> structures_;
};

#endif
