#ifndef GUI_NORMALISATION_SVXFUSIONORIENTATIONNOTES_H
#define GUI_NORMALISATION_SVXFUSIONORIENTATIONNOTES_H

#include <string>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "registration/principalaxesorientation.h"

template <class T>
class ShapeSet;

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

    // An axis within NamedAxis degrees of a principal axis is named after it and points
    // its way. Any other is named by its angles in whole degrees from the long, middle
    // and short axes, pointing to the positive side of the first one it is not square
    // to. Two turns named alike are then less than GuessTurn degrees apart, so the
    // alternatives of a decision have names of their own.
    static constexpr long NamedAxis = 10;
    // The guess line names the first ListedTurns alternatives and counts the others.
    static constexpr int ListedTurns = 3;

    // The turn from rotation b to rotation a (3-D); an empty axis for other sizes.
    static Turn namedTurn(const SquareMatrix<float>& a, const SquareMatrix<float>& b);

    // The lines for the stack 'set' beside the first stack, after the alignment's
    // decision on it; 'placed' is the stack's set as the alignment placed it. The guess
    // line says how far each alternative would move the placed reference vertices, root
    // mean square about their centroid.
    static QString lines(const std::string& set, const std::string& firstSet,
                         const PrincipalAxesOrientation<float>::Decision& decision, const ShapeSet<float>& placed);

private:
    // Root mean square of |(turn - I) v| over the vertices, from the scatter matrix of
    // their count about their centroid.
    static double moved(const SquareMatrix<float>& turn, const SquareMatrix<double>& scatter, int vertices);
    // As the log writes its numbers.
    static QString number(double value);
    // "60 degrees", "60 or -60 degrees", "60, 120 or -60 degrees".
    static QString listed(QStringList items, const QString& unit);
};

#endif
