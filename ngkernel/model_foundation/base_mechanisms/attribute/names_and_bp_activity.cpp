/*
 * Bundles a name backup and an activity backup so that they are stored and read as one object.
 * Registration under the class name lets a reader call create, whose node constructor starts from
 * empty backups and then calls restore. The nesting written by save is what restore expects: each
 * backup gets its own member node.
 */
#include "ngkernel/model_foundation/base_mechanisms/attribute/names_and_bp_activity.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterNamesAndBPActivity(NamesAndBPActivity::getClassName(),
                                                   &NamesAndBPActivity::create,
                                                   typeid(NamesAndBPActivity));

}  // namespace

NamesAndBPActivity::NamesAndBPActivity() : Storable("", "") {}

NamesAndBPActivity::NamesAndBPActivity(const NameBackup& names, const BPActivityBackup& activity)
    : Storable("", ""), names_(names), activity_(activity) {}

NamesAndBPActivity::NamesAndBPActivity(const IModelNode& node, const std::string&)
    : NamesAndBPActivity() {
  restore(node);
}

NamesAndBPActivity::~NamesAndBPActivity() = default;

Storable* NamesAndBPActivity::create(const IModelNode& node, const std::string& prefix) {
  return new NamesAndBPActivity(node, prefix);
}

void NamesAndBPActivity::save(OModelNode& node, OModelNode::SaveType, bool) const {
  OModelNode self = node.createChild(getClassName(), OModelNode::Member);
  // Passing self as the parent places both backups inside the new element, not beside it.
  names_.save(self, OModelNode::Member, true);
  activity_.save(self, OModelNode::Member, true);
}

void NamesAndBPActivity::restore(const IModelNode& node) {
  // Names come first, so if reading the activity throws, the names have already been changed.
  names_.restore(node.getMemberNode(NameBackup::getClassName()));
  activity_.restore(node.getMemberNode(BPActivityBackup::getClassName()));
}

}  // namespace NSModelFoundation
