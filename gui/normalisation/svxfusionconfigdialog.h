#ifndef GUI_NORMALISATION_SVXFUSIONCONFIGDIALOG_H
#define GUI_NORMALISATION_SVXFUSIONCONFIGDIALOG_H

#include <QtWidgets/QDialog>

#include "gui/normalisation/svxfusionconfig.h"

class QLineEdit;
class QPushButton;
class QResizeEvent;
class SVXFusionConfigDialogMediator;
class SVXFusionConfigDialogStructurePanel;
class SVXFusionStrategyPanel;
class SVXSplitter;
class SVXStackListWidget;

// "Spatial normalization configuration": the run's name, the open stacks to normalise,
// the structures they share with their resampling and reference flags, and the
// strategy; "OK" gives the run's settings. Keeps its geometry and its splitter's
// state in the settings store.
class SVXFusionConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXFusionConfigDialog(QWidget* parent);

    // The name and the strategy; the stacks and structures are not shown.
    void setConfig(const SVXFusionConfig<float>& config);
    // The chosen stacks in the list's order; the strategy with no step while its
    // panel is off.
    SVXFusionConfig<float> fusionConfig() const;

    QLineEdit& nameLineEdit() const { return *name_; }
    SVXStackListWidget& stackListWidget() const { return *stacks_; }
    SVXSplitter& splitter() const { return *splitter_; }
    SVXFusionConfigDialogStructurePanel& structurePanel() const { return *structurePanel_; }
    SVXFusionStrategyPanel& strategyPanel() const { return *strategyPanel_; }
    QPushButton& okButton() const { return *ok_; }
    QPushButton& cancelButton() const { return *cancel_; }
    SVXFusionConfigDialogMediator& mediator() const { return *mediator_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* name_;
    SVXStackListWidget* stacks_;
    SVXSplitter* splitter_;
    SVXFusionConfigDialogStructurePanel* structurePanel_;
    SVXFusionStrategyPanel* strategyPanel_;
    QPushButton* ok_;
    QPushButton* cancel_;
    SVXFusionConfigDialogMediator* mediator_;
};

#endif
