/*
 * Takes a snapshot of one type of degree of freedom, either current values or limit intervals,
 * from a manikin or a body part, and writes it back later. The snapshot is held twice: by handle,
 * for the object it came from, and by name, for other objects and for files. While bound, the
 * backup listens at its sender, whose destruction drops the handles and leaves the names. An armed
 * backup writes back in its destructor, and the reset calls disarm it first. Watched attributes
 * are cloned with the values and given back after them, so the information listens again only once
 * the values are set.
 */
#include "ngkernel/model_foundation/manikin/dof_backup.h"

#include <exception>
#include <iostream>
#include <list>
#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

namespace {

constexpr char kDOFInfo[] = "DOFInfo";
constexpr char kName[] = "Name";

[[noreturn]] void Throw(int line, int error) {
  throw BasicManikinException("DOFBackup", line, error, "");
}

// One line at the level "Errors"; never throws and never ends the process
// (it runs in destructors).
void LogError(const std::string& text) noexcept {
  try {
    if (Log* log = Log::tryInstance()) {
      if (log->isEnabled(log->getLogLevelId("Errors"))) log->getStream() << text << std::endl;
    }
  } catch (...) {
    // Reporting must not turn one failure into another.
  }
}

}  // namespace

// ----------------------------------------------------------- value policy

template <>
std::string DOFBackup<double>::getClassName() {
  // The name serves both as the element name in save() and as the registration name at the end of
  // the file, so changing it would leave saved elements without a matching reader.
  return "DOFBackup-double-";
}
template <>
std::string DOFBackup<DOFInterval>::getClassName() {
  return "DOFBackup-DOFInterval-";
}

template <>
double DOFBackup<double>::getValue(const DegreeOfFreedom& dof) {
  return dof.getCurrentValue();
}
template <>
DOFInterval DOFBackup<DOFInterval>::getValue(const DegreeOfFreedom& dof) {
  DOFInterval limits;
  dof.getLimits(limits.first, limits.second);
  return limits;
}

template <>
void DOFBackup<double>::setValue(const DegreeOfFreedom& dof, const double& value) {
  dof.setCurrentValue(value);
}
template <>
void DOFBackup<DOFInterval>::setValue(const DegreeOfFreedom& dof, const DOFInterval& value) {
  dof.setLimits(value.first, value.second);
}

template <>
void DOFBackup<double>::saveValue(const OModelNode& node, const double& value) {
  node.setAttribute("Value", value);
}
template <>
void DOFBackup<DOFInterval>::saveValue(const OModelNode& node, const DOFInterval& value) {
  node.setAttribute("Lower", value.first);
  node.setAttribute("Upper", value.second);
}

template <>
double DOFBackup<double>::restoreAttributeData(const IModelNode& node) {
  return node.getDoubleAttribute("Value");
}
template <>
DOFInterval DOFBackup<DOFInterval>::restoreAttributeData(const IModelNode& node) {
  // Lower is read in a statement of its own because the order in which constructor arguments are
  // evaluated is unspecified.
  const double lower = node.getDoubleAttribute("Lower");
  return DOFInterval(lower, node.getDoubleAttribute("Upper"));
}

// ------------------------------------------------------- construction

template <class T>
DOFBackup<T>::DOFBackup(const WatchedAttributes& watched) : Storable("", ""), watched_(watched) {}

template <class T>
DOFBackup<T>::DOFBackup(BasicManikin& manikin, DegreeOfFreedom::Type type,
                        const WatchedAttributes& watched, bool reset_on_destroy)
    : DOFBackup(watched) {
  backup(manikin, type);
  // The flag is set after the values are taken. The constructor delegates, so an exception from
  // backup() runs the destructor, which must not find a half-filled backup armed by this call.
  reset_on_destroy_ = reset_on_destroy;
  // backup() has already called updateHold(), but before the flag was set, so the hold is worked
  // out again.
  updateHold();
}

template <class T>
DOFBackup<T>::DOFBackup(CompoundBodyPart& part, DegreeOfFreedom::Type type, bool reset_on_destroy)
    : DOFBackup(WatchedAttributes()) {
  backup(part, type);
  // No updateHold() is needed: a backup of a part has no manikin, and changesToHold() is then
  // empty.
  reset_on_destroy_ = reset_on_destroy;
}

template <class T>
DOFBackup<T>::DOFBackup(const IModelNode& node, const WatchedAttributes& watched)
    : DOFBackup(watched) {
  // A backup that was read is bound to nothing, so resetOnDestroy(true) throws until backup()
  // binds it.
  DOFBackup::restore(node);
}

