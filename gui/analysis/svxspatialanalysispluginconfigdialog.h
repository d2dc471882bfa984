#ifndef GUI_ANALYSIS_SVXSPATIALANALYSISPLUGINCONFIGDIALOG_H
#define GUI_ANALYSIS_SVXSPATIALANALYSISPLUGINCONFIGDIALOG_H

#include <string>

#include <QtWidgets/QDialog>

#include "foundation/progressmonitor.h"

class DataSet;
class QProgressBar;
class QPushButton;
class SVXDataSetWidget;
class SVXSpatialAnalysisPluginConfig;
class SVXSpatialAnalysisPluginConfigEditor;

// The "Statistical spatial analysis" dialog: the settings, the results of the last
// run, a progress bar counting slices, and "Run" and "Cancel". As the monitor of a
// run it keeps "Run" disabled until the run ends.
class SVXSpatialAnalysisPluginConfigDialog : public QDialog, public ProgressMonitor
{
    Q_OBJECT

public:
    explicit SVXSpatialAnalysisPluginConfigDialog(QWidget* parent = nullptr);
    ~SVXSpatialAnalysisPluginConfigDialog() override;

    void setConfig(const SVXSpatialAnalysisPluginConfig& config);
    SVXSpatialAnalysisPluginConfig getConfig() const;
    void clearResults();
    void setDataSet(const DataSet& data);

    void subjectStarted(const std::string& message) override;
    void subjectFinished(const std::string& message) override;
    void subjectProgressed(const std::string& message) override;
    void subjectProgressed(unsigned int done, unsigned int total) override;

    SVXSpatialAnalysisPluginConfigEditor& editor() const { return *editor_; }
    SVXDataSetWidget& results() const { return *results_; }
    QProgressBar& progressBar() const { return *progress_; }
    QPushButton& runButton() const { return *run_; }
    QPushButton& cancelButton() const { return *cancel_; }

signals:
    void runClicked();

private:
    SVXSpatialAnalysisPluginConfigEditor* editor_;
    SVXDataSetWidget* results_;
    QProgressBar* progress_;
    QPushButton* run_;
    QPushButton* cancel_;
};

#endif
