#ifndef GUI_ANALYSIS_SVXMODELANALYSISWIDGET_H
#define GUI_ANALYSIS_SVXMODELANALYSISWIDGET_H

#include <QtWidgets/QWidget>

class QTabWidget;
class SVXModelAnalysisTable;
class SVXStack;

// The "Models" sheet: one table per model geometry in inner tabs.
class SVXModelAnalysisWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SVXModelAnalysisWidget(QWidget* parent = nullptr);
    ~SVXModelAnalysisWidget() override;

    void setStack(const SVXStack& stack);
    // On the visible table, that of the current inner tab.
    void copySelection() const;
    void save() const;

    QTabWidget& tabs() const { return *tabs_; }
    // 0 closed, 1 open contours, 2 points.
    SVXModelAnalysisTable& table(int index) const { return *tables_[index]; }

private:
    SVXModelAnalysisTable* tables_[3];
    QTabWidget* tabs_;
};

#endif
