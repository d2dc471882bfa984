#ifndef TESTS_GUI_QUESTIONKEYS_H
#define TESTS_GUI_QUESTIONKEYS_H

// Answers a question box with one key, as a user at the keyboard does: the key goes
// to the widget that has the box's focus (the box itself when none has).

#include <functional>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

#include "tests/gui/windowtest.h"

namespace questionkeys {

struct Pressed {
    bool asked = false;
    QString title, text;
    QString screenshot;  // the name of the box's picture, saved when not empty
    // The button the key pressed; NoButton when the key left the box open.
    QMessageBox::StandardButton button = QMessageBox::NoButton;
};

// Presses key on the next message box once it is shown, then calls then. A box the
// key leaves open is closed with the button keep, so that the test goes on;
// pressed->button then stays NoButton.
inline void pressOnNextBox(Qt::Key key, QMessageBox::StandardButton keep, std::shared_ptr<Pressed> pressed,
                           std::function<void()> then = {})
{
    windowtest::answerModal<QMessageBox>([key, keep, pressed, then](QMessageBox& box) {
        pressed->asked = true;
        pressed->title = box.windowTitle();
        pressed->text = box.text();
        if (!pressed->screenshot.isEmpty()) windowtest::screenshot(box, pressed->screenshot);
        QMessageBox* shown = &box;
        const QMetaObject::Connection clicked =
            QObject::connect(&box, &QMessageBox::buttonClicked, &box, [pressed, shown](QAbstractButton* button) {
                pressed->button = shown->standardButton(button);
            });
        QWidget* focus = box.focusWidget();
        QTest::keyClick(focus ? focus : &box, key);
        QObject::disconnect(clicked);
        if (box.isVisible()) {
            pressed->button = QMessageBox::NoButton;
            if (QAbstractButton* button = box.button(keep)) button->click();
            else box.reject();
        }
        if (then) then();
    });
}

} // namespace questionkeys

#endif
