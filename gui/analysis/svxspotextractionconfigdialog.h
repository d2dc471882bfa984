#ifndef GUI_ANALYSIS_SVXSPOTEXTRACTIONCONFIGDIALOG_H
#define GUI_ANALYSIS_SVXSPOTEXTRACTIONCONFIGDIALOG_H

#include <QtWidgets/QDialog>

#include "gui/analysis/svxspotextractionconfig.h"
#include "imaging/imagetypes.h"

class SVXChannelEditor;
class SVXSpotExtractionConfigEditor;

// "Find spots": the channel to analyse and the settings of a spot extraction run,
// with Run and Cancel. Without parent.
class SVXSpotExtractionConfigDialog : public QDialog
{
    Q_OBJECT

public:
    SVXSpotExtractionConfigDialog();
    ~SVXSpotExtractionConfigDialog() override;

    void setConfig(const SVXSpotExtractionConfig& config);
    SVXSpotExtractionConfig getConfig() const;
    // The selector shows the channel the stack's images hold.
    void setChannel(const ImageColorContent& content);
    // 0 intensity, 1 red, 2 green, 3 blue.
    int getChannel() const;
    void enableChannelSelector(bool on);

private:
    SVXSpotExtractionConfigEditor* editor_;
    SVXChannelEditor* channel_;
};

#endif
