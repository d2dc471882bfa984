/*
 * Gathers settings, results, progress and buttons in one window, and leaves the analysis to
 * whoever is connected to runClicked. Settings pass straight through to the editor, results to the
 * data set widget. The run reports back through the subject functions, which drive the Run button
 * and the progress bar.
 */
#include "gui/analysis/svxspatialanalysispluginconfigdialog.h"

#include <algorithm>
#include <climits>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/analysis/svxspatialanalysispluginconfig.h"
#include "gui/analysis/svxspatialanalysispluginconfigeditor.h"
#include "gui/framework/svxdatasetwidget.h"

SVXSpatialAnalysisPluginConfigDialog::SVXSpatialAnalysisPluginConfigDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Statistical spatial analysis"));
    editor_ = new SVXSpatialAnalysisPluginConfigEditor(this);
    results_ = new SVXDataSetWidget(this);
    results_->setAlternatingRowColors(true);
    progress_ = new QProgressBar(this);
    run_ = new QPushButton(QStringLiteral("Run"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Buttons in a QDialog are auto-default, so Enter in a field could otherwise start a run or
    // close the dialog.
    run_->setAutoDefault(false);
    cancel_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_);
    layout->addWidget(results_, 1);
    layout->addWidget(progress_);
    layout->addLayout(buttons);

    connect(run_, &QPushButton::clicked, this, &SVXSpatialAnalysisPluginConfigDialog::runClicked);
    // Cancel only rejects the dialog; a run is stopped by whoever listens to finished.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

SVXSpatialAnalysisPluginConfigDialog::~SVXSpatialAnalysisPluginConfigDialog() = default;

void SVXSpatialAnalysisPluginConfigDialog::setConfig(const SVXSpatialAnalysisPluginConfig& config)
{
    editor_->setConfig(config);
}

SVXSpatialAnalysisPluginConfig SVXSpatialAnalysisPluginConfigDialog::getConfig() const { return editor_->getConfig(); }

void SVXSpatialAnalysisPluginConfigDialog::clearResults() { results_->erase(); }

void SVXSpatialAnalysisPluginConfigDialog::setDataSet(const DataSet& data) { results_->setDataSet(data); }

// Events are processed during a run, so an enabled button could start a second run inside the
// first.
void SVXSpatialAnalysisPluginConfigDialog::subjectStarted(const std::string&) { run_->setEnabled(false); }

void SVXSpatialAnalysisPluginConfigDialog::subjectFinished(const std::string&)
{
    run_->setEnabled(true);
    progress_->reset();
}

void SVXSpatialAnalysisPluginConfigDialog::subjectProgressed(const std::string&) {}

void SVXSpatialAnalysisPluginConfigDialog::subjectProgressed(unsigned int done, unsigned int total)
{
    const int maximum = static_cast<int>(std::min<unsigned int>(total, INT_MAX));
    // The maximum goes first because QProgressBar ignores values above it: at its default of 100,
    // slice 101 of 250 would not show.
    if (maximum != progress_->maximum()) progress_->setMaximum(maximum);
    progress_->setValue(static_cast<int>(std::min<unsigned int>(done, INT_MAX)));
}
