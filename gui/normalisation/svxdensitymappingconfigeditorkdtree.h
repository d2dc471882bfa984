/*
 * Declares a small form whose spin box holds the neighbour rank, readable as a plain number or
 * reached through the box itself.
 */
#ifndef GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIGEDITORKDTREE_H
#define GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIGEDITORKDTREE_H

#include <QtWidgets/QWidget>

class QSpinBox;

// The neighbour rank k of a k-th nearest neighbour map.
class SVXDensityMappingConfigEditorKdTree : public QWidget
{
    Q_OBJECT

public:
    explicit SVXDensityMappingConfigEditorKdTree(QWidget* parent = nullptr);
    ~SVXDensityMappingConfigEditorKdTree() override;

    int neighbourRank() const;

    QSpinBox& neighbourRankBox() const { return *rank_; }

private:
    // A child widget, deleted by Qt with its parent.
    QSpinBox* rank_;
};

#endif
