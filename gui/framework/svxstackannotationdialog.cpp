/*
 * Shows one annotation as plain text and writes it back on OK; Cancel leaves the target untouched.
 * At most one of the two target pointers is set, because each setter clears the other, and apply()
 * uses that to choose where the text goes. The target is not owned and must still exist when OK is
 * pressed.
 */
#include "gui/framework/svxstackannotationdialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "stack/stackslice.h"

SVXStackAnnotationDialog::SVXStackAnnotationDialog(QWidget* parent)
    : QDialog(parent), stack_(nullptr), slice_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setMinimumSize(text_->minimumSizeHint());
    layout->addWidget(text_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    row->addWidget(cancel_);
    row->addWidget(ok_);
    layout->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &SVXStackAnnotationDialog::apply);
}

void SVXStackAnnotationDialog::setStack(SVXStack& stack)
{
    slice_ = nullptr;
    stack_ = &stack;
    setWindowTitle(QStringLiteral("Stack annotation"));
    text_->setPlainText(QString::fromStdString(stack.getAnnotation()));
}

void SVXStackAnnotationDialog::setSlice(StackSlice& slice)
{
    stack_ = nullptr;
    slice_ = &slice;
    setWindowTitle(QStringLiteral("Slice annotation"));
    text_->setPlainText(QString::fromStdString(slice.getAnnotation()));
}

void SVXStackAnnotationDialog::apply()
{
    // Outer white space is dropped, so " a b " is stored as "a b" and a blank field as an empty
    // annotation.
    const std::string text = text_->toPlainText().trimmed().toStdString();
    if (stack_) {
        stack_->setAnnotation(text);
        // The stack's flag is set directly; for a slice, SVXStack sets it on receiving the event
        // sent below.
        stack_->setModified(true);
    }
    if (slice_) {
        slice_->setAnnotation(text);
        SVXSliceAnnotationEvent event(*slice_);
        SVXEventServer::notifyEvent(event);
    }
    accept();
}
