// Additional manikin information: pieces of information that a manikin
// keeps in its attribute list and that lose their meaning when some part of
// the manikin changes (the typology a body came from, the file a posture was
// read from, ...).  The information registers with chosen senders (normally
// the manikin) for chosen changes; the first such change reaches the
// derived class through invalidate.  A sender that announces its
// destruction is forgotten, so the information never calls a sender that
// no longer exists.
//
// AddStringInfo is the simplest kind: one string, emptied by the first
// watched change.  It is never written to a model file.
//
// Attributes hold the information through Attribute<AddManikinInfo*>
// (persistent, element "Attribute-AddManikinInfo-Ptr-", the information as
// its one member; a member of another class is refused with
// ModelBaseException 57) and, for string information, through
// Attribute<AddStringInfo*>, derived from it and never persistent.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_ADD_MANIKIN_INFO_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_ADD_MANIKIN_INFO_H

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {

class AddManikinInfo : public Storable, public ChangeListener {
 public:
  // Takes back every registration.
  ~AddManikinInfo() override;

  // Derived classes that are stored write and read their own element.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override = 0;
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override { return getClassName(); }
  // A new object of the derived class; the caller owns it.
  virtual AddManikinInfo* clone() const = 0;

  // "AddManikinInfo", also for derived classes without a class name of
  // their own.
  static std::string getClassName() { return "AddManikinInfo"; }

  // Registers with `sender` for `change` and for "The object is about to be
  // destroyed"; a change registered twice stays one registration.
  void addAsListener(ChangeSender& sender, const Change& change);
  // Takes back the registration for `change`; when it was the last change
  // watched at `sender`, the destruction registration goes too and the
  // sender is forgotten.
  void removeAsListener(ChangeSender& sender, const Change& change);
  // Takes back every registration at every sender.
  void removeAsListener();

  // The senders listened to, in registration order (for diagnosis).
  std::vector<const ChangeSender*> getSenders() const;

 protected:
  // Empty name, no registrations.
  AddManikinInfo();
  // A copy listens to nothing.
  AddManikinInfo(const AddManikinInfo& other);
  AddManikinInfo& operator=(const AddManikinInfo&) = delete;

 private:
  // A destruction message forgets the sender (nothing is called on it);
  // every other change goes to invalidate.
  void receiveMsg(const ChangeSender& sender, const Change& change) override;
  // Called for every watched change that arrives.
  virtual void invalidate(const ChangeSender& sender, const Change& change) = 0;

  using Registration = std::pair<ChangeSender*, std::set<Change>>;
  std::vector<Registration>::iterator findSender(const ChangeSender* sender);

  // Senders in the order they were first registered with.
  std::vector<Registration> registrations_;
};

class AddStringInfo : public AddManikinInfo {
 public:
  explicit AddStringInfo(const std::string& info);
  // Same string, no registrations.
  AddStringInfo(const AddStringInfo& other);

  AddStringInfo* clone() const override { return new AddStringInfo(*this); }

  const std::string& getInfoString() const { return info_; }
  // Replaces the string; the registrations stay as they are.
  void setInfoString(const std::string& info) { info_ = info; }

  // String information is never stored: BasicManikinException 3.
  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  void restore(const IModelNode& node) override;

 private:
  // Empties the string and stops listening.
  void invalidate(const ChangeSender& sender, const Change& change) override;

  std::string info_;
};

using AddManikinInfoAttr = Attribute<AddManikinInfo*>;

// The attribute of string information: an Attribute<AddManikinInfo*> that
// is never persistent, so string information is never saved or read.  It
// shares the base's element name.
template <>
class Attribute<AddStringInfo*, AttrTraits<AddStringInfo*>, 1> : public AddManikinInfoAttr {
 public:
  // Takes over `value`.
  Attribute(const std::string& name, AddStringInfo* value)
      : AddManikinInfoAttr(name, value, false) {}
  Attribute(const Attribute& other) = default;
  Attribute& operator=(const Attribute&) = delete;

  static std::string getClassName() { return AddManikinInfoAttr::getClassName(); }
  // Refuses: string information is not read from model files
  // (BasicManikinException 3).
  static Storable* create(const IModelNode& node, const std::string& prefix);

  AddStringInfo* get() const { return static_cast<AddStringInfo*>(AddManikinInfoAttr::get()); }
  BaseAttr* clone() const override { return new Attribute(*this); }
};

using AddStringInfoAttr = Attribute<AddStringInfo*>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_ADD_MANIKIN_INFO_H
