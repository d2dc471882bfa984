/*
 * Keeps the dialog's widgets consistent with each other and computes the resampling figures. A
 * change of the stack selection rebuilds the list of shared structures, which this class owns and
 * which the structure panel hands back by reference; a changed reference flag then switches the
 * strategy panel, and the OK button is re-evaluated after either and after a name change.
 * Resampling goes both ways: from height and width to the error, and from a wished error to a
 * height and width. Both reconstruct the curves of the chosen stacks afresh for each structure.
 */
#include "gui/normalisation/svxfusionconfigdialogmediator.h"

#include <algorithm>
#include <string>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "geometry/curvestack.h"
#include "geometry/shape.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/framework/svxstackserver.h"
#include "gui/framework/svxwaitcursor.h"
#include "gui/normalisation/svxfusionconfigdialogstructurepanel.h"
#include "gui/normalisation/svxfusionstrategypanel.h"
#include "gui/normalisation/svxfusionwidthsearch.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackreconstruction.h"

namespace {

// A model of closed contours with at least one item.
bool isSurfaceModel(const Model& model)
{
    const ModelProperties& properties = model.getProperties();
    return properties.definesGeometry() && properties.getGeometry() == Polygon && model.getNumItems() > 0;
}

// The vertex count of the model's longest contour, 0 without items. As the default width it gives
// no contour fewer points than it was drawn with.
int largestItem(const Model& model)
{
    int vertices = 0;
    for (int i = 0; i < model.getNumItems(); ++i) vertices = std::max(vertices, model.getItem(i)->getSize());
    return vertices;
}

struct Candidate {
    std::string name;
    int height;
    int width;
};

std::vector<const CurveStack<float>*> pointers(const std::vector<std::unique_ptr<CurveStack<float>>>& instances)
{
    std::vector<const CurveStack<float>*> out;
    for (const auto& instance : instances) out.push_back(instance.get());
    return out;
}

// Six significant digits: 0.0123456789 becomes 0.0123457.
QString number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}

} // namespace

SVXFusionConfigDialogMediator::SVXFusionConfigDialogMediator(QWidget* parent)
    : QObject(parent), name_(nullptr), stacks_(nullptr), structurePanel_(nullptr), strategyPanel_(nullptr), ok_(nullptr)
{
}

SVXFusionConfigDialogMediator::~SVXFusionConfigDialogMediator() = default;

void SVXFusionConfigDialogMediator::initialize()
{
    name_->setText(QStringLiteral("normalization"));
    name_->selectAll();
    SVXStackServer& server = SVXStackServer::stackServer;
    // The list is filled before the signals are connected, so no handler here runs for it; the
    // call at the end sets the button's first state.
    for (int i = 0; i < server.getNumStacks(); ++i) stacks_->addStack(*server.getStack(i));

    connect(name_, &QLineEdit::textChanged, this, &SVXFusionConfigDialogMediator::updateOkButton);
    connect(stacks_, &SVXStackListWidget::selectionChanged, this, &SVXFusionConfigDialogMediator::selectedStacksChange);
    connect(structurePanel_, &SVXFusionConfigDialogStructurePanel::referenceFlagChanged, this,
            &SVXFusionConfigDialogMediator::referenceFlagChange);
    connect(structurePanel_, &SVXFusionConfigDialogStructurePanel::errorButtonClicked, this,
            &SVXFusionConfigDialogMediator::computeResamplingErrors);
    connect(structurePanel_, &SVXFusionConfigDialogStructurePanel::resamplingValuesChanged, this,
            &SVXFusionConfigDialogMediator::resamplingValuesChange);
    connect(structurePanel_, &SVXFusionConfigDialogStructurePanel::resamplingErrorChanged, this,
            &SVXFusionConfigDialogMediator::computeResamplingValuesFromError);
    updateOkButton();
}

std::vector<SVXFusionConfigDialogMediator::Structure> SVXFusionConfigDialogMediator::structures() const
{
    std::vector<Structure> out;
    out.reserve(structures_.size());
    for (const Entry& entry : structures_) out.push_back(*entry.structure);
    return out;
}

