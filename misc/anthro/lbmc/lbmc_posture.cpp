// The measured posture as restrictions of the posture prediction: fixed
// points on the measured segment origins and joint-centre markers, direction
// restrictions along the measured axes; the computation, the result section
// of the protocol and the removal of the restrictions.
#include <cstdio>
#include <iostream>
#include <set>

#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "misc/anthro/lbmc/lbmc_frames.h"
#include "misc/anthro/lbmc/lbmc_vec.h"
#include "ngkernel/flat_interface/kvs.h"

using namespace lbmc;

namespace {

// Makes the kernel move the manikin into the measured posture and reports how closely it got
// there. calculatePosture sets the animation options, defines fixation and direction restrictions
// on the manikin, optionally saves them, and runs the animation in a start and an end step. The
// restrictions live in the kernel, and writePostureResult reads them back from there, so the
// report has to be written before they are deleted. Marker positions serve as a fallback for
// segments that the measured coordinate systems have not already restricted.
constexpr double kRadToDeg = 180.0 / 3.141592653589793;

// Returns false when the kernel refuses the restriction, so the caller can leave the segment open
// for the joint-centre markers.
bool defineDirection(long manikin, const std::string& element, long axis,
                     const t3DVector& direction, double dispersion) {
  tObjOrientRestri restriction{};
  // The local copy supplies a writable, terminated name that lives until the kernel call returns.
  std::string name = element;
  restriction.elementName = &name[0];
  restriction.axis = axis;
  restriction.direction = direction;
  restriction.dispersion = dispersion;
  restriction.id = -1;
  return KVS_DefineObjOrientRestri(manikin, &restriction) == KVSERR_OK;
}

// Wraps the list in a tListObject because the kernel's destructor takes that type. Resetting the
// list afterwards makes a second call return at the count test.
void destroy(tRestrictionList& list) {
  if (list.count <= 0) return;
  tListObject object{};
  object.restrictions = list;
  DestroyListObjectCont(&object, LT_RESTRICTIONS);
  list = tRestrictionList{};
}

// Text longer than the width is kept whole, so a long name shifts its columns instead of losing
// characters.
std::string padded(const std::string& text, std::size_t width) {
  std::string result = text;
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

// The width is a minimum per number. With width 8 and one decimal, 12.34 prints as 12.3 with four
// blanks before it.
std::string triple(const t3DPoint& p, int width, int decimals) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%*.*f,%*.*f,%*.*f", width, decimals, p.x, width, decimals,
                p.y, width, decimals, p.z);
  return buffer;
}

}  // namespace

bool LandmarksBasedManikinCreation::createFixationRestriction(long manikin,
                                                              const std::string& bodyPoint,
                                                              const t3DPoint& point, double spare,
                                                              const char* condition) const {
  // The id of the new restriction is dropped; calculatePosture removes its restrictions together
  // at the end.
  long id = -1;
  return KVS_DefineFixRestri(manikin, bodyPoint.c_str(), point.x, point.y, point.z, spare,
                             condition, fixationDispersion, &id) == KVSERR_OK;
}

bool LandmarksBasedManikinCreation::createFixationRestriction(long manikin,
                                                              const std::string& bodyPoint,
                                                              const std::string& segment,
                                                              double spare,
                                                              const char* condition) const {
  t3DPoint origin{};
  try {
    origin = getBCS(segment).origin;
  } catch (...) {
    return false;
  }
  return createFixationRestriction(manikin, bodyPoint, origin, spare, condition);
}

