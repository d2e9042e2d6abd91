// A record of which body points of a manikin are active, by generic name, so
// that the same points can be made active again later in the same manikin or
// in another one with the same names.  It holds no pointer to a manikin or a
// body point: it stays valid when the manikin it was taken from is gone and
// does not follow later changes of that manikin.
//
// Stored form: "BPActivityBackup" with one member "NameEntry" (attribute
// "GenericName") per name in name order, then the attribute list as a member.
//
// The manikin operations are member templates over the manikin type (the
// body model's BasicManikin in the kernel).  Taking a backup needs
// getActiveBodyPoints(), mapNameToGenName(name), getInnerModel().find<P>(name)
// and getAttachedObjects() (each with getName() and find<P>(local name));
// applying one needs find<P>(name).  ManikinExceptionOf names the exception
// type that those operations throw.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BP_ACTIVITY_BACKUP_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BP_ACTIVITY_BACKUP_H

#include <exception>
#include <set>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

class BasicManikinException;

namespace NSModelFoundation {

class BodyPoint;

// The exception of a manikin type: BasicManikinException for the body
// model's manikins.  Code that instantiates the backup's templates for a
// BasicManikin includes that exception's header.
template <class Manikin>
struct ManikinExceptionOf {
  using type = ::BasicManikinException;
};

class BPActivityBackup : public Storable, public ChangeListener {
 public:
  // Generic qualified names of the recorded body points.
  using NameSet = std::set<std::string>;

  // Error number of the manikin exception for a body point that neither the
  // manikin's name maps, nor its inner model, nor an attached object claims.
  static constexpr int kNoGenericName = 3;

  BPActivityBackup();
  // Records the generic names of the manikin's active body points.  Throws
  // the manikin exception kNoGenericName when a point has none.
  template <class Manikin>
  explicit BPActivityBackup(const Manikin& manikin);
  // Copies the names and clones every attribute.
  BPActivityBackup(const BPActivityBackup& other);
  BPActivityBackup& operator=(const BPActivityBackup&) = delete;
  // An empty backup, then restore (the prefix is not used).
  BPActivityBackup(const IModelNode& node, const std::string& prefix);
  ~BPActivityBackup() override;

  static std::string getClassName() { return "BPActivityBackup"; }
  static Storable* create(const IModelNode& node, const std::string& prefix);

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Replaces the names by the "GenericName" of every member "NameEntry" of
  // `node` (the BPActivityBackup element) and restores the attribute list
  // from its member "AttrList".
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return getClassName(); }

  // Never registered with a sender: nothing to do.
  void receiveMsg(const ChangeSender& sender, const Change& change) override;

  // Makes the recorded body points of `manikin` active, in name order.  A
  // name the manikin does not know (or whose lookup throws the manikin
  // exception) is skipped and makes the result false.  Points that are not
  // recorded keep their activity.
  template <class Manikin, class Point = BodyPoint>
  bool restoreActivity(Manikin& manikin) const;

  const NameSet& getNames() const { return names_; }
  const AttrList& getAttrList() const { return attributes_; }
  AttrList& getAttrList() { return attributes_; }

 private:
  // The name under which `point` is recorded: its mapped generic name, else
  // "InnerModel." or the name of the first attached object that finds it
  // under its own name, followed by the point's name.
  template <class Manikin, class Point>
  static std::string genericName(const Manikin& manikin, const Point& point);

  NameSet names_;
  AttrList attributes_;
};

template <class Manikin>
BPActivityBackup::BPActivityBackup(const Manikin& manikin) : BPActivityBackup() {
  for (const auto* point : manikin.getActiveBodyPoints()) {
    names_.insert(genericName(manikin, *point));
  }
}

template <class Manikin, class Point>
std::string BPActivityBackup::genericName(const Manikin& manikin, const Point& point) {
  const std::string& name = point.getName();
  try {
    return manikin.mapNameToGenName(name);
  } catch (const std::exception&) {
    // Not in the name maps: look for the owner that holds the point.
  }
  if (manikin.getInnerModel().template find<Point>(name) == &point) return kInnerModelPrefix + name;
  for (const auto* object : manikin.getAttachedObjects()) {
    if (object->template find<Point>(name) == &point) {
      return object->getName() + Storable::getNameSeparator() + name;
    }
  }
  using Error = typename ManikinExceptionOf<Manikin>::type;
  throw Error(__FILE__, __LINE__, kNoGenericName, "");
}

template <class Manikin, class Point>
bool BPActivityBackup::restoreActivity(Manikin& manikin) const {
  using Error = typename ManikinExceptionOf<Manikin>::type;
  bool result = true;
  for (const std::string& name : names_) {
    Point* point = nullptr;
    try {
      point = manikin.template find<Point>(name);
    } catch (const Error&) {
      point = nullptr;
    }
    if (!point) {
      result = false;
      continue;
    }
    point->setActivity(Point::kActive);
  }
  return result;
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BP_ACTIVITY_BACKUP_H
