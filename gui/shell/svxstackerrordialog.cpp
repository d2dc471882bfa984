/*
 * Lays out a warning icon, a banner and a read-only text view above a single OK button, which
 * accepts the dialog. The caller fills in the banner and the log before running it.
 */
#include "gui/shell/svxstackerrordialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

SVXStackErrorDialog::SVXStackErrorDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    banner_ = new QLabel(QStringLiteral("Errors/warnings"), this);
    // Plain text shows a file name holding characters such as < literally instead of as markup.
    banner_->setTextFormat(Qt::PlainText);
    top->addWidget(icon);
    top->addWidget(banner_);
    top->addStretch();
    layout->addLayout(top);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setMinimumSize(400, 300);
    // The stretch of 1 gives the log the extra height when the dialog grows.
    layout->addWidget(log_, 1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(ok_, 0, Qt::AlignCenter);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    setWindowTitle(QStringLiteral("Stack error messages"));
}

void SVXStackErrorDialog::setBanner(const QString& banner)
{
    banner_->setText(banner);
}

void SVXStackErrorDialog::setLog(const std::vector<std::string>& log)
{
    for (std::size_t i = 0; i < log.size(); ++i) {
        const QString line = QString::fromStdString(log[i]);
        // Starting afresh at index 0 means that a reused dialog does not mix two logs.
        if (i == 0)
            log_->setPlainText(line);
        else
            log_->appendPlainText(line);
    }
}