// The copy takes over the armed flag, so a copy of an armed backup also writes back when it is
// destroyed. held_ is not copied because it records the registrations of one listener;
// updateHold() builds the copy's own.
template <class T>
DOFBackup<T>::DOFBackup(const DOFBackup& other)
    : Storable(other),
      ChangeListener(other),
      by_dof_(other.by_dof_),
      by_name_(other.by_name_),
      reset_on_destroy_(other.reset_on_destroy_),
      sender_(other.sender_),
      manikin_(other.manikin_),
      attributes_(other.attributes_),
      watched_(other.watched_) {
  if (sender_) sender_->addListener(this, ChangeSender::kObjectDestroyed);
  updateHold();
}

template <class T>
DOFBackup<T>::~DOFBackup() {
  if (reset_on_destroy_) {
    if (!sender_) {
      // The sender went away (or the backup was read from a file) while the
      // backup was armed: there is nothing to write back to.
      reset_on_destroy_ = false;
      LogError(
          "DOFBackup: armed backup destroyed without the object it belongs to; "
          "the values are not written back");
    } else {
      try {
        // Passing true keeps the hold through the write; unbind() below then removes all
        // registrations at once. An exception must not leave the destructor, as that would end the
        // process.
        writeBack(true);
      } catch (const std::exception& e) {
        LogError(std::string("DOFBackup: writing the values back failed: ") + e.what());
      } catch (...) {
        LogError("DOFBackup: writing the values back failed");
      }
    }
  }
  // This has to follow the write, which needs the sender_ and manikin_ cleared here.
  unbind();
}

template <class T>
Storable* DOFBackup<T>::create(const IModelNode& node, const std::string&) {
  // A backup made this way watches nothing, so attributes it reads are kept and saved again, but
  // restoreAttributes() gives none of them back.
  return new DOFBackup(node, WatchedAttributes());
}

// ------------------------------------------------------------- binding

template <class T>
void DOFBackup<T>::unbind() {
  // The backup's only registrations are at its sender.
  if (sender_) sender_->removeListener(this);
  sender_ = nullptr;
  manikin_ = nullptr;
  held_.clear();
}

// An armed backup of a manikin that will give back additional information
// listens itself for the change each piece will listen for, until it has
// given them back.  The information usually goes (invalidated) during the
// guarded computation and comes back at its end; without the hold the
// manikin would take down and put up again its registrations at every
// degree-of-freedom owner each time.
template <class T>
std::set<Change> DOFBackup<T>::changesToHold() const {
  std::set<Change> held;
  if (!reset_on_destroy_ || !manikin_) return held;
  for (const auto& [name, change] : watched_) {
    const auto* attribute =
        dynamic_cast<const AddManikinInfoAttr*>(attributes_.findAttribute(name));
    // This matches restoreAttributes(), which registers a piece only when the attribute holds one;
    // an empty attribute needs no hold.
    if (attribute && attribute->get()) held.insert(change);
  }
  return held;
}

template <class T>
void DOFBackup<T>::updateHold() {
  std::set<Change> wanted = changesToHold();
  // This return also guards sender_ below. A non-empty wanted set needs manikin_, which is bound
  // together with sender_, and held_ is emptied whenever the sender goes, so past this point
  // sender_ is not null.
  if (wanted == held_) return;
  std::set<Change> added;
  for (const Change& change : wanted) {
    if (!held_.count(change)) added.insert(change);
  }
  // The sum equals the wanted count exactly when everything held is still wanted. Held {A} and
  // wanted {A, B} gives 1 + 1 = 2, so just B is added; held {A, C} and wanted {A, B} gives 1 + 2 =
  // 3, not 2, so C must go and the registrations are rebuilt.
  if (added.size() + held_.size() != wanted.size()) {
    // Something held is let go: the registrations start again from the
    // destruction message (removeListener keeps the order of the others).
    held_.clear();
    sender_->removeListener(this);
    sender_->addListener(this, ChangeSender::kObjectDestroyed);
    added = wanted;
  }
  held_ = std::move(wanted);
  if (!added.empty()) sender_->addListenerForChanges(this, added);
}

template <class T>
void DOFBackup<T>::clearAndBind(ChangeSender* sender, BasicManikin* manikin) {
  by_dof_.clear();
  by_name_.clear();
  // This must run before the new sender is stored, since it removes the listener from the old one.
  unbind();
  sender_ = sender;
  manikin_ = manikin;
  if (sender_) sender_->addListener(this, ChangeSender::kObjectDestroyed);
}

