#ifndef GUI_ANALYSIS_SVXANALYSISWINDOWMEDIATOR_H
#define GUI_ANALYSIS_SVXANALYSISWINDOWMEDIATOR_H

#include <QtCore/QObject>

class SVXModelAnalysisWidget;
class SVXModelItemAnalysisWidget;
class SVXSliceAnalysisTable;
class SVXStack;

// The behaviour of an analysis window: gives its sheets the stack, and copies or
// saves the visible sheet.
class SVXAnalysisWindowMediator : public QObject
{
    Q_OBJECT

public:
    explicit SVXAnalysisWindowMediator(QObject* parent = nullptr);
    ~SVXAnalysisWindowMediator() override;

    void setModelItemAnalysisWidget(SVXModelItemAnalysisWidget& widget);
    void setSliceAnalysisTable(SVXSliceAnalysisTable& table);
    void setModelAnalysisWidget(SVXModelAnalysisWidget& widget);
    void initialize();
    void setStack(const SVXStack& stack);
    // The sheets again after models were added, deleted or changed: the item sheet
    // keeps its rows and the model it shows, the others are computed anew.
    void refresh(const SVXStack& stack);

public slots:
    void copySelection() const;
    void saveCurrentSheet() const;

private:
    SVXModelItemAnalysisWidget* items_;
    SVXSliceAnalysisTable* slices_;
    SVXModelAnalysisWidget* models_;
};

#endif
