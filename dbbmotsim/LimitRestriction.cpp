/*
 * Keeps a body point at a distance from a named geometry object. applyToManikin works in stages:
 * it finds the object in the store, makes it known to the manikin as a restriction target, and
 * then defines the distance restriction by name. Each stage depends on the one before, and a
 * failure in any of them throws.
 */
#include "dbbmotsim/LimitRestriction.h"

#include <vector>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "misc/i_model_node.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

LimitRestriction::LimitRestriction(const NS_XMLInputOutput::IModelNode& node)
    : Restriction(node.getStringAttribute("KeyFrameName"), true),
      distance_(0.0),
      direction_{0.0, 0.0, 0.0} {}

LimitRestriction::LimitRestriction(const std::string& bodyPointName, const std::string& limitName,
                                   double distance, const tVector3& direction,
                                   const std::string& keyFrameName, bool active)
    : Restriction(keyFrameName, active),
      bodyPointName_(bodyPointName),
      limitName_(limitName),
      distance_(distance),
      direction_(direction) {}

LimitRestriction* LimitRestriction::clone() const { return new LimitRestriction(*this); }

int LimitRestriction::applyToManikin(int manikin) const {
  ScopedGeoObject data;
  long global = 0, local = 0, kind = 0;
  // The lookup also yields the local id and the kind, which the target definition below needs.
  if (AC_GetGeoObjectByName(limitName_, data.r, global, local, kind) != 0)
    throw BaseException("LimitRestriction", __LINE__, 35, limitName_);
  long objectId = 0;
  if (AC_DefineTargetRestrictionObject(manikin, kind, local, limitName_, objectId) != 0)
    throw BaseException("LimitRestriction", __LINE__, 62, bodyPointName_);
  // The record points into these buffers, so they must stay alive until the kernel call returns.
  // The explicit zero is needed because a vector of characters has no terminator of its own.
  std::vector<char> body(bodyPointName_.begin(), bodyPointName_.end());
  body.push_back('\0');
  std::vector<char> object(limitName_.begin(), limitName_.end());
  object.push_back('\0');
  tOrDistRestri record{};
  record.bodyObjectName = body.data();
  record.geomObjName = object.data();
  // The direction is passed on as stored, without being normalised.
  record.direction = t3DVector{direction_[0], direction_[1], direction_[2]};
  record.orientationType = 0;
  record.minDist = distance_;
  record.id = -1;
  // This shares code 62 and the body point name with the target definition above; only the line
  // number in the exception tells them apart.
  if (KVS_DefineOrDistRestri(manikin, &record) != KVSERR_OK)
    throw BaseException("LimitRestriction", __LINE__, 62, bodyPointName_);
  return 0;
}

std::ostream& LimitRestriction::print(std::ostream& out) const {
  out << "LimitRestriction: "
      << "BodyPointName=>" << bodyPointName_ << "<, "
      << "LimitDistance=>" << distance_ << "<, ";
  return Restriction::print(out);
}

}  // namespace NSAnimCore
