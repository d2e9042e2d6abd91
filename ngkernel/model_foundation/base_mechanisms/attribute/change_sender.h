// Base of every kernel object that announces its changes to listeners.
//
// A listener registers per kind of change (ChangeId).  Sending a change calls
// every listener registered for it, the last registered first.  Sends share
// one process-wide dispatch stack, so a listener may itself send from inside
// receiveMsg: the nested send calls all of its listeners before the outer one
// goes on.  The listeners that receive a message are fixed when the send
// starts; a listener removed during the send still receives it, one added
// during the send does not.  A sender announces its destruction with
// kObjectDestroyed to the listeners it still has.
//
// Single-threaded, like the whole kernel.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_SENDER_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_SENDER_H

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_id.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"

namespace NSModelFoundation {

class ChangeSender {
 public:
  // "The object is about to be destroyed": sent by every sender that still
  // has listeners when it is destroyed.
  static const ChangeId kObjectDestroyed;

  virtual ~ChangeSender() = 0;

  // Registers `listener` for `change`; a pair already registered stays one
  // registration.  registrationChanged is called in either case.
  void addListener(ChangeListener* listener, const Change& change);
  // Registers `listener` for every change of `changes` (in set order) and
  // calls registrationChanged once.
  void addListenerForChanges(ChangeListener* listener, const std::set<Change>& changes);
  // Removes every registration of `listener`.
  void removeListener(ChangeListener* listener);
  // Removes the registrations of `listener` for the changes of `changes`.
  // Afterwards the listeners of each change stand in ascending order of
  // their addresses (the registrations are rebuilt from the per-listener map).
  void removeListenerForChanges(ChangeListener* listener, const std::set<Change>& changes);

  // Calls receiveMsg(*this, change) of every listener registered for `change`,
  // the last registered first.  The sender's own fields are not touched once
  // the listeners are collected, so a listener may destroy the sender.  When a
  // listener throws, the send ends there, the listeners not yet called are not
  // called, and the shared dispatch stack is restored to where it was.
  void sendMsg(const Change& change) const;
  // sendMsg for every change of `changes`, in set order; stops early when a
  // listener destroys the sender.
  void sendMsgs(const std::set<Change>& changes) const;

  bool hasListeners() const { return has_listeners_; }

 protected:
  ChangeSender() = default;
  // Registrations belong to one sender: a copy starts without listeners.
  ChangeSender(const ChangeSender&) : ChangeSender() {}
  ChangeSender& operator=(const ChangeSender&) { return *this; }

  // Called after every registration operation with the registered changes
  // before and after it.  Does nothing here.
  virtual void registrationChanged(const std::set<Change>& before, const std::set<Change>& after);

  // Whether any listener is registered for `change`.
  bool isRegistered(const Change& change) const;

  // Send only when the sender has listeners (one flag test otherwise).
  void notifyListeners(const Change& change) const {
    if (has_listeners_) sendMsg(change);
  }
  void notifyListeners(const std::set<Change>& changes) const {
    if (has_listeners_) sendMsgs(changes);
  }

 private:
  // Adds the pair unless present; true when it was added.
  bool insert(ChangeListener* listener, const Change& change);
  // Rebuilds the per-change registrations, the registered changes and the
  // has-listeners flag from the per-listener registrations.
  void regenerateInfo();
  // Brings the send index up to date with the per-change registrations.
  void buildSendIndex() const;
  // Calls the `count` listeners from `first` on, the last first (see sendMsg).
  void dispatch(ChangeListener* const* first, std::size_t count, const Change& sent) const;

  // One per sendMsgs running on this sender (they may nest); the destructor
  // marks them all, so that they stop instead of using a destroyed sender.
  struct SendFrame {
    bool destroyed;
    SendFrame* outer;
  };

  // The listeners of one change in the send index: send_listeners_[begin]
  // up to [end), in the order of by_change_.
  struct SendSlot {
    const ChangeId* id;
    std::uint32_t begin;
    std::uint32_t end;
  };

  std::multimap<ChangeListener*, Change> by_listener_;
  std::multimap<Change, ChangeListener*> by_change_;
  std::set<Change> registered_;
  bool has_listeners_ = false;
  // by_change_ laid out flat for sendMsg (a send looks up its change among a
  // few contiguous slots instead of walking the tree, whose nodes lie all
  // over the heap); rebuilt at the first send after a registration changed.
  mutable bool send_index_valid_ = false;
  mutable std::vector<SendSlot> send_slots_;
  mutable std::vector<ChangeListener*> send_listeners_;
  mutable SendFrame* send_frames_ = nullptr;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_SENDER_H
