/*
 * Shows the slices of a stack as a list with a slider that selects by stack index. Each row refers
 * to its slice, and rows_, sorted by slice address, leads back from a slice to its row by binary
 * search; whoever adds or deletes a row must update both. Choosing a row moves the slider and
 * moving the slider chooses a row, with the slider's signals blocked on the way back so that the
 * exchange ends. Slice and stack events renew the texts or squares of the rows they concern.
 */
#include "gui/framework/svxslicelistwidget.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "stack/stackslice.h"

namespace {

// The pen is 2 wide and centred on the outline, hence the inset of 1: with side 10 the rectangle
// runs from 1 to 9 and the frame covers 0 to 10 without being cut off.
QIcon framedSquare(int side, const QColor& fill)
{
    QPixmap pixmap(side, side);
    pixmap.fill(fill);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRectF(1, 1, side - 2, side - 2));
    return QIcon(pixmap);
}

bool departsFromDefaults(const StackSlice& slice)
{
    const Stack* stack = slice.getStack();
    // Without a stack there are no defaults to depart from.
    if (!stack) return false;
    return slice.getRelativePosition() != stack->getDefaultRelativePosition() ||
           !(slice.getPixelCalibration() == stack->getDefaultPixelCalibration());
}

// Compares addresses only, so that a search needs no row. It agrees with the plain sort of the
// pairs in setStack(), which orders by address first.
bool bySlice(const std::pair<const StackSlice*, QListWidgetItem*>& entry, const StackSlice* slice)
{
    return entry.first < slice;
}

// Gives -1 for a slice without a stack; callers treat a negative index as not in the stack.
int stackIndex(const StackSlice& slice)
{
    const Stack* stack = slice.getStack();
    return stack ? stack->findSlice(&slice) : -1;
}

// A row that answers its slice and its square from members rather than from
// stored copies, which keeps filling the list in step with plain text rows. A new
// square is announced to the views.
class SliceRow : public QListWidgetItem
{
public:
    SliceRow(const QString& text, StackSlice& slice, const QIcon& square)
        : QListWidgetItem(text, nullptr, UserType), slice_(slice), square_(&square)
    {
    }

    StackSlice& slice() const { return slice_; }

    void setSquare(const QIcon& square)
    {
        // The same address means the same square. If its picture was redrawn in place,
        // prepareIcons() has already asked for a repaint.
        if (square_ == &square) return;
        square_ = &square;
        QListWidget* view = listWidget();
        // A row not yet in a list has no view to tell.
        if (!view) return;
        QAbstractItemModel* model = view->model();
        const QModelIndex index = model->index(view->row(this), 0);
        // The square bypasses setData(), so the views would not otherwise learn of the change.
        emit model->dataChanged(index, index, {Qt::DecorationRole});
    }

    QVariant data(int role) const override
    {
        if (role == Qt::UserRole) return QVariant::fromValue(&slice_);
        // Read at each painting, so a redrawn square shows up in all rows without touching them.
        if (role == Qt::DecorationRole) return *square_;
        return QListWidgetItem::data(role);
    }

private:
    StackSlice& slice_;
    // Points to one of the list widget's two shared icons, not to a copy.
    const QIcon* square_;
};

} // namespace

