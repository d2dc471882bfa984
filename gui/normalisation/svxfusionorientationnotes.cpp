/*
 * Turns the alignment's decision on one stack into HTML lines for the summary. A suspected mirror
 * image gives a single line and ends there; otherwise the alternatives are compared with the kept
 * rotation, named as turns, measured by how far they would move the placed vertices, and merged
 * into one sentence. A remark on an undetectable reflection may follow it. The helpers keep no
 * state between calls.
 */
#include "gui/normalisation/svxfusionorientationnotes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

// The axis is taken from the symmetric part of the product, which still shows it at a half turn,
// where the skew part vanishes. For 60 degrees about the third axis the trace is 2, the third
// column becomes (0, 0, 1), the sine 0.87 and the cosine 0.5, which gives 60 about the short axis.
SVXFusionOrientationNotes::Turn SVXFusionOrientationNotes::namedTurn(const SquareMatrix<float>& a,
                                                                     const SquareMatrix<float>& b)
{
    Turn turn;
    if (a.getSize() != 3 || b.getSize() != 3) return turn;
    // M = a b^T; M + M^T - (trace M - 1) I = 2 (1 - cos) u u^T for the axis u, and the
    // skew part of M is sin times the cross product with u.
    const SquareMatrix<float> product(a * b.transpose());
    double m[3][3], trace = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = static_cast<double>(product[i][j]);
    for (int i = 0; i < 3; ++i) trace += m[i][i];
    // Without a turn every column below is zero and this default stays, so the identity is named 0
    // degrees about the short axis.
    double axis[3] = {0, 0, 1}, longest = 0;
    for (int j = 0; j < 3; ++j) {
        double column[3], norm = 0;
        for (int i = 0; i < 3; ++i) {
            column[i] = m[i][j] + m[j][i] - (i == j ? trace - 1 : 0.0);
            norm += column[i] * column[i];
        }
        // Column j is the axis scaled by its own j-th component, so the longest column loses least
        // to rounding when it is normalised.
        if (norm > longest) {
            longest = norm;
            for (int i = 0; i < 3; ++i) axis[i] = column[i] / std::sqrt(norm);
        }
    }
    // The axis' angles from the principal axes in whole degrees, which decide the name
    // and the direction: rounding, not the last bits of a tie, tells them apart.
    long angles[3];
    const auto measure = [&] {
        for (int i = 0; i < 3; ++i)
            angles[i] = std::lround(std::acos(std::clamp(axis[i], -1.0, 1.0)) * 180.0 / std::numbers::pi);
    };
    measure();
    int named = -1;
    // An axis has no direction yet, so 175 degrees from a principal axis counts as 5. With a limit
    // of 10 degrees at most one principal axis can match.
    for (int i = 0; i < 3; ++i)
        if (std::min(angles[i], 180 - angles[i]) <= NamedAxis) named = i;
    // Along a principal axis its direction; otherwise the one on the positive side of
    // the first axis it is not square to.
    int side = named;
    for (int i = 0; i < 3 && side < 0; ++i)
        if (angles[i] != 90) side = i;
    // Angles of 90, 120 and 30 pick the second axis, and 120 is above 90, so the axis is reversed
    // and measured again as 90, 60 and 150. This must come before the sine, whose sign follows the
    // axis.
    if (side >= 0 && angles[side] > 90) {
        for (double& x : axis) x = -x;
        measure();
    }
    const double skew[3] = {m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]};
    const double sine = (skew[0] * axis[0] + skew[1] * axis[1] + skew[2] * axis[2]) / 2;
    // Rounding can push the trace slightly out of the range from -1 to 3.
    const double cosine = std::clamp((trace - 1) / 2, -1.0, 1.0);
    turn.degrees = std::lround(std::atan2(sine, cosine) * 180.0 / std::numbers::pi);
    // A half turn is the same either way round, but a tiny negative sine would give -180 and so a
    // second name for it.
    if (turn.degrees == -180) turn.degrees = 180;
    static const char* const names[3] = {"long", "middle", "short"};
    turn.axis = named >= 0 ? QStringLiteral("the ") + names[named] + " axis"
                           : "an axis at " + QString::number(angles[0]) + ", " + QString::number(angles[1]) + " and " +
                                 QString::number(angles[2]) + " degrees from the long, middle and short axes";
    return turn;
}

// Joins with commas and a final "or", and adds the unit once at the end. An empty list gives an
// empty string without the unit.
QString SVXFusionOrientationNotes::listed(QStringList items, const QString& unit)
{
    if (items.isEmpty()) return {};
    const QString last = items.takeLast();
    return (items.isEmpty() ? last : items.join(QStringLiteral(", ")) + " or " + last) + unit;
}

