/*
 * Stacks two lists in a splitter and carries the split from one run to the next through QSettings.
 */
#include "gui/shell/svxrootbrowser.h"

#include <QtCore/QSettings>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxslicelistwidget.h"
#include "gui/framework/svxstacklistwidget.h"

namespace {

const QString splitterKey = QStringLiteral("rootBrowserSplitterSizes");

} // namespace

SVXRootBrowser::SVXRootBrowser(QWidget* parent) : QWidget(parent)
{
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    stacks_ = new SVXStackListWidget(splitter_);
    slices_ = new SVXSliceListWidget(splitter_);
    splitter_->addWidget(stacks_);
    splitter_->addWidget(slices_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_);
    const QSettings store;
    // Done once both lists are in, as the saved state holds a size for each pane by position.
    if (store.contains(splitterKey)) splitter_->restoreState(store.value(splitterKey).toByteArray());
    connect(splitter_, &QSplitter::splitterMoved, this, &SVXRootBrowser::splitterMove);
}

void SVXRootBrowser::splitterMove()
{
    // One key serves every browser, so the splitter moved last decides how the next one opens.
    QSettings().setValue(splitterKey, splitter_->saveState());
}
