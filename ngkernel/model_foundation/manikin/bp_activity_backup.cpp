/*
 * Writes the recorded body point names and the attribute list into one element and reads them
 * back. The element constructor delegates to the empty one first, so restore works on initialised
 * members.
 */
#include "ngkernel/model_foundation/manikin/bp_activity_backup.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterBPActivityBackup(BPActivityBackup::getClassName(),
                                                 &BPActivityBackup::create,
                                                 typeid(BPActivityBackup));

}  // namespace

BPActivityBackup::BPActivityBackup() : Storable("", "") {}

BPActivityBackup::BPActivityBackup(const BPActivityBackup& other)
    : Storable(other),
      ChangeListener(other),
      names_(other.names_),
      attributes_(other.attributes_) {}

BPActivityBackup::BPActivityBackup(const IModelNode& node, const std::string&)
    : BPActivityBackup() {
  restore(node);
}

BPActivityBackup::~BPActivityBackup() = default;

Storable* BPActivityBackup::create(const IModelNode& node, const std::string& prefix) {
  return new BPActivityBackup(node, prefix);
}

void BPActivityBackup::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode self = node.createChild(getClassName(), type);
  for (const std::string& name : names_) {
    // The set iterates in sorted order, so equal records give the same sequence of entries.
    self.createChild("NameEntry", OModelNode::Member).setAttribute("GenericName", name);
  }
  // restore finds this list by AttrList's class name among the direct members of the element.
  attributes_.save(self, OModelNode::Member, true);
}

void BPActivityBackup::restore(const IModelNode& node) {
  // Clearing first makes this a replacement, not a merge. A name that occurs twice in the element
  // is kept once.
  names_.clear();
  for (const IModelNode& entry : node.getMemberNodes("NameEntry")) {
    names_.insert(entry.getStringAttribute("GenericName"));
  }
  attributes_.restore(node.getMemberNode(AttrList::getClassName()));
}

void BPActivityBackup::receiveMsg(const ChangeSender&, const Change&) {}

}  // namespace NSModelFoundation