// For a half turn about the third axis A is diag(-2, -2, 0). With a scatter of diag(8, 2, 1) over
// 10 vertices the sum is 32 + 8 = 40, and the result is the root of 4, which is 2. No vertices or
// unequal sizes give 0.
double SVXFusionOrientationNotes::moved(const SquareMatrix<float>& turn, const SquareMatrix<double>& scatter,
                                        int vertices)
{
    if (vertices <= 0 || turn.getSize() != scatter.getSize()) return 0.0;
    // The sum over the vertices v of |(Q - I)(v - c)|^2 is trace(A S A^T), A = Q - I.
    const int d = turn.getSize();
    double sum = 0;
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            for (int k = 0; k < d; ++k) {
                const double aij = static_cast<double>(turn[i][j]) - (i == j ? 1.0 : 0.0);
                const double aik = static_cast<double>(turn[i][k]) - (i == k ? 1.0 : 0.0);
                sum += aij * scatter[j][k] * aik;
            }
    // The sum cannot be negative in exact arithmetic, but rounding may leave it just below zero.
    return std::sqrt(std::max(0.0, sum) / vertices);
}

// Also serves to compare distances: two values count as equal when they print alike.
QString SVXFusionOrientationNotes::number(double value)
{
    return QString::number(static_cast<double>(static_cast<float>(value)), 'g', 6);
}

QString SVXFusionOrientationNotes::lines(const std::string& set, const std::string& firstSet,
                                         const PrincipalAxesOrientation<float>::Decision& decision,
                                         const ShapeSet<float>& placed)
{
    using Orientation = PrincipalAxesOrientation<float>;
    // The names go into HTML, so their special characters are escaped first.
    const QString name = QString::fromStdString(set).toHtmlEscaped();
    const QString firstName = QString::fromStdString(firstSet).toHtmlEscaped();
    if (decision.mirror)
        return "<i>" + name + "</i> looks like a mirror image of <i>" + firstName +
               "</i>: slices in reverse order or images flipped?<br >";
    QString notes;
    if (!decision.alternatives.empty()) {
        // The placed reference vertices' scatter about their centroid.
        const VertexStack<float> vertices = placed.referenceShapeSet().asVertexStack();
        // Stays at its default size when there are no vertices, in which case moved returns 0.
        SquareMatrix<double> scatter;
        if (vertices.getSize() > 0) {
            Vector<float> centroid;
            const SquareMatrix<float> s = vertices.inertia(centroid);
            scatter = SquareMatrix<double>(static_cast<unsigned int>(s.getSize()));
            for (int i = 0; i < s.getSize(); ++i)
                for (int j = 0; j < s.getSize(); ++j) scatter[i][j] = static_cast<double>(s[i][j]);
        }
        // The first ListedTurns alternatives by their signed turns, about each axis once;
        // in the plane, by their turns. The others are counted.
        QStringList axes;
        // Parallel to axes: entry k holds the angles already listed about axes[k].
        std::vector<QStringList> angles;
        int listedTurns = 0, others = 0;
        double least = std::numeric_limits<double>::infinity(), most = 0;
        for (const Orientation::Choice& c : decision.alternatives) {
            // The kept rotation undone, then the alternative applied: the turn that takes the
            // present placement to the other one.
            const double by = moved(SquareMatrix<float>(c.fitted * decision.kept.fitted.transpose()), scatter,
                                    vertices.getSize());
            // Taken before anything is skipped, so the range also covers alternatives that are
            // merged or just counted.
            least = std::min(least, by);
            most = std::max(most, by);
            Turn turn = namedTurn(c.fitted, decision.kept.fitted);
            // Outside 3-D namedTurn gives no axis, and the angle comes from the choice itself.
            // Such turns share the empty axis entry.
            if (turn.axis.isEmpty()) turn.degrees = std::lround(c.turn);
            const QString angle = QString::number(turn.degrees);
            const qsizetype at = axes.indexOf(turn.axis);
            // Tested before the limit, so a repeat of a listed turn neither uses up a place nor
            // adds to the others.
            if (at >= 0 && angles[static_cast<std::size_t>(at)].contains(angle)) continue;
            if (listedTurns == ListedTurns) {
                ++others;
                continue;
            }
            ++listedTurns;
            if (at < 0) {
                axes << turn.axis;
                angles.push_back({angle});
            } else {
                angles[static_cast<std::size_t>(at)] << angle;
            }
        }
        QStringList turns;
        // Angles 90 and 180 about the long axis and 90 about the short one read "by 90 or 180
        // degrees about the long axis or by 90 degrees about the short axis".
        for (qsizetype k = 0; k < axes.size(); ++k)
            turns << "by " + listed(angles[static_cast<std::size_t>(k)], QStringLiteral(" degrees")) +
                         (axes[k].isEmpty() ? QString() : " about " + axes[k]);
        if (others > 0) turns << "in " + QString::number(others) + (others == 1 ? " other way" : " other ways");
        const QString distance = number(least) == number(most) ? number(most) : number(least) + " to " + number(most);
        notes += "Alignment of <i>" + name + "</i> is a guess: its reference structures fit as well turned " +
                 listed(turns, QString()) + ", which would move its points by about " + distance +
                 "; add a reference structure that breaks the symmetry, or check the result<br >";
    }
    // Independent of the alternatives, so both lines can appear for one stack.
    if (decision.reflectionAlike)
        notes += "<i>" + name + "</i> may be a mirror image of <i>" + firstName +
                 "</i> (slices in reverse order or images flipped), which the alignment cannot tell: its reference "
                 "structures " +
                 (decision.nearlyRound ? QStringLiteral("have two nearly equal axes")
                                       : QStringLiteral("fit as well mirrored")) +
                 "<br >";
    return notes;
}
