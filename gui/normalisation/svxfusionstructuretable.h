#ifndef GUI_NORMALISATION_SVXFUSIONSTRUCTURETABLE_H
#define GUI_NORMALISATION_SVXFUSIONSTRUCTURETABLE_H

#include <unordered_map>
#include <vector>

#include <QtWidgets/QTableWidget>

#include "gui/normalisation/svxfusionsurfacestructure.h"

// The structures of a normalisation run, one row each: the name with a reference check
// box, the resampling height and width, and the resampling error (empty while not
// computed). Rows edit the structures in place (the owner keeps them alive while the
// rows exist); typed values are checked, and a rejected one gives way to the
// structure's current value.
class SVXFusionStructureTable : public QTableWidget
{
    Q_OBJECT

public:
    using Structure = SVXFusionSurfaceStructure<float>;

    explicit SVXFusionStructureTable(QWidget* parent);

    // Emits nothing.
    void appendStructure(Structure& structure);
    // Rewrites the check box, sizes and error of the structure's row; emits nothing.
    void updateStructure(Structure& structure);
    // Removes every row.
    void clearStructures();
    // In the order in which the table reports its selected cells.
    std::vector<Structure*> selectedStructures() const;

    // The structure of a row; null for a row that is not one of the table's own.
    Structure* structureAt(int row) const;

signals:
    void referenceFlagChanged(SVXFusionSurfaceStructure<float>& structure);
    void resamplingValuesChanged(SVXFusionSurfaceStructure<float>& structure);
    void resamplingErrorChanged(SVXFusionSurfaceStructure<float>& structure);

public slots:
    void cellChange(int row, int column);

private:
    int rowOf(const Structure& structure) const;
    // The cell's text, written with the table's signals blocked.
    void write(int row, int column, const QString& text);
    void writeRow(int row, const Structure& structure);

    std::unordered_map<const Structure*, int> rows_;
};

#endif
