#ifndef GUI_NORMALISATION_SVXFUSIONORIENTATIONNOTES_H
#define GUI_NORMALISATION_SVXFUSIONORIENTATIONNOTES_H

#include <string>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "registration/principalaxesorientation.h"

// The normalisation summary's lines on what the principal-axes alignment of a stack
// could not tell, and the names of the turns they list.
class SVXFusionOrientationNotes
{
public:
    SVXFusionOrientationNotes() = delete;

    // A turn as the summary names it: its angle in degrees, signed by the right hand
    // about its axis, and the axis in the first stack's principal-axes frame.
    struct Turn {
        long degrees = 0;
        QString axis;
    };

    // The turn from rotation b to rotation a (3-D), about an axis of the frame's
    // principal axes (largest spread first) or one lying between them; an empty axis
    // for other sizes.
    static Turn namedTurn(const SquareMatrix<float>& a, const SquareMatrix<float>& b);

    // The lines for the stack 'set' beside the first stack, after the alignment's
    // decision on it.
    static QString lines(const std::string& set, const std::string& firstSet,
                         const PrincipalAxesOrientation<float>::Decision& decision);

private:
    // "60 degrees", "60 or -60 degrees", "60, 120 or -60 degrees".
    static QString listed(QStringList items, const QString& unit);
};

#endif
