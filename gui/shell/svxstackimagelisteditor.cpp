/*
 * Lets the user collect image files in a list that keeps itself sorted, and reports them with the
 * calibration choice. addImages inserts ImageFileItem entries, whose comparison decides their row,
 * and getImageList reads the rows from top to bottom, so the order on screen is the order the
 * caller gets.
 */
#include "gui/shell/svxstackimagelisteditor.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/shell/svxfilechooser.h"

namespace {

// Natural order: runs of digits compare as numbers, so img2 comes before img10.
// The "C" locale compares code points only, so it gives way to English there.
const QCollator& naturalOrder()
{
    // Built once, on first use, so a later change of the default locale does not alter the order.
    static const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

class ImageFileItem : public QListWidgetItem
{
public:
    explicit ImageFileItem(const QString& file) : QListWidgetItem(file) {}

    bool operator<(const QListWidgetItem& other) const override
    {
        // The text is the full path, so directories take part in the order. For img01 and img1 in
        // one directory the collator gives 0, and the plain comparison then puts img01 first
        // because '0' sorts before '1'.
        const int order = naturalOrder().compare(text(), other.text());
        // Names the collator takes as equal (img01, img1) still have one order.
        return order != 0 ? order < 0 : text() < other.text();
    }
};

} // namespace

SVXStackImageListEditor::SVXStackImageListEditor(QWidget* parent) : QFrame(parent)
{
    auto* group = new QGroupBox(QStringLiteral("Images"), this);
    auto* layout = new QVBoxLayout(group);
    list_ = new QListWidget(group);
    list_->setSortingEnabled(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    add_ = new QPushButton(QStringLiteral("Add..."), group);
    remove_ = new QPushButton(QStringLiteral("Remove"), group);
    row->addWidget(add_);
    row->addWidget(remove_);
    layout->addLayout(row);
    calibration_ = new QCheckBox(QStringLiteral("Use image file calibration"), group);
    layout->addWidget(calibration_);
    remove_->setEnabled(false);
    connect(add_, &QPushButton::clicked, this, &SVXStackImageListEditor::addImages);
    connect(remove_, &QPushButton::clicked, this, &SVXStackImageListEditor::removeSelection);
    connect(list_, &QListWidget::itemSelectionChanged, this, &SVXStackImageListEditor::selectionChange);
    auto* own = new QVBoxLayout(this);
    own->addWidget(group);
    // Has to come last, since the size hint depends on the finished layout.
    setMinimumSize(minimumSizeHint());
}

QStringList SVXStackImageListEditor::getImageList() const
{
    QStringList files;
    for (int i = 0; i < list_->count(); ++i)
        files << list_->item(i)->text();
    return files;
}

bool SVXStackImageListEditor::useImageFileCalibration() const
{
    return calibration_->isChecked();
}

// The list takes ownership of the items. A file chosen twice gets two entries.
void SVXStackImageListEditor::addImages()
{
    const QStringList files = SVXFileChooser::chooseImages(this);
    for (const QString& file : files)
        list_->addItem(new ImageFileItem(file));
}

void SVXStackImageListEditor::removeSelection()
{
    // Runs from the end because taking a row moves the later ones up: with rows 1 and 2 selected,
    // taking 1 first would turn row 2 into row 1 and a rising index would pass it by. takeItem
    // hands the item over, hence the delete.
    for (int i = list_->count() - 1; i >= 0; --i)
        if (list_->item(i)->isSelected())
            delete list_->takeItem(i);
}

void SVXStackImageListEditor::selectionChange()
{
    remove_->setEnabled(!list_->selectedItems().isEmpty());
}
