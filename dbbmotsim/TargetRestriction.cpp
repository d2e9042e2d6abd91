/*
 * Ties a named body point of a manikin to a named target object. Applying it is a chain: the
 * target is looked up by name, registered for the manikin with the kind and local id found, and
 * then bound to the body point by a kernel restriction. A failing step throws, so the steps after
 * it do not run.
 */
#include "dbbmotsim/TargetRestriction.h"

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "misc/i_model_node.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

// The node supplies no active flag, so the base is given true.
TargetRestriction::TargetRestriction(const NS_XMLInputOutput::IModelNode& node)
    : Restriction(node.getStringAttribute("KeyFrameName"), true), targetName_("[unknown]") {}

TargetRestriction::TargetRestriction(const std::string& bodyPointName,
                                     const std::string& targetName, const std::string& keyFrameName,
                                     bool active)
    : Restriction(keyFrameName, active), bodyPointName_(bodyPointName), targetName_(targetName) {}

TargetRestriction* TargetRestriction::clone() const { return new TargetRestriction(*this); }

int TargetRestriction::applyToManikin(int manikin) const {
  ScopedGeoObject data;
  long global = 0, local = 0, kind = 0;
  if (AC_GetGeoObjectByName(targetName_, data.r, global, local, kind) != 0)
    throw BaseException("TargetRestriction", __LINE__, 35, targetName_);
  // The registration brings a plane into the kernel's full form itself.
  long objectId = 0;
  // Registration comes before the kernel call below, because that call refers to the target by its
  // name alone.
  if (AC_DefineTargetRestrictionObject(manikin, kind, local, targetName_, objectId) != 0)
    throw BaseException("TargetRestriction", __LINE__, 61, bodyPointName_);
  long id = -1;
  if (KVS_DefineTargetRestri(manikin, bodyPointName_.c_str(), targetName_.c_str(), "", 0.0, &id) !=
      KVSERR_OK)
    throw BaseException("TargetRestriction", __LINE__, 61, bodyPointName_);
  return 0;
}

std::ostream& TargetRestriction::print(std::ostream& out) const {
  out << "TargetRestriction: "
      << "BodyPointName=>" << bodyPointName_ << "<, "
      << "TargetName=>" << targetName_ << "<, ";
  return Restriction::print(out);
}

}  // namespace NSAnimCore
