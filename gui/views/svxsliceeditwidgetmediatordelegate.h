#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORDELEGATE_H

#include "gui/views/svximagewidgetmediatordelegate.h"

class Model;
class SVXSliceEditWidgetCanvas;
class SVXSliceEditWidgetMediator;
class SVXStack;
template <class T>
class Vector;

// The common base of the edit tools of a slice edit view.
class SVXSliceEditWidgetMediatorDelegate : public SVXImageWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorDelegate(SVXSliceEditWidgetMediator& mediator);

    SVXSliceEditWidgetMediator* getMediator() const;
    // Whether the running tool holds an item of the model (or an extra item of it).
    virtual bool worksOn(const Model&) const { return false; }

public slots:
    // Ends a running tool without a change; nothing when inactive.
    virtual void cancel() {}

protected:
    SVXSliceEditWidgetCanvas& getEditCanvas() const;
    // The edit-mode text, when the mediator has a status bar.
    void setEditModeInfo(const QString& text) const;
    // The graphical stack of the shown slice, or null.
    SVXStack* getStack() const;
    // Whether the proxy holds the image and v lies on it (bounds included).
    bool insideImage(const Vector<int>& v) const;
    // The click tolerance preference widened as the view is zoomed out, in image pixels.
    int clickTolerance() const;
    // A modal box with an OK button whose text is shown as plain text.
    static void message(QWidget* parent, bool warning, const QString& title, const QString& text);
};

#endif
