#ifndef GUI_FRAMEWORK_SVXTABLEWIDGET_H
#define GUI_FRAMEWORK_SVXTABLEWIDGET_H

#include <QtCore/QString>
#include <QtWidgets/QTableWidget>

// A read-only table that shades every other row, copies its selection to the
// clipboard and saves itself as tab-separated text: a line of column titles in
// double quotes, then one line per row, Latin-1, lines joined by line feeds.
class SVXTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit SVXTableWidget(QWidget* parent = nullptr);
    ~SVXTableWidget() override;

    // Light grey behind the cells of rows 0, 2, 4, ...
    void setAlternateBackgroundColor();
    // The first selected rectangle, or an empty range.
    QTableWidgetSelectionRange selectedRange() const;
    // The rectangle's titles and cells in the saved-table form.
    QString selectionText(const QTableWidgetSelectionRange& range) const;

public slots:
    void copySelection() const;
    // Asks for a file and writes the whole table to it, replacing it only when
    // everything was written.
    void save() const;
};

#endif