SVXSliceListWidget::SVXSliceListWidget(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      list_(new QListWidget(this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      iconSide_(0)
{
    qRegisterMetaType<StackSlice*>("StackSlice*");
    label_->setTextFormat(Qt::PlainText);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    layout->addWidget(list_);
    layout->addWidget(slider_);
    connect(list_, &QListWidget::itemSelectionChanged, this, &SVXSliceListWidget::selectionChanged);
    connect(list_, &QListWidget::currentRowChanged, this, &SVXSliceListWidget::currentRowChange);
    connect(slider_, &QSlider::valueChanged, this, &SVXSliceListWidget::sliderValueChange);
    // Starts out empty, with the slider disabled and the label at zero.
    clear();
}

SVXSliceListWidget::~SVXSliceListWidget()
{
    // No event may reach the widget once it is being destroyed.
    SVXEventServer::detach(*this);
}

void SVXSliceListWidget::setStack(SVXStack& stack)
{
    list_->clear();
    // The rows were deleted with the list's contents, so these pointers must go too.
    rows_.clear();
    // Before the first row is made, since every new row takes one of the squares.
    prepareIcons();
    const int n = stack.getNumSlices();
    rows_.reserve(static_cast<std::size_t>(n));
    {
        // Row by row, the views would hear of every row. Unheard, into the empty
        // list, then the views start over once.
        const QSignalBlocker silent(list_->model());
        // From the last slice down: with three slices the rows show slices 2, 1, 0, and slider
        // value 0 belongs to the bottom row.
        for (int i = n - 1; i >= 0; --i) {
            StackSlice& slice = *stack.getSlice(i);
            QListWidgetItem* row = newRow(slice);
            list_->addItem(row);
            rows_.emplace_back(&slice, row);
        }
    }
    list_->reset();
    // Sorted once after filling, as rowOf() and position() need the order by address.
    std::sort(rows_.begin(), rows_.end());
    {
        // A narrower range moves the value; that selects nothing by itself.
        const QSignalBlocker blocker(slider_);
        // An empty stack gives the range 0 to 0 instead of a maximum of -1.
        slider_->setRange(0, std::max(n - 1, 0));
    }
    slider_->setEnabled(true);
    updateLabel();
}

void SVXSliceListWidget::clear()
{
    list_->clear();
    rows_.clear();
    slider_->setEnabled(false);
    {
        // Going back to 0 is not a choice of a slice, so sliderValueChange() must not run.
        const QSignalBlocker blocker(slider_);
        slider_->setValue(0);
    }
    updateLabel();
}

void SVXSliceListWidget::addSlice(StackSlice& slice)
{
    prepareIcons();
    QListWidgetItem* row = newRow(slice);
    list_->addItem(row);
    // The place that keeps rows_ sorted. If the slice already has an entry there, that entry is
    // turned to the new row instead of adding a second one.
    const auto at = position(slice);
    if (at != rows_.end() && at->first == &slice)
        at->second = row;
    else
        rows_.emplace(at, &slice, row);
    updateLabel();
}

void SVXSliceListWidget::removeSlice(StackSlice& slice)
{
    const auto at = position(slice);
    // A slice without a row is ignored.
    if (at == rows_.end() || at->first != &slice) return;
    QListWidgetItem* row = at->second;
    // Erased before the row is deleted, because the deletion can change the current row and run
    // connected slots, which must not find the dying row through rows_.
    rows_.erase(at);
    delete row;
    updateLabel();
}

void SVXSliceListWidget::setSelectedSlice(const StackSlice& slice)
{
    // Silences this widget's own signals only. The list still signals, so currentRowChange() runs
    // as usual.
    const QSignalBlocker blocker(this);
    QListWidgetItem* row = rowOf(slice);
    if (!row) {
        list_->clearSelection();
        return;
    }
    list_->setCurrentItem(row);
    list_->scrollToItem(row);
    const QSignalBlocker sliderBlocker(slider_);
    // Set here as well, because a row that is already current causes no currentRowChange().
    slider_->setValue(stackIndex(slice));
}

// Holds at most one slice, as the list allows a single selection.
std::vector<StackSlice*> SVXSliceListWidget::selectedSlices() const
{
    std::vector<StackSlice*> slices;
    for (const QListWidgetItem* row : list_->selectedItems()) slices.push_back(sliceOf(*row));
    return slices;
}

void SVXSliceListWidget::currentRowChange(int row)
{
    const QListWidgetItem* item = list_->item(row);
    // The row is -1 when the list has no current row, for instance after clearing.
    if (!item) return;
    const int index = stackIndex(*sliceOf(*item));
    if (index < 0) return;
    // Otherwise the slider would answer by selecting a row again.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(index);
}

void SVXSliceListWidget::sliderValueChange(int value)
{
    QListWidgetItem* row = nullptr;
    if (list_->count() > 0) {
        // The stack is reached through the first row's slice, so an empty list has none and ends
        // in the branch without a row.
        const Stack* stack = sliceOf(*list_->item(0))->getStack();
        // Checked against the stack itself, whose number of slices may have changed since the
        // slider's range was set.
        if (stack && value >= 0 && value < stack->getNumSlices()) row = rowOf(*stack->getSlice(value));
    }
    if (!row) {
        list_->clearSelection();
        return;
    }
    list_->scrollToItem(row);
    // This runs currentRowChange(), which sets the slider to the index it already has, so the
    // exchange stops there.
    list_->setCurrentItem(row);
}

void SVXSliceListWidget::stackRegistrationEvent(SVXStackRegistrationEvent& event)
{
    // Registration shows only in the first letter of the text, so the squares need no update.
    if (shows(event.getStack())) refresh(false);
}

void SVXSliceListWidget::stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event)
{
    // Spacing, like calibration, decides between the grey and the white square and does not appear
    // in the text.
    if (shows(event.getStack())) refresh(true);
}

void SVXSliceListWidget::stackImageCalibrationEvent(SVXStackImageCalibrationEvent& event)
{
    if (shows(event.getStack())) refresh(true);
}

void SVXSliceListWidget::sliceNameEvent(SVXSliceNameEvent& event)
{
    rebuildRow(event.getSlice());
}

void SVXSliceListWidget::sliceSpacingEvent(SVXSliceSpacingEvent& event)
{
    rebuildRow(event.getSlice());
}

void SVXSliceListWidget::sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event)
{
    rebuildRow(event.getSlice());
}

void SVXSliceListWidget::rebuildRow(const StackSlice& slice)
{
    // Slices without a row here, such as those of another stack, are passed over.
    if (QListWidgetItem* row = rowOf(slice)) {
        prepareIcons();
        setText(*row, slice);
        setIcon(*row, slice);
    }
}

QListWidgetItem* SVXSliceListWidget::newRow(StackSlice& slice)
{
    return new SliceRow(text(slice), slice, square(slice));
}

QString SVXSliceListWidget::text(const StackSlice& slice)
{
    const std::string& name = slice.getName();
    // Room for the mark, a blank and the name, all written below: "s01" gives five characters, "R
    // s01" with a registration and "- s01" without.
    QString text(static_cast<qsizetype>(name.size()) + 2, Qt::Uninitialized);
    QChar* out = text.data();
    *out++ = QLatin1Char(slice.getRegistration().isNull() ? '-' : 'R');
    *out++ = QLatin1Char(' ');
    // One character per byte, as Latin-1, so the reserved length fits exactly.
    for (const char c : name) *out++ = QLatin1Char(c);
    return text;
}

void SVXSliceListWidget::setText(QListWidgetItem& row, const StackSlice& slice)
{
    row.setText(text(slice));
}

void SVXSliceListWidget::setIcon(QListWidgetItem& row, const StackSlice& slice)
{
    // The cast holds because every row in the list comes from newRow().
    static_cast<SliceRow&>(row).setSquare(square(slice));
}

// Returns a reference to a member, whose address setSquare() compares.
const QIcon& SVXSliceListWidget::square(const StackSlice& slice) const
{
    return departsFromDefaults(slice) ? departing_ : regular_;
}

void SVXSliceListWidget::prepareIcons()
{
    // What a painter on a pixmap reports, without starting one.
    const QPixmap probe(1, 1);
    const int spacing = QFontMetrics(QApplication::font(), &probe).lineSpacing();
    // A spacing of 17 gives side 9, and 9 gives 1. Below 9 the spacing itself is used, since
    // subtracting 8 would leave nothing or less.
    const int side = spacing >= 9 ? spacing - 8 : spacing;
    // Called before any row is made or its square renewed, so the usual case of an unchanged font
    // must end here.
    if (side == iconSide_) return;
    iconSide_ = side;
    // Assigned into the same members, so the rows' pointers stay valid and show the new size.
    departing_ = framedSquare(side, QColor(128, 128, 128));
    regular_ = framedSquare(side, QColor(255, 255, 255));
    // The rows show the squares through references.
    list_->viewport()->update();
}

StackSlice* SVXSliceListWidget::sliceOf(const QListWidgetItem& row)
{
    return &static_cast<const SliceRow&>(row).slice();
}

bool SVXSliceListWidget::shows(const Stack& stack) const
{
    // One row stands for all, since setStack() fills the list from a single stack. An empty list
    // shows no stack.
    return list_->count() > 0 && sliceOf(*list_->item(0))->getStack() == &stack;
}

QListWidgetItem* SVXSliceListWidget::rowOf(const StackSlice& slice) const
{
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), &slice, bySlice);
    // The search yields the first entry not below the address, which may belong to another slice,
    // hence the comparison.
    return at == rows_.end() || at->first != &slice ? nullptr : at->second;
}

// The slice's entry or, if it has none, the place to insert it; the caller must check which.
std::vector<SVXSliceListWidget::RowOfSlice>::iterator SVXSliceListWidget::position(const StackSlice& slice)
{
    return std::lower_bound(rows_.begin(), rows_.end(), &slice, bySlice);
}

void SVXSliceListWidget::updateLabel()
{
    label_->setText(QStringLiteral("Slices [%1]").arg(list_->count()));
}

void SVXSliceListWidget::refresh(bool icons)
{
    // The squares may need another size if the application font has changed.
    if (icons) prepareIcons();
    for (int r = 0; r < list_->count(); ++r) {
        QListWidgetItem& row = *list_->item(r);
        const StackSlice& slice = *sliceOf(row);
        if (icons)
            setIcon(row, slice);
        else
            setText(row, slice);
    }
}
