#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace NSModelFoundation {

namespace {

// The dispatch stack shared by the sends of one thread (a thread's senders
// and listeners are its own).  Senders and listeners destroyed after the
// thread's stack (late at process exit) get a stack that is never
// destroyed.
thread_local bool t_stackEnded = false;
struct ThreadStack {
  std::vector<ChangeListener*> entries;
  ~ThreadStack() { t_stackEnded = true; }
};
thread_local ThreadStack t_stack;

std::vector<ChangeListener*>& DispatchStack() {
  if (t_stackEnded) {
    static auto* late = new std::vector<ChangeListener*>;
    return *late;
  }
  return t_stack.entries;
}

// Puts the dispatch stack back to its height at the start of a send, however
// the send ends (normally all collected entries are taken off already; after
// an exception the uncalled ones are dropped here).
class StackRestorer {
 public:
  explicit StackRestorer(std::vector<ChangeListener*>& stack)
      : stack_(stack), height_(stack.size()) {}
  ~StackRestorer() {
    if (stack_.size() > height_) stack_.resize(height_);
  }
  StackRestorer(const StackRestorer&) = delete;
  StackRestorer& operator=(const StackRestorer&) = delete;
  std::size_t height() const { return height_; }

 private:
  std::vector<ChangeListener*>& stack_;
  std::size_t height_;
};

}  // namespace

const ChangeId ChangeSender::kObjectDestroyed("The object is about to be destroyed");

ChangeListener::~ChangeListener() {
  // A listener destroyed while a send holds it must not be called any more.
  for (ChangeListener*& entry : DispatchStack()) {
    if (entry == this) entry = nullptr;
  }
}

ChangeSender::~ChangeSender() {
  for (SendFrame* frame = send_frames_; frame; frame = frame->outer) frame->destroyed = true;
  if (has_listeners_) sendMsg(kObjectDestroyed);
}

void ChangeSender::registrationChanged(const std::set<Change>&, const std::set<Change>&) {}

bool ChangeSender::insert(ChangeListener* listener, const Change& change) {
  auto range = by_listener_.equal_range(listener);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == change) return false;
  }
  by_listener_.emplace(listener, change);
  // Equal keys go to the end of their range: listeners keep insertion order.
  by_change_.emplace(change, listener);
  send_index_valid_ = false;
  registered_.insert(change);
  has_listeners_ = true;
  return true;
}

// The registered changes are copied for registrationChanged only when the
// operation changes them; otherwise before and after are the same set.

void ChangeSender::addListener(ChangeListener* listener, const Change& change) {
  if (registered_.count(change)) {
    insert(listener, change);
    registrationChanged(registered_, registered_);
    return;
  }
  const std::set<Change> before = registered_;
  insert(listener, change);
  registrationChanged(before, registered_);
}

void ChangeSender::addListenerForChanges(ChangeListener* listener,
                                         const std::set<Change>& changes) {
  const bool known = std::all_of(changes.begin(), changes.end(),
                                 [this](const Change& c) { return registered_.count(c) != 0; });
  if (known) {
    for (const Change& change : changes) insert(listener, change);
    registrationChanged(registered_, registered_);
    return;
  }
  const std::set<Change> before = registered_;
  for (const Change& change : changes) insert(listener, change);
  registrationChanged(before, registered_);
}

void ChangeSender::removeListener(ChangeListener* listener) {
  std::vector<Change> gone;  // changes left without listeners
  const auto mine = by_listener_.equal_range(listener);
  for (auto entry = mine.first; entry != mine.second; ++entry) {
    // Each pair is registered once.  Its change's listeners are searched
    // from both ends: the points of an object register in order and go
    // first-first or last-first, so the entry is found at once instead of
    // after a scan of every registration.
    const Change& change = entry->second;
    const auto range = by_change_.equal_range(change);
    for (auto front = range.first, back = range.second; front != back; ++front) {
      if (front->second == listener) {
        by_change_.erase(front);
        break;
      }
      if (--back == front) break;
      if (back->second == listener) {
        by_change_.erase(back);
        break;
      }
    }
    if (by_change_.find(change) == by_change_.end()) gone.push_back(change);
  }
  by_listener_.erase(mine.first, mine.second);
  has_listeners_ = !by_listener_.empty();
  send_index_valid_ = false;
  if (gone.empty()) {
    registrationChanged(registered_, registered_);
    return;
  }
  const std::set<Change> before = registered_;
  for (const Change& change : gone) registered_.erase(change);
  registrationChanged(before, registered_);
}

void ChangeSender::removeListenerForChanges(ChangeListener* listener,
                                            const std::set<Change>& changes) {
  // regenerateInfo builds the registered changes anew.
  const std::set<Change> before = std::move(registered_);
  registered_.clear();
  auto range = by_listener_.equal_range(listener);
  for (auto it = range.first; it != range.second;) {
    if (changes.count(it->second)) {
      it = by_listener_.erase(it);
    } else {
      ++it;
    }
  }
  regenerateInfo();
  registrationChanged(before, registered_);
}

void ChangeSender::regenerateInfo() {
  by_change_.clear();
  registered_.clear();
  for (const auto& entry : by_listener_) {
    by_change_.emplace(entry.second, entry.first);
    registered_.insert(entry.second);
  }
  has_listeners_ = !by_listener_.empty();
  send_index_valid_ = false;
}

void ChangeSender::buildSendIndex() const {
  send_slots_.clear();
  send_listeners_.clear();
  for (const auto& entry : by_change_) {
    const ChangeId* id = &entry.first.getId();
    const auto at = static_cast<std::uint32_t>(send_listeners_.size());
    if (send_slots_.empty() || send_slots_.back().id != id) send_slots_.push_back({id, at, at});
    send_listeners_.push_back(entry.second);
    send_slots_.back().end = at + 1;
  }
  send_index_valid_ = true;
}

bool ChangeSender::isRegistered(const Change& change) const {
  return registered_.count(change) != 0;
}

void ChangeSender::sendMsg(const Change& change) const {
  // The change may live in this sender, which a listener may destroy.
  const Change sent = change;
  if (!send_index_valid_) buildSendIndex();
  const ChangeId* id = &sent.getId();
  for (const SendSlot& slot : send_slots_) {
    if (slot.id == id) {
      dispatch(send_listeners_.data() + slot.begin, slot.end - slot.begin, sent);
      return;
    }
  }
}

void ChangeSender::dispatch(ChangeListener* const* first, std::size_t count,
                            const Change& sent) const {
  if (count == 1) {
    // One listener needs no room on the stack: nothing is read after it.
    (*first)->receiveMsg(*this, sent);
    return;
  }
  std::vector<ChangeListener*>& stack = DispatchStack();
  StackRestorer restorer(stack);
  stack.insert(stack.end(), first, first + count);
  // From here on no field of this sender is read.
  while (stack.size() > restorer.height()) {
    ChangeListener* listener = stack.back();
    stack.pop_back();
    if (listener) listener->receiveMsg(*this, sent);
  }
}

void ChangeSender::sendMsgs(const std::set<Change>& changes) const {
  SendFrame frame{false, send_frames_};
  send_frames_ = &frame;
  try {
    for (const Change& change : changes) {
      sendMsg(change);
      if (frame.destroyed) return;
    }
  } catch (...) {
    if (!frame.destroyed) send_frames_ = frame.outer;
    throw;
  }
  send_frames_ = frame.outer;
}

}  // namespace NSModelFoundation
