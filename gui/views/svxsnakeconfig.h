#ifndef GUI_VIEWS_SVXSNAKECONFIG_H
#define GUI_VIEWS_SVXSNAKECONFIG_H

#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

#include "imaging/snakeconfig.h"

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

// The settings of the snake tool: those of an active contour, and whether to run on
// every slice and to propagate the contour from slice to slice.
class SVXSnakeConfig : public SnakeConfig
{
public:
    SVXSnakeConfig() = default;
    // The core settings of config, both flags off.
    explicit SVXSnakeConfig(const SnakeConfig& config) : SnakeConfig(config) {}

    void setRunOverStack(bool on) { runOverStack_ = on; }
    bool getRunOverStack() const { return runOverStack_; }
    void setPropagationEnabled(bool on) { propagation_ = on; }
    bool isPropagationEnabled() const { return propagation_; }

private:
    bool runOverStack_ = false;
    bool propagation_ = false;
};

// The controls of a snake configuration.
class SVXSnakeConfigEditor : public QFrame
{
    Q_OBJECT

public:
    explicit SVXSnakeConfigEditor(QWidget* parent);

    void setConfig(const SVXSnakeConfig& config);
    SVXSnakeConfig getConfig() const;

    QDoubleSpinBox& alphaBox() const { return *alpha_; }
    QDoubleSpinBox& thresholdBox() const { return *threshold_; }
    QDoubleSpinBox& regMaxBox() const { return *regMax_; }
    QCheckBox& adaptiveBox() const { return *adaptive_; }
    QCheckBox& allSliceBox() const { return *allSlices_; }
    QCheckBox& propagationBox() const { return *propagation_; }
    QSpinBox& scaleBox() const { return *scale_; }

public slots:
    void allSliceBoxChanged(int state);

private:
    QDoubleSpinBox* alpha_;
    QDoubleSpinBox* threshold_;
    QDoubleSpinBox* regMax_;
    QCheckBox* adaptive_;
    QCheckBox* allSlices_;
    QCheckBox* propagation_;
    QSpinBox* scale_;
};

// "Snake parameters": the editor with Cancel and OK.
class SVXSnakeConfigDialog : public QDialog
{
    Q_OBJECT

public:
    SVXSnakeConfigDialog();

    void setConfig(const SVXSnakeConfig& config) { editor_->setConfig(config); }
    SVXSnakeConfig getConfig() const { return editor_->getConfig(); }
    SVXSnakeConfigEditor& editor() const { return *editor_; }

private:
    SVXSnakeConfigEditor* editor_;
};

#endif
