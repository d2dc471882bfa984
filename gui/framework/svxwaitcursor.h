#ifndef GUI_FRAMEWORK_SVXWAITCURSOR_H
#define GUI_FRAMEWORK_SVXWAITCURSOR_H

#include <QtWidgets/QApplication>

// The application's wait cursor for the lifetime of a scope.
class SVXWaitCursor
{
public:
    SVXWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SVXWaitCursor() { QApplication::restoreOverrideCursor(); }
    SVXWaitCursor(const SVXWaitCursor&) = delete;
    SVXWaitCursor& operator=(const SVXWaitCursor&) = delete;
};

#endif
