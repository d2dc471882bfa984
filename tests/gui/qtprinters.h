/*
 * Gives GoogleTest PrintTo overloads that it finds by argument lookup, with strings in quotes and
 * lists in braces, so an empty list prints as {}.
 */
#ifndef TESTS_GUI_QTPRINTERS_H
#define TESTS_GUI_QTPRINTERS_H

#include <ostream>

#include <QtCore/QString>
#include <QtCore/QStringList>

// Readable Qt values in the tests' failure messages.
inline void PrintTo(const QString& s, std::ostream* out) { *out << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) *out << ", ";
        PrintTo(list[i], out);
    }
    *out << '}';
}

#endif
