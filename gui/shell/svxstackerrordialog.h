#ifndef GUI_SHELL_SVXSTACKERRORDIALOG_H
#define GUI_SHELL_SVXSTACKERRORDIALOG_H

#include <string>
#include <vector>

#include <QtWidgets/QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Shows the error log of a stack file that was read, one paragraph per line, as plain
// text; closing it is the only choice.
class SVXStackErrorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXStackErrorDialog(QWidget* parent = nullptr);

    void setBanner(const QString& banner);
    // The first line replaces the text, each further one is appended; an empty log
    // leaves the view as it is.
    void setLog(const std::vector<std::string>& log);

    QLabel& bannerLabel() const { return *banner_; }
    QPlainTextEdit& logView() const { return *log_; }
    QPushButton& okButton() const { return *ok_; }

private:
    QLabel* banner_;
    QPlainTextEdit* log_;
    QPushButton* ok_;
};

#endif