// With PST_BCS segment axes are aligned along x and y; with PST_JOINTS mainly joint positions are
// fixed, and only BEC gets a direction. A kernel failure in either animation step throws
// EC_CALCULATION.
void LandmarksBasedManikinCreation::calculatePosture(long manikin, PostureSimulationType type) {
  KVS_SetPostureModel(manikin, PM_STANDING_SYMMETR);
  tAnimParam options{};
  options.animType = AT_LINK_CHAIN;
  options.animState = AS_START;
  options.comfortOpt =
      type == PST_JOINTS || postureOptimizationOnBCS ? COMFORT_OPT_ON : COMFORT_OPT_OFF;
  options.selfPenetration = RESTR_INACTIVE;
  options.forceMode = FB_ENABLED;
  options.logMode = LOG_OFF;
  options.prepositionMode = PS_PREPOSITION_OFF;
  options.startPointMode = SPF_GRID_SEARCH;
  // Prepositioning is switched on only when a pelvis was measured.
  if (segmentExists("Pelvis")) {
    options.prepositionMode = PS_PREPOSITION_ON;
    KVS_SetPreAdjustmentPoint(manikin, "GHZ");
  }

  // The thorax joint straight and stiff.
  long joint = -1;
  if (KVS_MapName2Id(manikin, MPM_JOINT, "GBRK", &joint) == KVSERR_OK) {
    // The three angles are set to zero before the joint fixation below is defined.
    t3DAngle angles = {0.0, 0.0, 0.0};
    tJointAngleList list{};
    list.count = 1;
    list.angles = &angles;
    list.ids = &joint;
    long inLimits[3] = {0, 0, 0};
    KVS_SetJointAngles(manikin, &list, 1, inLimits);
  }
  long restriction = -1;
  KVS_DefineJointFixRestri(manikin, joint, RESTR_ACTIVE, nullptr, &restriction);

  if (type == PST_BCS) {
    // The results are ignored on purpose: a humerus without a measured system only means one
    // fixation fewer.
    createFixationRestriction(manikin, "GSR", std::string("RightHumerus"), 0.0, nullptr);
    createFixationRestriction(manikin, "GSL", std::string("LeftHumerus"), 0.0, nullptr);
  }
  // Records segments that received a direction restriction or the POBE fixation. The marker loop
  // further down skips them, so a joint-centre marker does not compete with the measured system.
  std::set<std::string> restricted;
  for (const auto& [segment, bcs] : bodyCoordinateSystems) {
    const std::string element = getKorvelElementForSegment(segment);
    const std::string jointName = getJointNameForSegment(manikin, segment);
    if (element == "BEC") {
      createFixationRestriction(manikin, jointName, bcs.origin, 0.0, nullptr);
    } else if (element == "BRK") {
      if (createFixationRestriction(manikin, "POBE", bcs.origin, 0.0, nullptr)) {
        restricted.insert(segment);
      }
    }
    if (type == PST_BCS) {
      // A zero axis gives no direction to align with, so it is skipped. x maps to the tangent, y
      // to the normal and z to the binormal of the element; writePostureResult uses the same
      // mapping for its labels.
      if (length(bcs.xAxis) != 0.0 &&
          defineDirection(manikin, element, EA_TANGENT, bcs.xAxis, directionDispersion)) {
        restricted.insert(segment);
      }
      if (length(bcs.yAxis) != 0.0 &&
          defineDirection(manikin, element, EA_NORMAL, bcs.yAxis, directionDispersion)) {
        restricted.insert(segment);
      }
    } else if (type == PST_JOINTS) {
      if (element == "BEC") {
        if (defineDirection(manikin, element, EA_BINORMAL, bcs.zAxis, directionDispersion)) {
          restricted.insert(segment);
        }
      } else if (element != "BRK") {
        createFixationRestriction(manikin, jointName, bcs.origin, 0.0, nullptr);
      }
    }
  }
  const std::map<std::string, t3DPoint> markers = getMarkerPositions();
  for (const auto& [segment, marker] : jointCenters) {
    if (restricted.count(segment) > 0) continue;
    const std::string jointName = getJointNameForSegment(manikin, segment);
    const auto position = markers.find(marker);
    // A joint-centre marker absent from the measured positions is passed over without an error.
    if (position == markers.end()) continue;
    long id = -1;
    KVS_DefineFixRestri(manikin, jointName.c_str(), position->second.x, position->second.y,
                        position->second.z, 0.0, nullptr, fixationDispersion, &id);
  }
  // Placed after the last definition so that the file holds the full set. The directory is joined
  // to the name as it stands and must therefore end in a separator. A failed save is only printed,
  // and the computation goes on.
  if (doSaveRestrictions && !protocolDirectory.empty()) {
    const std::string path = protocolDirectory + "LBMC_Restri.tsk";
    const long code = KVS_SaveDataSet(manikin, path.c_str(), DST_TASK);
    if (code != KVSERR_OK) {
      std::cout << "*** KVS-Error " << code
                << " in KVS_SaveRestrictionDataSet(): " << kvsErrorString(code) << std::endl;
    } else {
      std::cout << "Restrictions saved to '" << path << "'" << std::endl;
    }
  }
  KVS_SetAnimateCheckAbortFunc(nullptr);
  long diagnostic = 0;
  if (KVS_Animate(manikin, &options, &diagnostic) != KVSERR_OK) throw EC_CALCULATION;
  // The same options are passed twice; only animState changes between the start and the end call.
  options.animState = AS_END;
  if (KVS_Animate(manikin, &options, &diagnostic) != KVSERR_OK) throw EC_CALCULATION;
  if (protocolGood()) writePostureResult(manikin);
  KVS_DelAllRestrictions(manikin);
}

