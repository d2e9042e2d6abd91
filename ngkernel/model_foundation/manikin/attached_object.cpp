#include "ngkernel/model_foundation/manikin/attached_object.h"

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

BasicManikin& AttachedObject::currentManikin() {
  BasicManikin* manikin = SaveRestoreRegistry::getInstance().findEntity<BasicManikin>("");
  if (!manikin) {
    throw BasicManikinException("AttachedObject", __LINE__, BasicManikinException::NO_MANIKIN, "");
  }
  return *manikin;
}

AttachedObject::AttachedObject(const std::string& name, BasicManikin& manikin)
    : Storable(name, ""), manikin_(&manikin) {
  if (manikin.findAttachedObject(name)) {
    throw BasicManikinException("AttachedObject", __LINE__, BasicManikinException::NAME_IN_USE,
                                name);
  }
  manikin.addAttachedObject(this);
}

AttachedObject::AttachedObject(const IModelNode& node)
    : Storable(node.getStringAttribute("Name"), ""),
      manikin_(&currentManikin()),
      attr_list_(node.getMemberNode("AttrList"), "") {
  // A restored object replaces the one of the same name.
  delete manikin_->findAttachedObject(getName());
  manikin_->addAttachedObject(this);
}

AttachedObject::AttachedObject(const AttachedObject& other)
    : RenderInfoContainer(),
      Storable(other),
      ChangeSender(other),
      manikin_(&currentManikin()),
      attr_list_(other.attr_list_) {}

AttachedObject::~AttachedObject() {
  if (!manikin_) return;
  try {
    manikin_->removeAttachedObject(this);
  } catch (...) {
    // The object is off the manikin's list before the manikin tells its
    // listeners; a listener failing on that news (a task rebinding to a
    // manikin that is being taken apart) cannot keep the object alive, and
    // an exception leaving a destructor would end the program.
  }
}

void AttachedObject::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("AttachedObject", type);
  own.setAttribute("Name", getName());
  attr_list_.save(own, OModelNode::Member, true);
}

void AttachedObject::restore(const IModelNode& node) {
  // The object stays with the manikin that holds it; restoring still needs
  // a manikin under restoration.
  currentManikin();
  attr_list_.restore(node.getMemberNode("AttrList"));
}

void AttachedObject::namesChanged() {
  manikin_->invalidateShortNameIndex();
  name_index_.clear();
}

}  // namespace NSModelFoundation