std::vector<SVXStack*> SVXFusionConfigDialogMediator::selectedStacks() const
{
    std::vector<SVXStack*> chosen;
    const QListWidget& list = stacks_->list();
    // Walks the rows rather than the selection, so the order is the list's and not that of the
    // clicks; the first stack chosen here decides the candidates in selectedStacksChange().
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* item = list.item(row);
        if (item->isSelected()) chosen.push_back(item->data(Qt::UserRole).value<SVXStack*>());
    }
    return chosen;
}

bool SVXFusionConfigDialogMediator::isStrategyEnabled() const
{
    // Asks about the panel and its parents below the window, so the answer holds even while the
    // whole dialog is disabled.
    return strategyPanel_->isEnabledTo(strategyPanel_->window());
}

// Gives one curve stack per matching surface model, so a stack with two such models of the name
// can contribute two. The caller owns the results.
std::vector<std::unique_ptr<CurveStack<float>>>
SVXFusionConfigDialogMediator::surfaceStructureInstances(const Structure& structure) const
{
    std::vector<std::unique_ptr<CurveStack<float>>> instances;
    StackReconstruction<float> reconstruction;
    for (const SVXStack* stack : selectedStacks()) {
        reconstruction.setStack(*stack);
        for (int m = 0; m < stack->getNumModels(); ++m) {
            const Model& model = *stack->getModel(m);
            // A second model of the name drawn as open contours or points has no
            // surface to resample.
            if (model.getName() != structure.getName() || !isSurfaceModel(model)) continue;
            std::unique_ptr<Shape<float>> shape(reconstruction.apply(model));
            // Ownership passes on only once the cast has succeeded; a shape of another kind stays
            // with the smart pointer and is deleted.
            if (auto* curves = dynamic_cast<CurveStack<float>*>(shape.get())) {
                shape.release();
                instances.emplace_back(curves);
            }
        }
    }
    return instances;
}

void SVXFusionConfigDialogMediator::computeResamplingErrorFromValues(Structure& structure)
{
    const auto instances = surfaceStructureInstances(structure);
    structure.setResamplingError(SVXFusionWidthSearch::largestError(
        pointers(instances), structure.getResamplingHeight(), structure.getResamplingWidth()));
}

void SVXFusionConfigDialogMediator::updateOkButton()
{
    // A name of blanks only counts as empty. With the strategy off a single stack will do; with it
    // on there must be two, and a template registration also needs its reference stack.
    ok_->setEnabled([this] {
        if (name_->text().simplified().isEmpty()) return false;
        const std::vector<SVXStack*> chosen = selectedStacks();
        if (chosen.empty()) return false;
        if (!isStrategyEnabled()) return true;
        if (chosen.size() < 2) return false;
        const SVXFusionStrategy strategy = strategyPanel_->getFusionStrategy();
        if (strategy.isRegistration() && strategy.getRegistrationAlgorithm() == SVXFusionTemplateRegistration)
            return !strategy.getReferenceStack().isEmpty();
        return true;
    }());
}

