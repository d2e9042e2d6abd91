/*
 * Keeps, for each piece of manikin information, a list that pairs a sender with the set of changes
 * watched there, and keeps that list in step with the senders' own listener registrations.
 * Messages come in through receiveMsg, which drops a dying sender from the list and passes other
 * changes to the derived class's invalidate. AddStringInfo answers by emptying its string and
 * unregistering everywhere. Its save, restore and attribute creation throw.
 */
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

template class Attribute<AddManikinInfo*>;

namespace {

// Both attribute types register under "Attribute-AddManikinInfo-Ptr-".  They
// are registered here, in one compilation unit and base first, so that the
// base's registration is the one that holds the name (the registry keeps
// the first).
const RegisterStorable kRegisterInfoAttr(AddManikinInfoAttr::getClassName(),
                                         &AddManikinInfoAttr::create, typeid(AddManikinInfoAttr));
const RegisterStorable kRegisterStringInfoAttr(AddStringInfoAttr::getClassName(),
                                               &AddStringInfoAttr::create,
                                               typeid(AddStringInfoAttr));

}  // namespace

// ------------------------------------------------------- AddManikinInfo

AddManikinInfo::AddManikinInfo() : Storable("", "") {}

// The source's list is not copied because its senders hold the address of the source, not of this
// object.
AddManikinInfo::AddManikinInfo(const AddManikinInfo&) : Storable("", ""), ChangeListener() {}

AddManikinInfo::~AddManikinInfo() { removeAsListener(); }

// Compares addresses and returns end() for an unknown sender. The iterator is invalid once an
// entry is added or erased.
std::vector<AddManikinInfo::Registration>::iterator AddManikinInfo::findSender(
    const ChangeSender* sender) {
  for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
    if (it->first == sender) return it;
  }
  return registrations_.end();
}

void AddManikinInfo::addAsListener(ChangeSender& sender, const Change& change) {
  sender.addListener(this, change);
  // This registration is not recorded in the set, so an empty set means that no requested change
  // is left.
  sender.addListener(this, ChangeSender::kObjectDestroyed);
  auto it = findSender(&sender);
  if (it == registrations_.end()) {
    registrations_.emplace_back(&sender, std::set<Change>());
    // emplace_back may reallocate the vector, so the iterator is taken anew.
    it = registrations_.end() - 1;
  }
  it->second.insert(change);
}

// With A and B watched, removing A takes back only A. Removing B then empties the set, so the
// entry is erased and both B and kObjectDestroyed are taken back. An unknown sender is also asked
// to take back both.
void AddManikinInfo::removeAsListener(ChangeSender& sender, const Change& change) {
  std::set<Change> taken_back{change};
  auto it = findSender(&sender);
  if (it != registrations_.end()) it->second.erase(change);
  if (it == registrations_.end() || it->second.empty()) {
    if (it != registrations_.end()) registrations_.erase(it);
    taken_back.insert(ChangeSender::kObjectDestroyed);
  }
  sender.removeListenerForChanges(this, taken_back);
}

void AddManikinInfo::removeAsListener() {
  // Emptied first, so that a message sent while unregistering finds no
  // registrations to walk.
  std::vector<Registration> registrations;
  registrations.swap(registrations_);
  for (Registration& registration : registrations) registration.first->removeListener(this);
}

std::vector<const ChangeSender*> AddManikinInfo::getSenders() const {
  std::vector<const ChangeSender*> senders;
  for (const Registration& registration : registrations_) senders.push_back(registration.first);
  return senders;
}

void AddManikinInfo::receiveMsg(const ChangeSender& sender, const Change& change) {
  if (change == ChangeSender::kObjectDestroyed) {
    auto it = findSender(&sender);
    // Erasing end() would be undefined behaviour, so an unlisted sender is passed over.
    if (it != registrations_.end()) registrations_.erase(it);
    return;
  }
  // The override may empty the list, as AddStringInfo does, so no iterator into it is held across
  // this call.
  invalidate(sender, change);
}

// -------------------------------------------------------- AddStringInfo

AddStringInfo::AddStringInfo(const std::string& info) : info_(info) {}

AddStringInfo::AddStringInfo(const AddStringInfo& other)
    : AddManikinInfo(other), info_(other.info_) {}

void AddStringInfo::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw BasicManikinException("AddStringInfo", __LINE__, BasicManikinException::INCONSISTENT_DATA,
                              "");
}

void AddStringInfo::restore(const IModelNode&) {
  throw BasicManikinException("AddStringInfo", __LINE__, BasicManikinException::INCONSISTENT_DATA,
                              "");
}

void AddStringInfo::invalidate(const ChangeSender&, const Change&) {
  info_.clear();
  // A string set after this is unwatched until addAsListener is called again.
  removeAsListener();
}

Storable* Attribute<AddStringInfo*, AttrTraits<AddStringInfo*>, 1>::create(const IModelNode&,
                                                                           const std::string&) {
  throw BasicManikinException("AddStringInfo", __LINE__, BasicManikinException::INCONSISTENT_DATA,
                              "");
}

}  // namespace NSModelFoundation
