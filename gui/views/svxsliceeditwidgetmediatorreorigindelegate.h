#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORREORIGINDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORREORIGINDELEGATE_H

#include "gui/views/svxsliceeditwidgetmediatorpreviewdelegate.h"

// Chooses the first vertex of the selected contour; the positions stay, their order
// turns.
class SVXSliceEditWidgetMediatorReoriginDelegate : public SVXSliceEditWidgetMediatorPreviewDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorReoriginDelegate(SVXSliceEditWidgetMediator& mediator);

private slots:
    void originChange(int origin);

private:
    std::unique_ptr<QDialog> makeDialog() override;
    void initPreview() override { originChange(0); }
};

#endif