// Prints the remaining distance or angle for each fixation and direction restriction still defined
// on the manikin.
void LandmarksBasedManikinCreation::writePostureResult(long manikin) {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tRestrictionList jointFixes{}, fixes{}, targets{}, limits{}, orientations{};
  KVS_GetRestrictions(manikin, &pelvis, &jointFixes, &grips, &fixes, &targets, &limits);
  // These three lists are not reported and are released at once; fixes and orientations must
  // survive until both loops have read their entries.
  destroy(jointFixes);
  destroy(targets);
  destroy(limits);
  KVS_GetObjOrientRestri(manikin, &orientations);

  protocol << "\nResult of AutoMove:\n-------------------\n\n"
           << "  fixation restrictions (Manikin -> Measurement)  [mm]\n";
  const auto* fix = static_cast<const tFixRestri*>(fixes.entries);
  for (int i = 0; i < fixes.count && fix != nullptr; ++i) {
    const std::string name = fix[i].bodyPointName != nullptr ? fix[i].bodyPointName : "";
    long id = -1;
    t3DPoint current{};
    KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &id);
    KVS_GetBodyPointCoords(manikin, id, &current);
    char d[32];
    // The remaining error as a straight distance: a body point at (0,0,0) with its target at
    // (3,4,0) prints 5.0.
    std::snprintf(d, sizeof d, "%6.1f", distance(current, fix[i].point));
    protocol << "    " << padded(getPreferredName(MPM_BODYPOINT, name, manikin) + ":  ", 23)
             << triple(current, 8, 1) << " -> " << triple(fix[i].point, 8, 1)
             << ", distance = " << d << '\n';
  }
  protocol << "\n  direction restrictions (Manikin -> Measurement)\n";
  const auto* orient = static_cast<const tObjOrientRestri*>(orientations.entries);
  for (int i = 0; i < orientations.count && orient != nullptr; ++i) {
    const std::string element = orient[i].elementName != nullptr ? orient[i].elementName : "";
    const long axis = orient[i].axis;
    t3DVector current{};
    try {
      current = getElementAxis(element, manikin, axis);
    } catch (const t3DVector&) {
      current = t3DVector{0.0, 0.0, 0.0};
    }
    const char* axisName = axis == EA_TANGENT ? "xaxis" : axis == EA_NORMAL ? "yaxis" : "zaxis";
    char a[32];
    // angle() returns radians, so 0.5236 prints as 30.0. The byte 0xB0 is the degree sign in
    // Latin-1, which means the protocol text is not UTF-8.
    std::snprintf(a, sizeof a, "%4.1f\xB0", angle(orient[i].direction, current) * kRadToDeg);
    protocol << "    "
             << padded(getPreferredName(MPM_ELEMENT, element, manikin) + "-" + axisName + ":  ", 27)
             << triple(current, 7, 3) << " -> " << triple(orient[i].direction, 7, 3)
             << ", angle = " << a << '\n';
  }
  protocol << '\n';
  destroy(fixes);
  destroy(orientations);
}