void SVXFusionConfigDialogMediator::selectedStacksChange()
{
    const std::vector<SVXStack*> chosen = selectedStacks();
    std::vector<Candidate> candidates;
    // With fewer than two stacks there is nothing to share, so the list stays empty and both
    // panels end up off.
    if (chosen.size() >= 2) {
        const SVXStack& first = *chosen.front();
        for (int m = 0; m < first.getNumModels(); ++m) {
            const Model& model = *first.getModel(m);
            // Each name once: that of its first model.
            if (first.findModel(model.getName()) != m || !isSurfaceModel(model)) continue;
            candidates.push_back({model.getName(), model.getNumItems(), largestItem(model)});
        }
        for (std::size_t k = 1; k < chosen.size(); ++k) {
            const SVXStack& stack = *chosen[k];
            // Backwards, because erasing an element shifts only those after it, which have been
            // visited already.
            for (std::size_t c = candidates.size(); c-- > 0;) {
                const int index = stack.findModel(candidates[c].name);
                if (index < 0 || !isSurfaceModel(*stack.getModel(index))) {
                    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(c));
                    continue;
                }
                const Model& model = *stack.getModel(index);
                // The largest counts over all chosen stacks win: 12 contours of up to 80 points in
                // one and 15 of up to 60 in another give 15 by 80.
                candidates[c].height = std::max(candidates[c].height, model.getNumItems());
                candidates[c].width = std::max(candidates[c].width, largestItem(model));
            }
        }
    }

    // The panel lets go of the structures before they are deleted.
    structurePanel_->clear();
    structures_.clear();
    for (const Candidate& candidate : candidates) {
        auto structure = std::make_unique<Structure>();
        structure->setName(candidate.name);
        structure->setResamplingHeight(candidate.height);
        structure->setResamplingWidth(candidate.width);
        // A negative error means not computed yet; computeResamplingErrors() fills in only these.
        structure->setResamplingError(-1.0f);
        structure->setReference(false);
        structurePanel_->appendStructure(*structure);
        // The panel was given this very object; moving the pointer or growing the vector leaves
        // the object where it is. The sizes kept beside it are the defaults for restoreSizes().
        structures_.push_back({std::move(structure), candidate.height, candidate.width});
    }
    strategyPanel_->setStacks(chosen);
    structurePanel_->setEnabled(!structures_.empty());
    strategyPanel_->setEnabled(false);
    updateOkButton();
}

void SVXFusionConfigDialogMediator::referenceFlagChange(Structure&)
{
    const bool anyReference = std::any_of(structures_.begin(), structures_.end(),
                                          [](const Entry& e) { return e.structure->isReference(); });
    strategyPanel_->setEnabled(anyReference);
    updateOkButton();
}

void SVXFusionConfigDialogMediator::computeResamplingErrors()
{
    SVXGuard::run(dialog(), [this] {
        const SVXWaitCursor cursor;
        for (Structure* structure : structurePanel_->selectedStructures()) {
            if (structure->getResamplingError() >= 0.0f) continue;
            computeResamplingErrorFromValues(*structure);
            structurePanel_->updateStructure(*structure);
        }
    });
}

void SVXFusionConfigDialogMediator::resamplingValuesChange(Structure&) {}

void SVXFusionConfigDialogMediator::computeResamplingValuesFromError(Structure& structure)
{
    // The wished error arrives in the structure itself; it is read out first because the achieved
    // error replaces it below.
    const float wished = structure.getResamplingError();
    SVXFusionWidthSearch::Result result;
    const bool found = SVXGuard::run(dialog(), [&] {
        const SVXWaitCursor cursor;
        const auto instances = surfaceStructureInstances(structure);
        SVXFusionWidthSearch search(pointers(instances));
        result = search.find(wished);
    });
    // A failed search leaves the wished error in the structure, with sizes that were not found for
    // it, so all three go back to their defaults.
    if (!found) {
        restoreSizes(structure);
        structurePanel_->updateStructure(structure);
        return;
    }
    structure.setResamplingHeight(result.height);
    structure.setResamplingWidth(result.width);
    structure.setResamplingError(result.error);
    structurePanel_->updateStructure(structure);
    if (result.bounded) {
        // The name is joined on after the numbers are filled in, so a percent sign in it is not
        // taken for a placeholder.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Resampling"),
                        QStringLiteral("No resampling width up to %1 points per contour reaches the error %2 for ")
                                .arg(result.width)
                                .arg(number(wished)) +
                            QString::fromLatin1(structure.getName().data(), static_cast<qsizetype>(structure.getName().size())) +
                            QStringLiteral(": the width is %1, with an error of %2.")
                                .arg(result.width)
                                .arg(number(result.error)),
                        QMessageBox::Ok, dialog());
        // Keeps a name that looks like markup from being rendered as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

QWidget* SVXFusionConfigDialogMediator::dialog() const
{
    return qobject_cast<QWidget*>(parent());
}

void SVXFusionConfigDialogMediator::restoreSizes(Structure& structure) const
{
    // The structure is found by address, not by name, so it must be one of those owned here for
    // its sizes to be reset.
    for (const Entry& entry : structures_)
        if (entry.structure.get() == &structure) {
            structure.setResamplingHeight(entry.height);
            structure.setResamplingWidth(entry.width);
        }
    structure.setResamplingError(-1.0f);
}
