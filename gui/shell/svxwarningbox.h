#ifndef GUI_SHELL_SVXWARNINGBOX_H
#define GUI_SHELL_SVXWARNINGBOX_H

class QString;
class QWidget;

// A warning box titled with the application's name, with the single button OK and
// its text shown as plain text.
class SVXWarningBox
{
public:
    SVXWarningBox() = delete;

    static void show(QWidget* parent, const QString& text);
};

#endif
