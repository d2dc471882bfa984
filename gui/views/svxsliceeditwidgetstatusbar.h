#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETSTATUSBAR_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETSTATUSBAR_H

#include "gui/views/svxslicewidgetstatusbar.h"

// The slice fields and one more, right of them: what the running edit tool does.
class SVXSliceEditWidgetStatusBar : public SVXSliceWidgetStatusBar
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetStatusBar(QWidget* parent = nullptr);

    void setEditModeInfo(const QString& text);
    QString editModeInfo() const;

private:
    QLabel* editMode_;
};

#endif
