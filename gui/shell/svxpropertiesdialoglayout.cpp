/*
 * Creates the body of a properties dialog and hands back its parts; just Close is connected here,
 * Apply and Reset are left to the caller.
 */
#include "gui/shell/svxpropertiesdialoglayout.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxstackpropertieseditor.h"

SVXPropertiesDialogLayout::Parts SVXPropertiesDialogLayout::build(QDialog& dialog, bool sliceMode)
{
    Parts parts{};
    parts.editor = new SVXStackPropertiesEditor(&dialog, sliceMode);
    parts.editor->setFrameShape(QFrame::WinPanel);
    parts.editor->setFrameShadow(QFrame::Raised);
    parts.apply = new QPushButton(QStringLiteral("Apply"), &dialog);
    parts.reset = new QPushButton(QStringLiteral("Reset"), &dialog);
    parts.close = new QPushButton(QStringLiteral("Close"), &dialog);
    // Has no parent until addLayout() gives it to the column, and the column to the dialog's
    // layout, which then owns both.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(parts.apply);
    row->addWidget(parts.reset);
    row->addWidget(parts.close);
    auto* column = new QVBoxLayout;
    // Stretch 1 gives the editor the extra height, while the button row keeps its own.
    column->addWidget(parts.editor, 1);
    column->addLayout(row);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addLayout(column);
    layout->addStretch();
    enableButtons(parts, false);
    // Close ends the dialog as accepted; this connection applies nothing.
    QObject::connect(parts.close, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.setWindowTitle(sliceMode ? QStringLiteral("Slice properties") : QStringLiteral("Stack properties"));
    return parts;
}

void SVXPropertiesDialogLayout::enableButtons(const Parts& parts, bool enable)
{
    parts.apply->setEnabled(enable);
    parts.reset->setEnabled(enable);
}
