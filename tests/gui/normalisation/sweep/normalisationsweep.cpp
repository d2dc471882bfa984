// Normalisations of cut cells over many kinds, sizes, cuts, pixels and placements, each
// run as the window runs it, and where each copy's spots land on the first stack's
// against what the summary says of the copy.
//
//   normalisation_sweep [--part factors|random|both] [--random N] [--seed S]
//                       [--resampling proposed|24x64|both] [--shard K/N] [--lines]
//                       [--row NAME] [--list]
//   normalisation_sweep --table FILE...
//
// Each row prints "row", its name, the spots' mean / largest distance (um), the letters
// of the summary's lines about the copy, its class and the run's seconds, tab-separated;
// --lines adds the lines themselves. The end (or --table over the rows of other runs)
// counts the classes and lists the rows of each.
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include "tests/gui/normalisation/cutcell.h"

namespace {

using cutcell::Placement;

// One run to make. The name is what --row matches in full and what the class lists print, so it
// has to tell the rows apart.
struct Row {
    std::string name;
    Placement first, copy;
    bool proposed = true;  // the dialog's resampling, or 24 x 64
};

// The pattern must hold exactly one conversion for a double. Text beyond 63 characters is cut off.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// What sets the copy apart from the first stack.
std::string described(const Placement& first, const Placement& copy)
{
    std::vector<std::string> parts;
    // One ratio stands for both scales, since scaled() multiplies them by the same factor.
    if (copy.scaleXY != first.scaleXY || copy.scaleZ != first.scaleZ) parts.push_back(format("x %g", copy.scaleXY / first.scaleXY));
    if (copy.spacing != first.spacing || copy.sliceOffset != first.sliceOffset) {
        // Undoes the offset of cutEvery(): third = 2 gives 0.5 + 2/3 = 1.1667, and 3 * 0.6667
        // rounds back to 2, printed as "from +2/3". Rounding is needed because thirds are not
        // exact in binary.
        const int third = static_cast<int>(std::lround(3 * (copy.sliceOffset - 0.5)));
        parts.push_back(format("every %g um", copy.spacing) + (third ? " from +" + std::to_string(third) + "/3" : ""));
    }
    if (copy.pixel != first.pixel) parts.push_back(format("pixels %g um", copy.pixel));
    if (copy.degrees != first.degrees) parts.push_back(format("turned %g", copy.degrees - first.degrees));
    if (copy.tilt != first.tilt) parts.push_back(format("tilted %g", copy.tilt - first.tilt));
    if (copy.mirrored) parts.push_back("mirrored");
    if (copy.reversed) parts.push_back("reversed");
    if (parts.empty()) return "as is";
    std::string out = parts[0];
    for (std::size_t k = 1; k < parts.size(); ++k) out += ", " + parts[k];
    return out;
}

// randomRows() picks from these three tables with the literal sizes 12, 4 and 2, so a change of
// length here needs the same change there.
const double Scales[] = {0.75, 0.8, 0.85, 0.9, 0.95, 1.0, 1.05, 1.1, 1.15, 1.2, 1.25, 1.3};
const double Spacings[] = {0.5, 1, 2, 3};
const double Pixels[] = {0.25, 2};

Placement scaled(Placement at, double scale)
{
    at.scaleXY *= scale;
    at.scaleZ *= scale;
    return at;
}

// Replaces the spacing and offset rather than adding to them. Thirds 0, 1 and 2 give offsets 0.5,
// 0.833 and 1.167.
Placement cutEvery(Placement at, double spacing, int third)
{
    at.spacing = spacing;
    at.sliceOffset = 0.5 + third / 3.0;
    return at;
}

// Turned in the slice plane, tilted out of it, mirrored or reversed (kind 0, 1, 2: only
// turned, mirrored, reversed).
Placement placed(Placement at, int turn, bool tilted, int kind)
{
    // Turn and tilt add to what the placement already has, while the two flags below are
    // overwritten, so kind 0 clears both.
    at.degrees += turn;
    if (tilted) at.tilt += 20;
    at.mirrored = kind == 1;
    at.reversed = kind == 2;
    return at;
}

// Gives one row for a named resampling and two for "both", the proposed one first. The placements
// are the same in either, so the pair shows the effect of the resampling alone.
std::vector<Row> withResamplings(const std::string& name, const Placement& first, const Placement& copy,
                                 const std::string& resampling)
{
    std::vector<Row> rows;
    for (const bool proposed : {true, false}) {
        // For "24x64" the comparison yields false, which differs from proposed = true and skips
        // it, then equals proposed = false and keeps it.
        if (resampling != "both" && (resampling == "proposed") != proposed) continue;
        Row row{name + " | " + (proposed ? "proposed" : "24x64"), first, copy, proposed};
        row.first.name = "first";
        // classified() looks for the copy's lines by this very name. The name of the kind of cell
        // is already part of the row's name.
        row.copy.name = "copy";
        rows.push_back(row);
    }
    return rows;
}

// Each factor swept with the others at the kind's case, for every kind.
std::vector<Row> factorRows(const std::string& resampling)
{
    std::vector<Row> rows;
    std::map<std::string, bool> seen;
    const auto add = [&](const Placement& first, const Placement& copy) {
        const std::string name = first.name + " | " + described(first, copy);
        // Several sweeps pass through the unchanged case, such as scale 1.0, and describe it
        // alike. Only the first of equal descriptions is kept, so a case is not run twice. Looking
        // up a new name inserts it as false.
        if (seen[name]) return;
        seen[name] = true;
        for (Row& row : withResamplings(name, first, copy, resampling)) rows.push_back(row);
    };
    for (const Placement& first : cutcell::kinds()) {
        add(first, first);
        for (const double scale : Scales) add(first, scaled(first, scale));
        for (const double spacing : Spacings)
            for (int third = 0; third < 3; ++third) add(first, cutEvery(first, spacing, third));
        for (const double pixel : Pixels) {
            Placement copy = first;
            copy.pixel = pixel;
            add(first, copy);
        }
        // Three kinds, two tilts and twelve turns make 72 placements for each cell, less those
        // whose description add() has already seen.
        for (int kind = 0; kind < 3; ++kind)
            for (const bool tilted : {false, true})
                for (int turn = 0; turn < 360; turn += 30) add(first, placed(first, turn, tilted, kind));
    }
    return rows;
}

// Combinations of every factor drawn with a fixed seed.
std::vector<Row> randomRows(int count, unsigned seed, const std::string& resampling)
{
    // The draws come one after another from a single generator, so adding, dropping or moving a
    // pick changes which rows a seed stands for. The resampling draws nothing, and a larger count
    // only appends rows.
    std::vector<Row> rows;
    const std::vector<Placement> kinds = cutcell::kinds();
    std::mt19937 draw(seed);
    // Yields 0 to n - 1. n must not be zero, so kinds() has to return at least one placement.
    const auto pick = [&draw](int n) { return static_cast<int>(draw() % static_cast<unsigned>(n)); };
    for (int i = 0; i < count; ++i) {
        const Placement& first = kinds[static_cast<std::size_t>(pick(static_cast<int>(kinds.size())))];
        Placement copy = scaled(first, Scales[pick(12)]);
        copy = cutEvery(copy, Spacings[pick(4)], pick(3));
        copy.pixel = Pixels[pick(2)];
        const int turn = 30 * pick(12);
        const bool tilted = pick(2) == 1;
        const bool mirrored = pick(2) == 1, reversed = pick(2) == 1;
        // placed() can set only one of the two flags, so it gets kind 0 and the flags drawn above
        // are set afterwards. A copy may thus be both mirrored and reversed.
        copy = placed(copy, turn, tilted, 0);
        copy.mirrored = mirrored;
        copy.reversed = reversed;
        // The index keeps names distinct even when the same combination is drawn twice.
        const std::string name = "random " + std::to_string(i) + " | " + first.name + " | " + described(first, copy);
        for (Row& row : withResamplings(name, first, copy, resampling)) rows.push_back(row);
    }
    return rows;
}

// What a run came to. In a failed run the distances stay zero, which then does not mean a perfect
// match.
struct Result {
    std::string letters, category;
    bool turnedCalledMirror = false, failed = false;
    double mean = 0, largest = 0, seconds = 0;
    QStringList lines;
};

// The summary's lines after the stacks list that name the copy, and their letters.
Result classified(const Row& row, const cutcell::Normalised& run)
{
    Result out;
    const QString name = QStringLiteral("<i>copy</i>");
    const QStringList all = run.log.split(QStringLiteral("<br >"));
    bool after = false;
    for (const QString& line : all) {
        // Everything up to and including the "Total ... stacks" line is passed over, because the
        // stacks list names the copy as well. If that line never comes, no line is collected and
        // the letters become "-".
        if (!after) {
            after = line.startsWith(QStringLiteral("Total ")) && line.endsWith(QStringLiteral(" stacks"));
            continue;
        }
        if (!line.contains(name)) continue;
        out.lines << line;
        // O is for a line that names the copy but fits none of the wordings below. The first match
        // wins, and each line gives one letter, so a guess followed by another remark reads "G O".
        std::string letter = "O";
        if (line.contains(QStringLiteral("Alignment of ") + name + QStringLiteral(" is a guess")))
            letter = "G";
        else if (line.contains(name + QStringLiteral(" may be a mirror image")))
            letter = line.contains(QStringLiteral("two nearly equal axes")) ? "R" : "M";
        else if (line.contains(name + QStringLiteral(" looks like a mirror image")))
            letter = "X";
        else if (line.contains(QStringLiteral("Sections of <i>cell</i> in ") + name))
            letter = "S";
        else if (line.contains(QStringLiteral("Paired vertices of <i>cell</i> in ") + name))
            letter = "P";
        out.letters += (out.letters.empty() ? "" : " ") + letter;
        // A copy with neither flag set was only moved, scaled or cut differently, so either mirror
        // wording is a wrong verdict. It is recorded apart from the class, which rests on the
        // distances.
        if (!row.copy.mirrored && !row.copy.reversed &&
            (line.contains(QStringLiteral("looks like a mirror image")) || line.contains(QStringLiteral("may be a mirror image"))))
            out.turnedCalledMirror = true;
    }
    if (out.letters.empty()) out.letters = "-";
    // Both stacks' spots are needed for the comparison below. Letters and lines found so far are
    // kept.
    if (run.spots.size() != 2) {
        out.failed = true;
        out.category = "failed";
        return out;
    }
    // runRow() pushes the first stack before the copy, and the two spot lists are matched to the
    // placements in that order.
    std::tie(out.mean, out.largest) = cutcell::spotDistances(cutcell::inCellOrder(run.spots[0], row.first),
                                                             cutcell::inCellOrder(run.spots[1], row.copy));
    // The limits grow with the copy's slice spacing and pixel size. At spacing 1 and pixel 0.25
    // the rounding is 0.14, so a mean below 1.14 is right and above 1.64 is off; at spacing 3 and
    // pixel 2 the limits are 2.65 and 3.40. Means from one limit to the other are "between".
    const double s = row.copy.spacing, rounding = row.copy.pixel / std::sqrt(3.0);
    const bool off = out.mean > std::max(1.5, 0.75 * s) + rounding;
    const bool right = out.mean < std::max(1.0, 0.5 * s) + rounding;
    // "named" means that the summary has at least one line about the copy, whatever it says. "off
    // silent" is therefore a misplaced copy that the summary does not mention.
    out.category = std::string(off ? "off" : right ? "right" : "between") + (out.lines.empty() ? " silent" : " named");
    return out;
}

Result runRow(const Row& row)
{
    // The time covers cutting the two stacks and classifying the result as well as the
    // normalisation.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<SVXStack>> stacks;
    stacks.push_back(cutcell::cut(row.first));
    stacks.push_back(cutcell::cut(row.copy));
    const auto [height, width] = row.proposed ? cutcell::proposedResampling(stacks) : std::pair<int, int>{24, 64};
    Result out;
    try {
        // Any exception from the normalisation becomes a row of class "failed", so that the sweep
        // goes on with the next row.
        out = classified(row, cutcell::normalise(stacks, true, true, height, width));
    } catch (...) {
        out.failed = true;
        out.category = "failed";
        out.letters = "-";
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

// Gathers rows for the closing counts, whether they were just run by main() or read back by
// table().
struct Counted {
    std::map<std::string, std::vector<std::string>> rows;  // by class
    std::vector<std::string> turnedCalledMirror;
    int total = 0;
    double seconds = 0;

    void add(const std::string& name, const std::string& category, bool mirror, double time)
    {
        rows[category].push_back(name);
        // Such a row is listed here in addition to its class, so these names are not a further
        // class to be summed.
        if (mirror) turnedCalledMirror.push_back(name);
        ++total;
        seconds += time;
    }

    void print(bool list) const
    {
        std::printf("\n%d runs, %.1f s of runs, %.2f s per run\n", total, seconds, total ? seconds / total : 0.0);
        const auto show = [list](const char* what, const std::vector<std::string>& names) {
            std::printf("%-40s %6zu\n", what, names.size());
            if (list)
                for (const std::string& n : names) std::printf("    %s\n", n.c_str());
        };
        const std::vector<std::string> none;
        // These strings must equal the ones classified() and runRow() build. A class missing here
        // would still count in the total but not be shown.
        for (const char* category : {"off named", "off silent", "right named", "right silent", "between named",
                                     "between silent", "failed"}) {
            // A class without rows is printed with a count of zero, so the output has the same
            // lines after every sweep.
            const auto it = rows.find(category);
            show(category, it == rows.end() ? none : it->second);
        }
        show("only turned, called a mirror image", turnedCalledMirror);
    }
};

// The rows of earlier runs, as their "row" lines print them.
int table(int argc, char** argv, int from)
{
    Counted counted;
    for (int a = from; a < argc; ++a) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[a]);
            // One unreadable file ends the whole table before any counts are printed, so partial
            // totals are not mistaken for full ones.
            return 2;
        }
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::stringstream split(line);
            for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
            // Passes over the indented lines of --lines and the closing counts, so the full output
            // of a run can be given as it is. The fields are "row", name, distances, letters,
            // class, mirror mark and seconds.
            if (fields.size() < 7 || fields[0] != "row") continue;
            counted.add(fields[1], fields[4], fields[5] == "turned-called-mirror", std::atof(fields[6].c_str()));
        }
    }
    counted.print(true);
    return 0;
}