template <class T>
void DOFBackup<T>::receiveMsg(const ChangeSender& sender, const Change& change) {
  // The changes registered by updateHold() arrive here too and are ignored: being registered is
  // their whole purpose.
  if (change != ChangeSender::kObjectDestroyed || &sender != sender_) return;
  // The handles by degree of freedom pointed into the sender; only the
  // values by name remain usable.
  sender_ = nullptr;
  manikin_ = nullptr;
  held_.clear();
  by_dof_.clear();
}

// ---------------------------------------------------------------- backup

template <class T>
void DOFBackup<T>::backup(BasicManikin& manikin, DegreeOfFreedom::Type type) {
  clearAndBind(&manikin, &manikin);
  for (auto it = manikin.begin<DegreeOfFreedom>(), stop = manikin.end<DegreeOfFreedom>();
       it != stop; ++it) {
    if (it->getType() != type) continue;
    const T value = getValue(*it);
    // If two degrees of freedom share a name, the later value wins here, while by_dof_ keeps both.
    by_name_[it->getName()] = value;
    by_dof_.emplace_back(*it, value);
  }
  backupAttributes(manikin);
  updateHold();
}

template <class T>
void DOFBackup<T>::backup(CompoundBodyPart& part, DegreeOfFreedom::Type type) {
  // With no manikin stored, applyToManikin() takes the path by name for each manikin, and no
  // attributes are backed up.
  clearAndBind(&part, nullptr);
  for (auto it = part.begin<DegreeOfFreedom>(), stop = part.end<DegreeOfFreedom>(); it != stop;
       ++it) {
    if (it->getType() != type) continue;
    const T value = getValue(*it);
    by_name_[it->getName()] = value;
    by_dof_.emplace_back(*it, value);
  }
}

template <class T>
void DOFBackup<T>::backupAttributes(const BasicManikin& manikin) {
  for (const auto& [name, change] : watched_) {
    if (const BaseAttr* attribute = manikin.getAttrList().findAttribute(name)) {
      attributes_.addAttribute(attribute->clone(), true);
    }
  }
}

// ----------------------------------------------------------------- apply

template <class T>
void DOFBackup<T>::resetOnDestroy(bool on) {
  // Arming needs an object to write back to; disarming is allowed in either state.
  if (on && !sender_) Throw(__LINE__, BasicManikinException::BACKUP_WITHOUT_MANIKIN);
  reset_on_destroy_ = on;
  updateHold();
}

template <class T>
void DOFBackup<T>::applyValues(const DOFSet* only) const {
  for (const auto& [dof, value] : by_dof_) {
    if (!only || only->count(dof)) setValue(dof, value);
  }
}

template <class T>
void DOFBackup<T>::applyByName(BasicManikin& manikin, const DOFSet* only) const {
  for (const auto& [name, value] : by_name_) {
    // A name for which find() gives null is skipped. An exception from it ends the loop with the
    // earlier values already set.
    const DegreeOfFreedom* dof = manikin.find<DegreeOfFreedom>(name);
    if (dof && (!only || only->count(*dof))) setValue(*dof, value);
  }
}

template <class T>
void DOFBackup<T>::restoreAttributes(BasicManikin& manikin) const {
  for (const auto& [name, change] : watched_) {
    const auto* attribute =
        dynamic_cast<const AddManikinInfoAttr*>(attributes_.findAttribute(name));
    if (!attribute) continue;
    // A fresh clone is handed over so that the backup keeps its own copy and can be applied again.
    auto* copy = static_cast<AddManikinInfoAttr*>(attribute->clone());
    manikin.getAttrList().addAttribute(copy, true);
    if (AddManikinInfo* info = copy->get()) info->addAsListener(manikin, change);
  }
}

template <class T>
void DOFBackup<T>::applyToManikin(BasicManikin& manikin, const DOFSet* only) {
  // The handles belong to the manikin the backup was taken from, so any other one is matched by
  // name. The filter limits the values alone; the attributes are given back in full.
  if (&manikin == manikin_) {
    applyValues(only);
  } else {
    applyByName(manikin, only);
  }
  restoreAttributes(manikin);
}

template <class T>
void DOFBackup<T>::reset() {
  writeBack(false);
}

template <class T>
void DOFBackup<T>::writeBack(bool keep_hold) {
  // Disarming first keeps the destructor from trying again after a failure, and makes
  // changesToHold() empty, so that the updateHold() calls below release the hold.
  reset_on_destroy_ = false;
  if (!sender_) Throw(__LINE__, BasicManikinException::BACKUP_WITHOUT_MANIKIN);
  try {
    applyValues(nullptr);
    if (manikin_) restoreAttributes(*manikin_);
  } catch (...) {
    if (!keep_hold) updateHold();
    throw;
  }
  // Let go only once the information listens again.
  if (!keep_hold) updateHold();
}

