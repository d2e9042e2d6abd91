/*
 * Reads a manikin's posture from the kernel and turns it into separate restrictions. The
 * constructor stores the snapshot of the active manikin, and expand later builds the restrictions
 * from the stored values without asking the kernel again.
 */
#include "dbbmotsim/PostureRestriction.h"

#include "base/str.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/PelvisRestriction.h"
#include "misc/i_model_node.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Releases the joint list on every way out of the scope, including the early return inside the
// loop.
struct JointList {
  tListObject object{};
  ~JointList() { DestroyListObjectCont(&object, LT_JOINTS); }
};

}  // namespace

int AC_ReadPostureSnapshot(long manikin, NSAnimCore::tVector3& position,
                           NSAnimCore::PostureRestriction::tJointAngleMap& angles) {
  long point = 0;
  t3DPoint p{};
  // position is assigned only after both calls succeed, so result 1 leaves the caller's values
  // untouched.
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &point) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, point, &p) != KVSERR_OK)
    return 1;
  position = {p.x, p.y, p.z};
  JointList joints;
  tJointAngleList& list = joints.object.joints;
  if (KVS_GetJointAngleList(manikin, &list) != KVSERR_OK) return 0;
  for (int j = 0; j < list.count; ++j) {
    char* name = nullptr;
    const long rc = KVS_MapId2Name(manikin, MPM_JOINT, list.ids[j], OF_GENERIC, &name);
    if (rc != KVSERR_OK || !name) {
      StrFreeF2(&name, __FILE__, __LINE__);
      return 2;
    }
    // The map key holds its own copy of the text, so the kernel's name can be freed right after.
    angles[name] = {list.angles[j][0], list.angles[j][1], list.angles[j][2]};
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  return 0;
}

namespace NSAnimCore {

PostureRestriction::PostureRestriction(const NS_XMLInputOutput::IModelNode& node)
    : keyFrameName_(node.getStringAttribute("KeyFrameName")) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return;
  // The result is ignored on purpose of keeping a partial snapshot: position_ stays zero if it
  // could not be read.
  AC_ReadPostureSnapshot(manikin, position_, jointAngles_);
}

PostureRestriction::~PostureRestriction() = default;

PostureRestriction* PostureRestriction::clone() const { return new PostureRestriction(*this); }

std::vector<std::unique_ptr<Restriction>> PostureRestriction::expand() const {
  std::vector<std::unique_ptr<Restriction>> result;
  // The angles of "GHZ" become the pelvis rotation, so the loop below leaves that entry out. A
  // snapshot with "GHZ" and two other joints gives three restrictions, the pelvis first.
  const auto ghz = jointAngles_.find("GHZ");
  const tVector3 rotation = ghz == jointAngles_.end() ? tVector3{0.0, 0.0, 0.0} : ghz->second;
  result.push_back(std::make_unique<PelvisRestriction>(
      std::array<bool, 6>{true, true, true, true, true, true}, position_, rotation, keyFrameName_));
  for (const auto& joint : jointAngles_)
    if (joint.first != "GHZ")
      result.push_back(
          std::make_unique<JointAngleRestriction>(joint.first, joint.second, keyFrameName_, true));
  return result;
}

}  // namespace NSAnimCore
