#ifndef GUI_FRAMEWORK_SVXDATASETWIDGET_H
#define GUI_FRAMEWORK_SVXDATASETWIDGET_H

#include "gui/framework/svxtablewidget.h"

class DataSet;

// A table showing a data set: one column per variable, titled with its name, its
// cells as text after the column's type.
class SVXDataSetWidget : public SVXTableWidget
{
    Q_OBJECT

public:
    explicit SVXDataSetWidget(QWidget* parent = nullptr);
    ~SVXDataSetWidget() override;

    void setDataSet(const DataSet& data);
    void updateHeaders(const DataSet& data);
    void updateContents(const DataSet& data);
    // No items, header labels, rows or columns.
    void erase();
};

#endif
