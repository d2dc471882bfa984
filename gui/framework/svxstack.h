#ifndef GUI_FRAMEWORK_SVXSTACK_H
#define GUI_FRAMEWORK_SVXSTACK_H

#include <memory>
#include <string>

#include <QtCore/QMetaType>
#include <QtCore/QObject>

#include "gui/framework/svxeventclient.h"
#include "stack/stack.h"
#include "stack/stackreconstruction.h"

class SVXActionHistory;
class SVXImageServer;

// The graphical layer's document: a stack with the file it was read from or written
// to, a modified flag, its undo history, its reconstruction maps and the image server
// of its panorama. Every change announced on the bus about it marks it modified, a
// slice inserted or deleted, done, undone or redone, included.
class SVXStack : public QObject, public Stack, private SVXEventClient
{
    Q_OBJECT

public:
    SVXStack();
    // The history cleared and deleted, the panorama server deleted, the maps
    // released and the bus left, in this order, before the stack's content goes.
    ~SVXStack() override;

    // Sends a file name event only when the name changes.
    void setFilename(const std::string& name);
    const std::string& getFilename() const { return filename_; }
    // Sends a modify event on every call.
    void setModified(bool modified);
    bool isModified() const { return modified_; }
    // Through a stack writer; on success the stack is no longer modified and takes
    // the name. False, and nothing changed, when the writer fails.
    bool write(const std::string& name);

    void updateReconstruction();
    const StackReconstruction<float>& getReconstruction() const { return *reconstruction_; }
    SVXActionHistory& history() { return *history_; }
    SVXImageServer& getPanoramaImageServer() { return *panoramaServer_; }
    const SVXImageServer& getPanoramaImageServer() const { return *panoramaServer_; }

    // Set while a slice registration window works on this stack; kept for that
    // window and the main window only.
    bool registrationWindowOpen;

private:
    void stackNameEvent(SVXStackNameEvent& event) override;
    void stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event) override;
    void stackImageCalibrationEvent(SVXStackImageCalibrationEvent& event) override;
    void sliceAnnotationEvent(SVXSliceAnnotationEvent& event) override;
    void processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& action) override;
    void sliceNameEvent(SVXSliceNameEvent& event) override;
    void sliceSpacingEvent(SVXSliceSpacingEvent& event) override;
    void sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event) override;
    void modelCreateEvent(SVXModelCreateEvent& event) override;
    void modelDeleteEvent(SVXModelDeleteEvent& event) override;
    void modelItemCreateEvent(SVXModelItemCreateEvent& event) override;
    void modelItemDeleteEvent(SVXModelItemDeleteEvent& event) override;
    void modelItemVertexEvent(SVXModelItemVertexEvent& event) override;
    void modelItemAttributeEvent(SVXModelItemAttributeEvent& event) override;
    void modelItemConvertEvent(SVXModelItemConvertEvent& event) override;
    void poseCreateEvent(SVXPoseCreateEvent& event) override;
    void poseDeleteEvent(SVXPoseDeleteEvent& event) override;

    bool owns(const ModelItem& item) const;

    std::string filename_;
    bool modified_;
    std::unique_ptr<StackReconstruction<float>> reconstruction_;
    std::unique_ptr<SVXImageServer> panoramaServer_;
    std::unique_ptr<SVXActionHistory> history_;
};

Q_DECLARE_METATYPE(SVXStack*)

#endif
