/*
 * Keeps a stack's modified flag, maps and file name in step with what the bus reports. A handler
 * first checks that the event concerns this stack, since events about other stacks arrive too, and
 * then goes through setModified(), which announces the flag. Slice spacing and calibration take a
 * longer path: the maps are recomputed, a stack-level event goes out, and the handler of that
 * event sets the flag.
 */
#include "gui/framework/svxstack.h"

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxposeevent.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "gui/framework/svxstackevent.h"
#include "stack/modelitem.h"
#include "stack/pose.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"

SVXStack::SVXStack()
    : registrationWindowOpen(false), modified_(false),
      reconstruction_(std::make_unique<StackReconstruction<float>>(static_cast<const Stack&>(*this))),
      panoramaServer_(std::make_unique<SVXImageServer>()), history_(std::make_unique<SVXActionHistory>())
{
    panoramaServer_->setAutoDelete(false);
    panoramaServer_->setBaseSize(QSize(256, 256));
}

SVXStack::~SVXStack()
{
    // The history goes first: its actions may still hold slices whose images the
    // panorama server keeps.
    history_->clear();
    history_.reset();
    panoramaServer_.reset();
    reconstruction_.reset();
    // The bus is left in the destructor's body, while this is still a whole SVXStack and its
    // handlers still resolve here.
    SVXEventServer::detach(*this);
}

void SVXStack::setFilename(const std::string& name)
{
    if (name == filename_) return;
    filename_ = name;
    SVXStackFileNameEvent event(*this);
    notifyEvent(event);
}

void SVXStack::setModified(bool modified)
{
    // Stored before the event, so that a listener calling isModified() reads the new value.
    modified_ = modified;
    SVXStackModifyEvent event(*this);
    notifyEvent(event);
}

bool SVXStack::write(const std::string& name)
{
    StackWriter writer;
    if (!writer.write(*this, name)) return false;
    // The flag falls before the name event, so listeners to the new name find an unmodified stack;
    // writing under the current name sends the modify event alone.
    setModified(false);
    setFilename(name);
    return true;
}

void SVXStack::updateReconstruction() { reconstruction_->computeMaps(); }

bool SVXStack::owns(const ModelItem& item) const
{
    const StackSlice* slice = item.getSlice();
    // An item without a slice belongs to no stack; the null test comes first because getStack() is
    // called on the slice.
    return slice && slice->getStack() == this;
}

void SVXStack::stackNameEvent(SVXStackNameEvent& event)
{
    if (&event.getStack() == this) setModified(true);
}

void SVXStack::stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event)
{
    if (&event.getStack() == this) setModified(true);
}

void SVXStack::stackImageCalibrationEvent(SVXStackImageCalibrationEvent& event)
{
    if (&event.getStack() == this) setModified(true);
}

void SVXStack::sliceAnnotationEvent(SVXSliceAnnotationEvent& event)
{
    if (event.getSlice().getStack() == this) setModified(true);
}

void SVXStack::processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& action)
{
    if (&action.getStack() == this) setModified(true);
}

void SVXStack::sliceNameEvent(SVXSliceNameEvent& event)
{
    if (event.getSlice().getStack() == this) setModified(true);
}

void SVXStack::sliceSpacingEvent(SVXSliceSpacingEvent& event)
{
    if (event.getSlice().getStack() != this) return;
    // The maps come first, so that whoever receives the stack event reads values that fit the new
    // spacing. The flag is left to stackSliceSpacingEvent(), which sets it when that event
    // arrives.
    updateReconstruction();
    SVXStackSliceSpacingEvent stackEvent(*this);
    notifyEvent(stackEvent);
}

void SVXStack::sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event)
{
    if (event.getSlice().getStack() != this) return;
    updateReconstruction();
    SVXStackImageCalibrationEvent stackEvent(*this);
    notifyEvent(stackEvent);
}

void SVXStack::modelCreateEvent(SVXModelCreateEvent& event)
{
    // Position 0 is a valid hit, hence >= 0. The model must already be in the stack when its
    // creation is announced, or the flag stays as it was.
    if (findModel(&event.getModel()) >= 0) setModified(true);
}

void SVXStack::modelDeleteEvent(SVXModelDeleteEvent& event)
{
    // Deletion has to be announced while the stack still lists the model, otherwise the search
    // finds nothing.
    if (findModel(&event.getModel()) >= 0) setModified(true);
}

void SVXStack::modelItemCreateEvent(SVXModelItemCreateEvent& event)
{
    if (!owns(event.getItem())) return;
    setModified(true);
    setLastSegmentedSlice(event.getItem().getSlice()->getName());
}

void SVXStack::modelItemDeleteEvent(SVXModelItemDeleteEvent& event)
{
    if (owns(event.getItem())) setModified(true);
}

void SVXStack::modelItemVertexEvent(SVXModelItemVertexEvent& event)
{
    if (owns(event.getItem())) setModified(true);
}

void SVXStack::modelItemAttributeEvent(SVXModelItemAttributeEvent& event)
{
    if (owns(event.getItem())) setModified(true);
}

void SVXStack::modelItemConvertEvent(SVXModelItemConvertEvent& event)
{
    if (owns(event.getItem())) setModified(true);
}

void SVXStack::poseCreateEvent(SVXPoseCreateEvent& event)
{
    if (event.getPose().getStack() == this) setModified(true);
}

void SVXStack::poseDeleteEvent(SVXPoseDeleteEvent& event)
{
    if (event.getPose().getStack() == this) setModified(true);
}
