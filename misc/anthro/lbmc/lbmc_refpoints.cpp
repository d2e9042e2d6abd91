// The measured markers of a posture as reference points of the manikin.
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "misc/anthro/lbmc/lbmc_frames.h"
#include "misc/anthro/lbmc/lbmc_vec.h"
#include "misc/autonom/bounding_box.h"
#include "ngkernel/flat_interface/kvs.h"

using namespace lbmc;

namespace {

// Attaches measured markers to manikin elements as kernel reference points, by one of two routes.
// The manikin-based route uses the measured global position unchanged. The measurement-based route
// expresses the marker in its segment's measured system and replays those local coordinates in the
// manikin element's frame, so differences in posture drop out. Markers that cannot be assigned are
// skipped silently. The point and name are copied here to give the kernel call writable arguments.
bool createRefPoint(long manikin, long element, const t3DPoint& point, const std::string& name) {
  t3DPoint coords = point;
  std::string text = name;
  long id = -1, state = 0;
  return KVS_CreateRefPoint(manikin, FM_FORCE, MPM_ELEMENT, element, &coords, &text[0], 1, &id,
                            &state) == KVSERR_OK;
}

}  // namespace

// An element name unknown to the kernel ends the call without a point and without a message.
void LandmarksBasedManikinCreation::createReferencePointBasedOnManikin(
    long manikin, const std::string& pointName, const std::string& element,
    const t3DPoint& point) const {
  long id = -1;
  if (KVS_MapName2Id(manikin, MPM_ELEMENT, element.c_str(), &id) != KVSERR_OK) return;
  // The kernel refuses a name that already is a body point; that marker
  // simply gets no reference point.
  createRefPoint(manikin, id, point, pointName);
}

void LandmarksBasedManikinCreation::createReferencePointsBasedOnManikin(
    long manikin, const std::string& posture) const {
  for (const auto& [marker, position] : findMarkerPositions(posture)) {
    const std::string element = getKorvelElementForMarker(marker);
    if (!element.empty()) createReferencePointBasedOnManikin(manikin, marker, element, position);
  }
}

void LandmarksBasedManikinCreation::createReferencePointsBasedOnMeasurement(
    long manikin, const std::string& posture) const {
  for (const auto& [marker, position] : findMarkerPositions(posture)) {
    const std::string segment = getSegmentForMarker(marker);
    const std::string element = getKorvelElementForMarker(marker);
    // Clavicle markers keep their measured global position and never reach the lookup of a
    // measured system.
    if (segment == "RightClavicle" || segment == "LeftClavicle") {
      createReferencePointBasedOnManikin(manikin, marker, element, position);
      continue;
    }
    if (segment.empty() || element.empty()) continue;
    // A segment without a measured system gives its markers no reference
    // point.
    const auto bcs = bodyCoordinateSystems.find(segment);
    if (bcs == bodyCoordinateSystems.end()) continue;
    t3DPoint local = globalToLocal(bcs->second, position);
    // The thorax marker is moved along x by the manikin's own distance between POBE and GBRK
    // before the element frame is applied. With a local x of 20 and the two points 300 apart, x
    // becomes 320.
    if (segment == "Thorax") {
      t3DPoint pobe{}, gbrk{};
      long id = -1;
      KVS_MapName2Id(manikin, MPM_BODYPOINT, "POBE", &id);
      KVS_GetBodyPointCoords(manikin, id, &pobe);
      id = -1;
      KVS_MapName2Id(manikin, MPM_BODYPOINT, "GBRK", &id);
      KVS_GetBodyPointCoords(manikin, id, &gbrk);
      local.x += distance(pobe, gbrk);
    }
    const tCoordSys frame = getKorvelCoordinateSystem(manikin, element);
    // The local coordinates are unchanged except for the thorax shift; only the frame is
    // exchanged, from the measured one to the manikin's.
    const t3DPoint global = coordSysToMatrix(frame).m * local;
    long id = -1;
    if (KVS_MapName2Id(manikin, MPM_ELEMENT, element.c_str(), &id) == KVSERR_OK) {
      createRefPoint(manikin, id, global, marker);
    }
  }
}