template <class T>
void DOFBackup<T>::reset(BasicManikin& manikin) {
  reset_on_destroy_ = false;
  try {
    applyToManikin(manikin, nullptr);
  } catch (...) {
    updateHold();
    throw;
  }
  updateHold();
}

template <class T>
void DOFBackup<T>::reset(BasicManikin& manikin, const DOFSet& dofs) {
  // Writing back a subset still disarms the whole backup, so the destructor will not restore the
  // remaining values.
  reset_on_destroy_ = false;
  try {
    applyToManikin(manikin, &dofs);
  } catch (...) {
    updateHold();
    throw;
  }
  updateHold();
}

template <class T>
void DOFBackup<T>::reset(CompoundBodyPart& part) {
  reset_on_destroy_ = false;
  updateHold();  // no information is given back here
  // A backup of a whole manikin has that manikin as its sender, so resetting one part of it goes
  // by name and touches that part alone. Degrees of freedom without a stored value stay as they
  // are.
  if (&part == sender_) {
    applyValues(nullptr);
    return;
  }
  for (auto it = part.begin<DegreeOfFreedom>(), stop = part.end<DegreeOfFreedom>(); it != stop;
       ++it) {
    auto found = by_name_.find(it->getName());
    if (found != by_name_.end()) setValue(*it, found->second);
  }
}

template <class T>
void DOFBackup<T>::copyTo(BasicManikin& manikin) {
  // Unlike reset(), copying leaves the backup's state as it is, so it refuses an armed backup
  // instead of disarming it.
  if (reset_on_destroy_) Throw(__LINE__, BasicManikinException::BACKUP_WRONG_STATE);
  applyToManikin(manikin, nullptr);
}

template <class T>
void DOFBackup<T>::setValueByName(const std::string& name, const T& value) {
  // A name not yet present is added here but gets no handle, so its value takes effect when
  // applying by name or saving, not when writing back through the handles.
  by_name_[name] = value;
  for (auto& [dof, held] : by_dof_) {
    if (dof.getName() == name) held = value;
  }
}

// ------------------------------------------------------------ persistence

template <class T>
void DOFBackup<T>::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode self = node.createChild(getClassName(), type);
  for (const auto& [name, value] : by_name_) {
    OModelNode entry = self.createChild(kDOFInfo, OModelNode::Member);
    entry.setAttribute(kName, name);
    saveValue(entry, value);
  }
  attributes_.save(self, OModelNode::Member, true);
}

template <class T>
template <class Filter>
void DOFBackup<T>::readEntries(const IModelNode& node, Filter take) {
  // Everything is read before anything changes, so that a bad node leaves
  // the backup as it was.
  ValuesByName values;
  for (const IModelNode& entry : node.getMemberNodes(kDOFInfo)) {
    const std::string name = entry.getStringAttribute(kName);
    // The filter runs before the value is read, so a skipped entry may lack a readable value
    // without failing the restore.
    if (!take(name)) continue;
    const T value = restoreAttributeData(entry);
    // emplace keeps the first of several entries with the same name.
    values.emplace(name, value);
  }
  const std::list<IModelNode> lists = node.getMemberNodes(AttrList::getClassName());
  AttrList attributes(attributes_);
  // With no attribute list, or more than one, the present attributes are kept.
  if (lists.size() == 1) attributes.restore(lists.front());

  clearAndBind(nullptr, nullptr);
  by_name_.swap(values);
  attributes_.swap(attributes);
}

template <class T>
void DOFBackup<T>::restore(const IModelNode& node) {
  readEntries(node, [](const std::string&) { return true; });
}

template <class T>
void DOFBackup<T>::restoreWithBlacklist(const IModelNode& node, const NameSet& names,
                                        bool skip_named) {
  // The comparison picks the direction. With skip_named true, a listed name gives true != true, so
  // it is skipped, and an unlisted one is taken; with skip_named false, just the listed names are
  // taken.
  readEntries(node,
              [&](const std::string& name) { return (names.count(name) != 0) != skip_named; });
}

// The member definitions are in this source file, so these two instantiations are what other files
// link against; another value type would need its own specializations and a line here.
template class DOFBackup<double>;
template class DOFBackup<DOFInterval>;

namespace {

const RegisterStorable kRegisterValues(DOFBackup<double>::getClassName(),
                                       &DOFBackup<double>::create, typeid(DOFBackup<double>));
const RegisterStorable kRegisterLimits(DOFBackup<DOFInterval>::getClassName(),
                                       &DOFBackup<DOFInterval>::create,
                                       typeid(DOFBackup<DOFInterval>));

}  // namespace

}  // namespace NSModelFoundation
