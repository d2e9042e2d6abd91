// A copy of the user-defined names of a manikin's body points, independent of
// the manikin: saved into a small model file and applied later to the same or
// another manikin of the same body-part structure.
//
// Stored form: "NameBackup" with one member "NameEntry" (attributes
// "UserdefName", "GenericName") per name in name order, then the attribute
// list as a member.
//
// The manikin operations are member templates over the manikin type (the
// body model's BasicManikin in the kernel), which needs getUserDefNames(),
// find<BodyPoint>(name), getAllNames(name), removeUserDefName(name) and
// setUserDefName(generic, user-defined).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_NAME_BACKUP_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_NAME_BACKUP_H

#include <map>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace NSModelFoundation {

class BasicManikin;
class BodyPoint;

class NameBackup : public Storable, public ChangeListener {
 public:
  // User-defined name -> generic name of the body point that carries it.
  using NameMap = std::map<std::string, std::string>;

  NameBackup();
  // A copy of the manikin's user-defined names.
  template <class Manikin>
  explicit NameBackup(const Manikin& manikin) : NameBackup() {
    names_ = manikin.getUserDefNames();
  }
  // Copies the names; the copy's attribute list starts empty.
  NameBackup(const NameBackup& other);
  NameBackup& operator=(const NameBackup&) = delete;
  // An empty backup, then restore (the prefix is not used).
  NameBackup(const IModelNode& node, const std::string& prefix);
  ~NameBackup() override;

  static std::string getClassName() { return "NameBackup"; }
  static Storable* create(const IModelNode& node, const std::string& prefix);

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Adds the entries of `node` (the NameBackup element; an entry of a known
  // user-defined name overwrites it) and restores the attribute list from
  // its member "AttrList".
  void restore(const IModelNode& node) override;
  std::string getClassNameForObject() const override { return getClassName(); }

  // Only forgets the manikin; a backup is never registered as a listener.
  void receiveMsg(const ChangeSender& sender, const Change& change) override;

  // Applies the names to `manikin`, in name order.  A generic name the
  // manikin does not know makes the result false and is skipped.  With
  // `check_existing` a name already on its body point is left alone; with
  // `remove_other_names` the body point loses its other user-defined names
  // first.  Each name set or removed sends the manikin's name changes.
  template <class Manikin, class Point = BodyPoint>
  bool restoreNames(Manikin& manikin, bool check_existing, bool remove_other_names) const;

  const NameMap& getNames() const { return names_; }
  const AttrList& getAttrList() const { return attributes_; }
  AttrList& getAttrList() { return attributes_; }

 private:
  // The manikin's body point of that name; null when unknown or the lookup
  // fails.
  template <class Point, class Manikin>
  static Point* findPoint(Manikin& manikin, const std::string& name) {
    try {
      return manikin.template find<Point>(name);
    } catch (const BaseException&) {
      return nullptr;
    }
  }

  NameMap names_;
  AttrList attributes_;
  BasicManikin* manikin_ = nullptr;
  bool pending_ = false;
};

template <class Manikin, class Point>
bool NameBackup::restoreNames(Manikin& manikin, bool check_existing,
                              bool remove_other_names) const {
  bool result = true;
  for (const auto& entry : names_) {
    const std::string& user_name = entry.first;
    const std::string& generic = entry.second;
    Point* point = findPoint<Point>(manikin, generic);
    if (!point) {
      result = false;
      continue;
    }
    if (check_existing && findPoint<Point>(manikin, user_name) == point) continue;
    if (remove_other_names) {
      for (const std::string& other : manikin.getAllNames(generic)) {
        manikin.removeUserDefName(other);
      }
    }
    manikin.setUserDefName(generic, user_name);
  }
  return result;
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_ATTRIBUTE_NAME_BACKUP_H
