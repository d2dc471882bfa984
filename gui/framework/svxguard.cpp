/*
 * Turns caught errors into text, closes an event batch that a failed handler left open, and shows
 * the text in a modal box or the status bar.
 */
#include "gui/framework/svxguard.h"

#include <QtCore/QFile>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>

QString SVXGuard::errorText(const Exception& e)
{
    QString text = QString::fromStdString(e.getWhat());
    if (const auto* fileError = dynamic_cast<const FileError*>(&e)) {
        text += QStringLiteral("\nFile: ") + QFile::decodeName(QByteArray::fromStdString(fileError->getFile()));
    }
    return text;
}

QString SVXGuard::errorText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

void SVXGuard::closeBatch(bool wasOpen)
{
    // A batch that was open before the handler ran belongs to an outer caller and stays open.
    if (wasOpen || !SVXEventClient::eventBatchEnabled()) return;
    // The batch end reaches every client; an error there is not shown twice.
    try {
        SVXEventClient::enableEventBatch(false);
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
}

void SVXGuard::showBox(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    // Plain text keeps a < or & in a message or file name from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SVXGuard::showStatus(QStatusBar& bar, const QString& text) { bar.showMessage(text); }
