/*
 * Lets the user choose a density mapping method, its parameters and the grid, and assembles a
 * configuration from them on request. Choosing an entry under "Configure as" loads a stored
 * configuration through setConfig(), which follows the same path as a method picked by hand. The
 * method decides which parameter editor is visible, while the grid editor stays in view for all
 * methods.
 */
#include "gui/normalisation/svxdensitymappingconfigeditor.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "gui/normalisation/svxdensitymappingconfigeditorkdtree.h"
#include "gui/normalisation/svxdensitymappingconfigeditorkernel.h"
#include "gui/normalisation/svxdensitymappinggrideditor.h"

SVXDensityMappingConfigEditor::SVXDensityMappingConfigEditor(QWidget* parent) : QWidget(parent)
{
    configureAs_ = new QComboBox(this);
    // The entry carries a default-constructed configuration as its data, so it is handled like any
    // configuration added later.
    configureAs_->addItem(QStringLiteral("Default"), QVariant::fromValue(SVXDensityMappingConfig()));
    method_ = new QComboBox(this);
    // The order must match the values of DensityMappingMethod, because the index is cast to the
    // enum and back: Kernel is entry 1 and DensityMappingKernel is 1.
    method_->addItems({QStringLiteral("Histogram"), QStringLiteral("Kernel"), QStringLiteral("Poisson")});
    gridEditor_ = new SVXDensityMappingGridEditor(this);
    kernelEditor_ = new SVXDensityMappingConfigEditorKernel(this);
    kdTreeEditor_ = new SVXDensityMappingConfigEditorKdTree(this);
    // The box starts on Histogram, which has no parameter editor.
    kernelEditor_->hide();
    kdTreeEditor_->hide();

    auto* configureAsRow = new QHBoxLayout;
    configureAsRow->addWidget(new QLabel(QStringLiteral("Configure as"), this));
    configureAsRow->addWidget(configureAs_, 1);
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(new QLabel(QStringLiteral("Method"), this));
    methodRow->addWidget(method_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addLayout(configureAsRow);
    layout->addLayout(methodRow);
    layout->addWidget(gridEditor_);
    layout->addWidget(kernelEditor_);
    layout->addWidget(kdTreeEditor_);

    // activated fires on a user's choice, even of the entry already selected, and not on
    // setCurrentIndex(). So methodActivated() can set the box without calling itself again, and
    // picking the same configuration twice loads it twice.
    connect(method_, &QComboBox::activated, this, &SVXDensityMappingConfigEditor::methodActivated);
    connect(configureAs_, &QComboBox::activated, this, &SVXDensityMappingConfigEditor::existingConfigActivated);
    connect(gridEditor_, &SVXDensityMappingGridEditor::boundingBoxChanged, this,
            &SVXDensityMappingConfigEditor::boundingBoxChanged);
    connect(gridEditor_, &SVXDensityMappingGridEditor::gridChanged, this, &SVXDensityMappingConfigEditor::gridChanged);
}

SVXDensityMappingConfigEditor::~SVXDensityMappingConfigEditor() = default;

void SVXDensityMappingConfigEditor::setMinimumBoundingBox(const BoundingBox<float>& box)
{
    gridEditor_->setMinimumBoundingBox(box);
}

void SVXDensityMappingConfigEditor::addExistingConfig(const SVXDensityMappingConfig& config)
{
    // The item keeps its own copy, so later changes to the caller's configuration do not show up
    // here; the shapes it lists are still shared pointers. Equal names are listed separately.
    configureAs_->addItem(config.getName(), QVariant::fromValue(config));
}

// Reads both parameter editors whichever method is selected, hidden or not. Name, shapes, mask
// shapes and kernel type keep their constructor defaults, so the caller fills in the name and the
// shapes.
SVXDensityMappingConfig SVXDensityMappingConfigEditor::getConfig() const
{
    SVXDensityMappingConfig config;
    config.setMethod(static_cast<DensityMappingMethod>(method_->currentIndex()));
    config.setGrid(gridEditor_->getGrid());
    config.setNeighbourRank(kdTreeEditor_->neighbourRank());
    config.setBandwidth(kernelEditor_->bandwidth());
    return config;
}

void SVXDensityMappingConfigEditor::setConfig(const SVXDensityMappingConfig& config)
{
    // Goes through the slot rather than setting the box directly, so that the visible parameter
    // editor changes with the method.
    methodActivated(config.getMethod());
    gridEditor_->setGrid(config.getGrid());
}

// The number is both the box's index and the enum value. Both editors are hidden first, so at most
// one is shown afterwards and Histogram shows neither.
void SVXDensityMappingConfigEditor::methodActivated(int method)
{
    method_->setCurrentIndex(method);
    kernelEditor_->hide();
    kdTreeEditor_->hide();
    if (method == DensityMappingKernel) kernelEditor_->show();
    if (method == DensityMappingPoisson) kdTreeEditor_->show();
}

void SVXDensityMappingConfigEditor::existingConfigActivated(int index)
{
    // Rejects -1, Qt's index for no entry, and anything past the end.
    if (index < 0 || index >= configureAs_->count()) return;
    const SVXDensityMappingConfig config = configureAs_->itemData(index).value<SVXDensityMappingConfig>();
    setConfig(config);
}
