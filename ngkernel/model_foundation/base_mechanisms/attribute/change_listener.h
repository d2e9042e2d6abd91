// An object that depends on change senders: it registers with a sender for the
// kinds of change it needs and receives a message for each such change.
//
// The listener keeps no registrations of its own: it must remove them from
// every sender it still knows before it is destroyed.  If it is destroyed while
// a send in progress has collected it but not yet called it, that send skips
// it instead of calling a destroyed object.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_LISTENER_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_LISTENER_H

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_id.h"

namespace NSModelFoundation {

class ChangeSender;

class ChangeListener {
 public:
  virtual ~ChangeListener() = 0;
  // Called by `sender` for every change the listener is registered for.
  virtual void receiveMsg(const ChangeSender& sender, const Change& change) = 0;

 protected:
  ChangeListener() = default;
  ChangeListener(const ChangeListener&) = default;
  ChangeListener& operator=(const ChangeListener&) = default;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_LISTENER_H
