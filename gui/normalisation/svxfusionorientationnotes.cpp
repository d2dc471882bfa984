#include "gui/normalisation/svxfusionorientationnotes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "linalg/vorlasquarematrix.h"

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
    double axis[3] = {0, 0, 1}, longest = 0;
    for (int j = 0; j < 3; ++j) {
        double column[3], norm = 0;
        for (int i = 0; i < 3; ++i) {
            column[i] = m[i][j] + m[j][i] - (i == j ? trace - 1 : 0.0);
            norm += column[i] * column[i];
        }
        if (norm > longest) {
            longest = norm;
            for (int i = 0; i < 3; ++i) axis[i] = column[i] / std::sqrt(norm);
        }
    }
    int nearest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(axis[i]) > std::abs(axis[nearest])) nearest = i;
    if (axis[nearest] < 0)
        for (double& x : axis) x = -x;
    const double skew[3] = {m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]};
    const double sine = (skew[0] * axis[0] + skew[1] * axis[1] + skew[2] * axis[2]) / 2;
    const double cosine = std::clamp((trace - 1) / 2, -1.0, 1.0);
    turn.degrees = std::lround(std::atan2(sine, cosine) * 180.0 / std::numbers::pi);
    if (turn.degrees == -180) turn.degrees = 180;
    static const char* const names[3] = {"long", "middle", "short"};
    const double off = std::acos(std::clamp(axis[nearest], 0.0, 1.0)) * 180.0 / std::numbers::pi;
    turn.axis = off < 15 ? QStringLiteral("the ") + names[nearest] + " axis"
                         : "an axis " + QString::number(std::lround(off)) + " degrees off the " + names[nearest] + " axis";
    return turn;
}

QString SVXFusionOrientationNotes::listed(QStringList items, const QString& unit)
{
    if (items.isEmpty()) return {};
    const QString last = items.takeLast();
    return (items.isEmpty() ? last : items.join(QStringLiteral(", ")) + " or " + last) + unit;
}

QString SVXFusionOrientationNotes::lines(const std::string& set, const std::string& firstSet,
                                         const PrincipalAxesOrientation<float>::Decision& decision)
{
    using Orientation = PrincipalAxesOrientation<float>;
    const QString name = QString::fromStdString(set).toHtmlEscaped();
    const QString firstName = QString::fromStdString(firstSet).toHtmlEscaped();
    if (decision.mirror)
        return "<i>" + name + "</i> looks like a mirror image of <i>" + firstName +
               "</i>: slices in reverse order or images flipped?<br >";
    QString notes;
    if (!decision.alternatives.empty()) {
        // Each alternative once, by its signed turn about its axis; in the plane, by its turn.
        QStringList axes;
        std::vector<QStringList> angles;
        for (const Orientation::Choice& c : decision.alternatives) {
            Turn turn = namedTurn(c.fitted, decision.kept.fitted);
            if (turn.axis.isEmpty()) turn.degrees = std::lround(c.turn);
            const QString angle = QString::number(turn.degrees);
            const qsizetype at = axes.indexOf(turn.axis);
            if (at < 0) {
                axes << turn.axis;
                angles.push_back({angle});
            } else if (!angles[static_cast<std::size_t>(at)].contains(angle)) {
                angles[static_cast<std::size_t>(at)] << angle;
            }
        }
        QStringList turns;
        for (qsizetype k = 0; k < axes.size(); ++k)
            turns << "by " + listed(angles[static_cast<std::size_t>(k)], QStringLiteral(" degrees")) +
                         (axes[k].isEmpty() ? QString() : " about " + axes[k]);
        const QString listedTurns = listed(turns, QString());
        // "Nearest" only where the kept turn is near the first stack's.
        const QString kept = decision.kept.turn < Orientation::GuessTurn
                                 ? "the turn nearest <i>" + firstName + "</i> was kept"
                                 : "none lies within " + QString::number(std::lround(Orientation::GuessTurn)) +
                                       " degrees of <i>" + firstName + "</i>: the nearest, " +
                                       QString::number(std::lround(decision.kept.turn)) + " degrees from it, was kept";
        notes += "Alignment of <i>" + name + "</i> is a guess: its reference structures fit as well turned " +
                 listedTurns + "; " + kept + "<br >";
    }
    if (decision.reflectionAlike)
        notes += "<i>" + name + "</i> may be a mirror image of <i>" + firstName +
                 "</i> (slices in reverse order or images flipped), which the alignment cannot tell: its reference "
                 "structures " +
                 (decision.nearlyRound ? QStringLiteral("have two nearly equal axes")
                                       : QStringLiteral("fit as well mirrored")) +
                 "<br >";
    return notes;
}
