// Kinds of change that a change sender announces to its listeners.
//
// A ChangeId is a long-lived constant (a static object), one per kind of
// change; its description is only for reading.  Two ids are the same kind of
// change only when they are the same object: ids with equal descriptions are
// different kinds.  A Change names one kind by referring to its ChangeId and
// compares and orders by that id's identity.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_ID_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_ID_H

#include <functional>
#include <string>

namespace NSModelFoundation {

class ChangeId {
 public:
  explicit ChangeId(const std::string& description) : description_(description) {}
  ~ChangeId() = default;
  // An id is an identity: it is neither copied nor assigned.
  ChangeId(const ChangeId&) = delete;
  ChangeId& operator=(const ChangeId&) = delete;

  const std::string& getDescription() const { return description_; }

  bool operator==(const ChangeId& other) const { return this == &other; }
  bool operator!=(const ChangeId& other) const { return this != &other; }
  bool operator<(const ChangeId& other) const { return std::less<const ChangeId*>()(this, &other); }

 private:
  std::string description_;
};

class Change {
 public:
  // Keeps a reference to `id`, which must outlive the change.
  Change(const ChangeId& id) : id_(&id) {}  // NOLINT: a change is its id

  const ChangeId& getId() const { return *id_; }

  bool operator==(const Change& other) const { return id_ == other.id_; }
  bool operator!=(const Change& other) const { return id_ != other.id_; }
  bool operator<(const Change& other) const { return *id_ < *other.id_; }

 private:
  const ChangeId* id_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_CHANGE_ID_H
