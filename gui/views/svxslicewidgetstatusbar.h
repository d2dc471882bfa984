#ifndef GUI_VIEWS_SVXSLICEWIDGETSTATUSBAR_H
#define GUI_VIEWS_SVXSLICEWIDGETSTATUSBAR_H

#include "gui/views/svximagewidgetstatusbar.h"

// The image fields and a fifth, right of them: what the slice holds.
class SVXSliceWidgetStatusBar : public SVXImageWidgetStatusBar
{
    Q_OBJECT

public:
    explicit SVXSliceWidgetStatusBar(QWidget* parent = nullptr);

    void setSliceInfo(const QString& text);
    QString sliceInfo() const;

private:
    QLabel* slice_;
};

#endif
