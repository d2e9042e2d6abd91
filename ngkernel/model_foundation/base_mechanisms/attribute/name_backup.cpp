/*
 * Keeps a map from user-defined to generic body point names and moves it into and out of model
 * files. The registration object ties the class name to create during static initialisation, so a
 * reader can build a backup from its stored element. That path runs through the node constructor
 * into restore, which must use the same entry and attribute names as save.
 */
#include "ngkernel/model_foundation/base_mechanisms/attribute/name_backup.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterNameBackup(NameBackup::getClassName(), &NameBackup::create,
                                           typeid(NameBackup));

}  // namespace

NameBackup::NameBackup() : Storable("", "") {}

NameBackup::NameBackup(const NameBackup& other)
    : Storable(other),
      ChangeListener(other),
      names_(other.names_),
      manikin_(other.manikin_),
      pending_(other.pending_) {}

// Delegation completes the object before restore runs, so an exception from restore still runs the
// destructor.
NameBackup::NameBackup(const IModelNode& node, const std::string&) : NameBackup() { restore(node); }

NameBackup::~NameBackup() = default;

Storable* NameBackup::create(const IModelNode& node, const std::string& prefix) {
  return new NameBackup(node, prefix);
}

void NameBackup::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode self = node.createChild(getClassName(), type);
  for (const auto& entry : names_) {
    // One child per pair, since user-defined names are data and not element names.
    OModelNode name = self.createChild("NameEntry", OModelNode::Member);
    name.setAttribute("UserdefName", entry.first);
    name.setAttribute("GenericName", entry.second);
  }
  attributes_.save(self, OModelNode::Member, true);
}

void NameBackup::restore(const IModelNode& node) {
  for (const IModelNode& entry : node.getMemberNodes("NameEntry")) {
    names_[entry.getStringAttribute("UserdefName")] = entry.getStringAttribute("GenericName");
  }
  manikin_ = nullptr;
  pending_ = false;
  attributes_.restore(node.getMemberNode(AttrList::getClassName()));
}

void NameBackup::receiveMsg(const ChangeSender&, const Change&) { manikin_ = nullptr; }

}  // namespace NSModelFoundation
