// Value backups of degrees of freedom: one value per degree of freedom of a
// manikin or of a compound body part, kept by degree of freedom (to write
// the values back to the object they came from) and by name (to save them,
// and to apply them to another model by name).
//
// DOFBackup<double> keeps current values (postures, body dimensions);
// DOFBackup<DOFInterval> keeps (lower, upper) limits (posture limits).  The
// value policy of each instance is in the static operations getValue,
// setValue, saveValue and restoreAttributeData.
//
// A backup is a transaction guard: taken from a manikin with reset-on-
// destroy set, it writes the old values (and the watched manikin
// attributes) back when it is destroyed, unless the caller cleared the flag
// after success.  Only a backup bound to a live sender can be armed.  The
// destructor never throws: an armed backup that lost its sender disarms and
// logs one line at the level "Errors".
//
// Along with the values, a backup of a whole manikin copies the watched
// manikin attributes (fixed per kind of backup); applying it gives back
// those that are additional manikin information and registers them with
// the manikin for the change paired with the attribute.
// While armed, such a backup itself listens at the manikin for the change
// of each piece of information it will give back, so that the manikin keeps
// its registrations at the degree-of-freedom owners while the information
// is away (the guarded computation usually invalidates it).
//
// Stored form (element names carry the save-type prefix):
//   <class name>                    "DOFBackup-double-" / "DOFBackup-DOFInterval-"
//     DOFInfo Name=... Value=...    one per name, sorted ("Lower", "Upper" for limits)
//     AttrList                      the copied persistent attributes
// Values are written with 17 significant digits, so they read back exactly.
//
// Errors are BasicManikinException: 4 a backup without its sender is armed
// or reset, 5 copyTo while armed, 1 a qualified name whose owner does not
// exist.  Reading passes the model node's and the registry's errors; a
// failed read leaves the backup as it was.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_DOF_BACKUP_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_DOF_BACKUP_H

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/attribute/attr_list.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"

namespace NSModelFoundation {

class BasicManikin;
class CompoundBodyPart;

// Lower and upper limit of a degree of freedom.
using DOFInterval = std::pair<double, double>;

template <class T>
class DOFBackup : public Storable, private ChangeListener {
 public:
  // Manikin attribute names copied with a manikin backup, each with the
  // change for which the given-back attribute listens to the manikin.
  using WatchedAttributes = std::vector<std::pair<std::string, Change>>;
  using ValuesByName = std::map<std::string, T>;
  using DOFSet = std::set<DegreeOfFreedom>;
  using NameSet = std::set<std::string>;

  // Empty, unbound, not armed.
  explicit DOFBackup(const WatchedAttributes& watched = {});
  // Backs up the degrees of freedom of `type` of the whole manikin and the
  // watched attributes.
  DOFBackup(BasicManikin& manikin, DegreeOfFreedom::Type type, const WatchedAttributes& watched,
            bool reset_on_destroy);
  // Backs up the degrees of freedom of `type` of the part and its sub-parts;
  // no attributes.
  DOFBackup(CompoundBodyPart& part, DegreeOfFreedom::Type type, bool reset_on_destroy);
  // Reads the backup's own element `node`.
  DOFBackup(const IModelNode& node, const WatchedAttributes& watched);
  // Copies values, flag, bound sender, attribute copies and watched list:
  // a copy of an armed backup is armed and bound too.
  DOFBackup(const DOFBackup& other);
  DOFBackup& operator=(const DOFBackup&) = delete;
  // Writes the values back when armed; never throws.
  ~DOFBackup() override;

  static std::string getClassName();
  // From the backup's element, with no watched attributes.
  static Storable* create(const IModelNode& node, const std::string& name);

  // ------------------------------------------------------- value policy
  static T getValue(const DegreeOfFreedom& dof);
  // Current value (clamped by the owner) or both limits.
  static void setValue(const DegreeOfFreedom& dof, const T& value);
  static void saveValue(const OModelNode& node, const T& value);

  // --------------------------------------------------------- operations
  // Replaces the values by those of the manikin's degrees of freedom of
  // `type` (manikin iteration order; a later degree of freedom of an equal
  // name overwrites the name entry) and binds the backup to the manikin.
  void backup(BasicManikin& manikin, DegreeOfFreedom::Type type);
  void backup(CompoundBodyPart& part, DegreeOfFreedom::Type type);

  // Arms or disarms; arming an unbound backup: error 4, flag unchanged.
  void resetOnDestroy(bool on);
  bool getResetOnDestroy() const { return reset_on_destroy_; }