// Returns the exit status, so that main() can end with it directly.
int usage()
{
    std::fprintf(stderr,
                 "usage: normalisation_sweep [--part factors|random|both] [--random N] [--seed S]\n"
                 "                           [--resampling proposed|24x64|both] [--shard K/N] [--lines]\n"
                 "                           [--row NAME] [--list]\n"
                 "       normalisation_sweep --table FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // On Unix the QCoreApplication constructor takes up the user's locale, so this must come after
    // it. Otherwise printf could write a decimal comma and atof in table() stop at the point.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());

    std::string part = "factors", resampling = "both", only;
    int count = 2000, shard = 1, shards = 1;
    unsigned seed = 20261218u;
    bool lines = false, list = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        // An option that needs a value but stands last matches no branch below and ends in
        // usage().
        const bool more = a + 1 < argc;
        // Takes all the arguments after it as files and leaves at once, so options given before it
        // have no effect.
        if (arg == "--table") return table(argc, argv, a + 1);
        if (arg == "--lines") {
            lines = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--part" && more) {
            part = argv[++a];
            if (part != "factors" && part != "random" && part != "both") return usage();
        } else if (arg == "--resampling" && more) {
            resampling = argv[++a];
            if (resampling != "proposed" && resampling != "24x64" && resampling != "both") return usage();
        } else if (arg == "--random" && more) {
            count = std::atoi(argv[++a]);
            if (count < 0) return usage();
        } else if (arg == "--seed" && more) {
            seed = static_cast<unsigned>(std::strtoul(argv[++a], nullptr, 10));
        } else if (arg == "--shard" && more) {
            // Shards count from 1, so 1/4 to 4/4 are the valid values for four shards.
            if (std::sscanf(argv[++a], "%d/%d", &shard, &shards) != 2 || shards < 1 || shard < 1 || shard > shards)
                return usage();
        } else if (arg == "--row" && more) {
            only = argv[++a];
            lines = true;
        } else {
            return usage();
        }
    }

    std::vector<Row> rows;
    if (part != "random") rows = factorRows(resampling);
    // With --row the random rows are built even for the part "factors", so a name from either set
    // can be found. Finding a random row again takes the seed it was made with and a count above
    // its index.
    if (part != "factors" || !only.empty())
        for (Row& row : randomRows(count, seed, resampling)) rows.push_back(row);

    Counted counted;
    int index = 0;
    for (const Row& row : rows) {
        // A named row is sought among all the rows, whatever the shard. Otherwise rows are dealt
        // out in turn: --shard 2/3 takes indices 1, 4, 7 and so on, and the three shards together
        // run each row once if their other options agree.
        if (!only.empty() ? row.name != only : index++ % shards != shard - 1) continue;
        if (list) {
            std::printf("%s\n", row.name.c_str());
            continue;
        }
        const Result r = runRow(row);
        // table() reads these tab-separated fields by position, so their order and number must
        // change in both places together.
        std::printf("row\t%s\t%6.2f / %6.2f\t%s\t%s\t%s\t%.2f\n", row.name.c_str(), r.mean, r.largest,
                    r.letters.c_str(), r.category.c_str(), r.turnedCalledMirror ? "turned-called-mirror" : "-",
                    r.seconds);
        if (lines)
            for (const QString& line : r.lines) std::printf("    %s\n", line.toStdString().c_str());
        // Rows finished so far reach a redirected output even if a later run crashes or is
        // stopped.
        std::fflush(stdout);
        counted.add(row.name, r.category, r.turnedCalledMirror, r.seconds);
    }
    // A single shard prints its counts without the names, as its classes are only part of the
    // sweep. --table over all the shards' outputs gives the full lists.
    if (!list) counted.print(!only.empty() || shards == 1);
    return 0;
}
