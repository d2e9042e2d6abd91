/*
 * Stores and reloads a manikin's posture values through DOFBackup, which holds the values and does
 * the reading and writing. The constructors choose the kind of degree of freedom and the
 * attributes to watch, while save and restore wrap the base content in an element of its own.
 * Registration ties the class name to create, which builds the object through the restoring
 * constructor.
 */
#include "ngkernel/model_foundation/manikin/posture.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterPosture(Posture::getClassName(), &Posture::create, typeid(Posture));

}  // namespace

Posture::WatchedAttributes Posture::watchedAttributes() {
  return {{kAttrPostureFileName, BasicManikin::kPostureChanged}};
}

Posture::Posture() : DOFBackup(watchedAttributes()) {}

Posture::Posture(CompoundBodyPart& part, bool reset_on_destroy)
    : DOFBackup(part, DegreeOfFreedom::kPosture, reset_on_destroy) {}

Posture::Posture(BasicManikin& manikin, bool reset_on_destroy)
    : DOFBackup(manikin, DegreeOfFreedom::kPosture, watchedAttributes(), reset_on_destroy) {}

Posture::Posture(const IModelNode& node, const std::string&) : DOFBackup(watchedAttributes()) {
  Posture::restore(node);
}

Posture::Posture(const IModelNode& node, const NameSet& names, bool skip_named)
    : DOFBackup(watchedAttributes()) {
  // Starts at the same base-class part that restore reads, but passes the names on so that only
  // part of the entries is taken.
  restoreWithBlacklist(node.getBaseClassNode(DOFBackup::getClassName()), names, skip_named);
}

Storable* Posture::create(const IModelNode& node, const std::string& context) {
  return new Posture(node, context);
}

void Posture::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode self = node.createChild(getClassName(), type);
  // Has to be written as the base-class part, because restore looks for it there.
  DOFBackup::save(self, OModelNode::BaseClass, qualified);
}

void Posture::restore(const IModelNode& node) {
  DOFBackup::restore(node.getBaseClassNode(DOFBackup::getClassName()));
}

}  // namespace NSModelFoundation
