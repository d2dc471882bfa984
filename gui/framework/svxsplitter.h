#ifndef GUI_FRAMEWORK_SVXSPLITTER_H
#define GUI_FRAMEWORK_SVXSPLITTER_H

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QSplitter>

// A splitter that stores its state in the settings store under its key at every
// handle move, and comes back to it, or to the initial sizes, on restore().
class SVXSplitter : public QSplitter
{
    Q_OBJECT

public:
    SVXSplitter(QWidget* parent, const QString& key);

    // Adds the widget and remembers its initial size.
    void addWidget(QWidget* widget, int size);
    // The stored state when the store holds the key, the initial sizes otherwise.
    // Called once, after the last widget is added.
    void restore();

private slots:
    void splitterMove();

private:
    QString key_;
    QList<int> initialSizes_;
};

#endif
