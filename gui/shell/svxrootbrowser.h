#ifndef GUI_SHELL_SVXROOTBROWSER_H
#define GUI_SHELL_SVXROOTBROWSER_H

#include <QtWidgets/QWidget>

class QSplitter;
class SVXSliceListWidget;
class SVXStackListWidget;

// The stack list over the slice list of a main window, the splitter between them
// stored under "rootBrowserSplitterSizes" at every move.
class SVXRootBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit SVXRootBrowser(QWidget* parent);

    SVXStackListWidget& getStackListWidget() const { return *stacks_; }
    SVXSliceListWidget& getSliceListWidget() const { return *slices_; }
    QSplitter& splitter() const { return *splitter_; }

public slots:
    void splitterMove();

private:
    QSplitter* splitter_;
    SVXStackListWidget* stacks_;
    SVXSliceListWidget* slices_;
};

#endif
