/*
 * Keeps a splitter's layout between sessions by writing it to the settings on each handle move.
 */
#include "gui/framework/svxsplitter.h"

#include <QtCore/QSettings>

SVXSplitter::SVXSplitter(QWidget* parent, const QString& key) : QSplitter(parent), key_(key)
{
    connect(this, &QSplitter::splitterMoved, this, &SVXSplitter::splitterMove);
}

void SVXSplitter::addWidget(QWidget* widget, int size)
{
    QSplitter::addWidget(widget);
    // Sizes are applied by widget index, so this append must stay paired with the addition above.
    initialSizes_.append(size);
}

void SVXSplitter::restore()
{
    QSettings store;
    if (store.contains(key_))
        restoreState(store.value(key_).toByteArray());
    else
        setSizes(initialSizes_);
}

void SVXSplitter::splitterMove()
{
    QSettings().setValue(key_, saveState());
}
