#ifndef GUI_FRAMEWORK_SVXEVENT_H
#define GUI_FRAMEWORK_SVXEVENT_H

class SVXEventClient;

// Base of the events of the bus. Built by the sender in automatic storage and alive
// only while it is delivered; the bus never copies or keeps one.
class SVXEvent
{
public:
    SVXEvent() : sender_(nullptr) {}
    SVXEvent(const SVXEvent&) = delete;
    SVXEvent& operator=(const SVXEvent&) = delete;
    virtual ~SVXEvent();
    // The kind number, 0 to 25, that selects the client handler.
    virtual int type() const = 0;

    void setSender(SVXEventClient& sender) { sender_ = &sender; }
    // Null unless the event was sent through a client.
    SVXEventClient* getSender() const { return sender_; }

private:
    SVXEventClient* sender_;
};

#endif
