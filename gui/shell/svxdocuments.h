#ifndef GUI_SHELL_SVXDOCUMENTS_H
#define GUI_SHELL_SVXDOCUMENTS_H

#include <QtCore/QString>
#include <QtCore/QUrl>

// The documents that come with the program: the README of its sources, found from
// the executable's folder (the build folder lies in the sources, an installation
// keeps it under share/doc/serivo).
class SVXDocuments
{
public:
    // The README's absolute path; empty when there is none.
    static QString readmePath();
    // The README as a file URL; empty when there is none.
    static QUrl readmeUrl();
};

#endif
