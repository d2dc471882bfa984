/*
 * Wraps a line edit in a titled box and converts between its text and Latin-1 strings, forwarding
 * the user's edits as modified().
 */
#include "gui/framework/svxmodelnameeditor.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

SVXModelNameEditor::SVXModelNameEditor(QWidget* parent) : QWidget(parent)
{
    auto* group = new QGroupBox(QStringLiteral("Name"), this);
    lineEdit_ = new QLineEdit(group);
    auto* inner = new QVBoxLayout(group);
    inner->setContentsMargins(5, 5, 5, 5);
    inner->addWidget(lineEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    // textEdited, unlike textChanged, stays silent on setText() and clear(), so filling the box
    // from a model does not count as a change.
    connect(lineEdit_, &QLineEdit::textEdited, this, &SVXModelNameEditor::modified);
}

void SVXModelNameEditor::setName(const std::string& name)
{
    lineEdit_->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

std::string SVXModelNameEditor::getName() const
{
    return lineEdit_->text().simplified().toLatin1().toStdString();
}

void SVXModelNameEditor::clear()
{
    lineEdit_->clear();
}