  // Disarms and writes the values back to the bound sender (and, for a
  // manikin, the watched attributes); error 4 when unbound.
  void reset();
  // Disarms and applies the backup to `manikin`: by degree of freedom when
  // it is the bound manikin, otherwise by name (names the manikin cannot
  // resolve are skipped); then gives back the watched attributes.
  virtual void reset(BasicManikin& manikin);
  // As reset(manikin), restricted to the degrees of freedom of `dofs`.
  virtual void reset(BasicManikin& manikin, const DOFSet& dofs);
  // Applies the backup to a compound body part: by degree of freedom when it
  // is the bound sender, otherwise by name to every degree of freedom of the
  // part with a recorded name.
  void reset(CompoundBodyPart& part);
  // As reset(manikin) without touching the flag; error 5 when armed.
  virtual void copyTo(BasicManikin& manikin);

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override;
  // Unbinds and replaces the values by the "DOFInfo" members of the
  // backup's element `node` (the first of a repeated name wins), then
  // restores the attribute copies from a single "AttrList" member.
  void restore(const IModelNode& node) override;
  // As restore, taking a "DOFInfo" only when its name is in `names`
  // (`skip_named` false) or not in it (`skip_named` true).
  virtual void restoreWithBlacklist(const IModelNode& node, const NameSet& names, bool skip_named);
  std::string getClassNameForObject() const override { return getClassName(); }

  const ValuesByName& getValuesByName() const { return by_name_; }
  // The values by degree of freedom, in the order they were taken.
  const std::vector<std::pair<DegreeOfFreedom, T>>& getValuesByDOF() const { return by_dof_; }
  const AttrList& getAttributeCopies() const { return attributes_; }
  const WatchedAttributes& getWatchedAttributes() const { return watched_; }
  // The manikin or body part the values were taken from; null when unbound.
  const ChangeSender* getBoundSender() const { return sender_; }

 protected:
  // Sets the value of a name, creating the name when missing, and of every
  // degree of freedom of that name held by degree of freedom, so that the
  // backup applies the same value by name and by degree of freedom.
  void setValueByName(const std::string& name, const T& value);

 private:
  static T restoreAttributeData(const IModelNode& node);

  void receiveMsg(const ChangeSender& sender, const Change& change) override;
  // Empties the values and binds to `sender` (may be null), manikin being
  // the sender as a manikin or null.
  void clearAndBind(ChangeSender* sender, BasicManikin* manikin);
  void unbind();
  // The changes an armed manikin backup listens for at the manikin while it
  // has additional information to give back, and the registration of them.
  std::set<Change> changesToHold() const;
  void updateHold();
  // reset(); `keep_hold`: the registrations stay for unbind (destructor).
  void writeBack(bool keep_hold);
  template <class Filter>
  void readEntries(const IModelNode& node, Filter take);
  void backupAttributes(const BasicManikin& manikin);
  void restoreAttributes(BasicManikin& manikin) const;
  void applyValues(const DOFSet* only) const;
  void applyByName(BasicManikin& manikin, const DOFSet* only) const;
  void applyToManikin(BasicManikin& manikin, const DOFSet* only);

  std::vector<std::pair<DegreeOfFreedom, T>> by_dof_;
  ValuesByName by_name_;
  bool reset_on_destroy_ = false;
  ChangeSender* sender_ = nullptr;
  BasicManikin* manikin_ = nullptr;
  AttrList attributes_;
  WatchedAttributes watched_;
  std::set<Change> held_;
};

// The value policies of the two instances.
template <>
std::string DOFBackup<double>::getClassName();
template <>
std::string DOFBackup<DOFInterval>::getClassName();
template <>
double DOFBackup<double>::getValue(const DegreeOfFreedom& dof);
template <>
DOFInterval DOFBackup<DOFInterval>::getValue(const DegreeOfFreedom& dof);
template <>
void DOFBackup<double>::setValue(const DegreeOfFreedom& dof, const double& value);
template <>
void DOFBackup<DOFInterval>::setValue(const DegreeOfFreedom& dof, const DOFInterval& value);
template <>
void DOFBackup<double>::saveValue(const OModelNode& node, const double& value);
template <>
void DOFBackup<DOFInterval>::saveValue(const OModelNode& node, const DOFInterval& value);
template <>
double DOFBackup<double>::restoreAttributeData(const IModelNode& node);
template <>
DOFInterval DOFBackup<DOFInterval>::restoreAttributeData(const IModelNode& node);

extern template class DOFBackup<double>;
extern template class DOFBackup<DOFInterval>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_DOF_BACKUP_H
