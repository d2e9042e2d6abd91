/*
 * Holds a joint at given angles, with separate routes for the pelvis rotation and for ordinary
 * joints. The name "GHZ" is handed to a temporary PelvisRestriction, while other names are
 * resolved to a kernel joint id. For those the wanted angles are put on the joint, the restriction
 * is defined, and the old angles are set again, so the order of the kernel calls matters.
 */
#include "dbbmotsim/JointAngleRestriction.h"

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "dbbmotsim/PelvisRestriction.h"
#include "misc/i_model_node.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

namespace {

tVector3 CurrentAngles(const std::string& jointName) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return {0.0, 0.0, 0.0};
  const t3DVector a = AC_GetJointAngles(manikin, jointName);
  return {a.x, a.y, a.z};
}

}  // namespace

// The angles are looked up by jointName_, which works because jointName_ is declared, and so
// initialised, before angles_.
JointAngleRestriction::JointAngleRestriction(const NS_XMLInputOutput::IModelNode& node)
    : Restriction(node.getStringAttribute("KeyFrameName"), true),
      jointName_(node.getStringAttribute("JointName")),
      angles_(CurrentAngles(jointName_)) {}

JointAngleRestriction::JointAngleRestriction(const std::string& jointName, const tVector3& angles,
                                             const std::string& keyFrameName, bool active)
    : Restriction(keyFrameName, active), jointName_(jointName), angles_(angles) {}

JointAngleRestriction* JointAngleRestriction::clone() const {
  return new JointAngleRestriction(*this);
}

int JointAngleRestriction::applyToManikin(int manikin) const {
  if (jointName_ == "GHZ") {
    t3DPoint position{};
    t3DVector angles{};
    const int rc = AC_GetStartElementCoordSys(manikin, position, angles);
    if (rc != 0) return rc;
    // The first three flags fix the rotation and the last three leave the translation free.
    const PelvisRestriction pelvis({true, true, true, false, false, false},
                                   {position.x, position.y, position.z}, angles_,
                                   getKeyFrameName());
    return pelvis.applyToManikin(manikin);
  }
  long joint = 0;
  long rc = KVS_MapPointName2Id(manikin, jointName_.c_str(), &joint);
  if (rc != KVSERR_OK) return static_cast<int>(rc);
  // The old angles are read before the joint is touched, so a failure up to here can return with
  // nothing to undo.
  t3DAngle saved = {0, 0, 0};
  rc = KVS_GetJointAngles(manikin, joint, &saved);
  if (rc != KVSERR_OK) return static_cast<int>(rc);
  long id = joint;
  t3DAngle wanted = {angles_[0], angles_[1], angles_[2]};
  tJointAngleList list{1, &wanted, &id};
  // KVS_DefineJointFixRestri receives no angles, so the wanted ones must already be on the joint
  // when it is called.
  rc = KVS_SetJointAngles(manikin, &list, 0, nullptr);
  if (rc == KVSERR_OK) {
    long restriction = -1;
    rc = KVS_DefineJointFixRestri(manikin, joint, RESTR_ACTIVE, "", &restriction);
  }
  // The posture gets the joint's previous angles back on every path.
  tJointAngleList back{1, &saved, &id};
  const long restored = KVS_SetJointAngles(manikin, &back, 0, nullptr);
  // A failed set or define takes precedence; the result of restoring shows only when both
  // succeeded.
  return static_cast<int>(rc != KVSERR_OK ? rc : restored);
}

std::ostream& JointAngleRestriction::print(std::ostream& out) const {
  out << "JointAngleRestriction: "
      << "JointName=>" << jointName_ << "<,"
      << "JointAngles=>";
  AC_PrintVector3(out, angles_) << "<, ";
  return Restriction::print(out);
}

}  // namespace NSAnimCore
