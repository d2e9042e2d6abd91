// Global landmark positions of a posture, the pelvis frame of the hips, the
// pelvis width and the regressions of the hip, shoulder and clavicle joint
// centres.
#include "base/matfunc.h"
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "misc/anthro/lbmc/lbmc_frames.h"
#include "misc/anthro/lbmc/lbmc_vec.h"
#include "misc/autonom/bounding_box.h"

using namespace lbmc;

namespace {

// Carries anatomical landmarks from the measurement posture into another posture and estimates
// joint centres from them. calculateGlobalALPositions stores a landmark in the frame of three
// markers of its segment, rebuilds that frame from the posture's marker positions and maps the
// landmark back to global coordinates. The hip functions read landmarkPositions or
// standingLandmarkPositions, so those maps must be filled before they are called. The hip,
// shoulder and clavicle estimates follow one pattern: build a frame from landmarks, combine local
// coordinates with regression coefficients, then transform the result back.
tLbmcMatrix inverted(const tLbmcMatrix& matrix) {
  tLbmcMatrix result{};
  MAT_InvertTransRotMatrix(result.m, matrix.m);
  return result;
}

// Linear search in which the first match wins. The returned pointer refers into the list, so it
// holds only while the list is unchanged; null means the name is absent.
const t3DPoint* findPoint(const std::list<std::pair<std::string, t3DPoint>>& entry,
                          const std::string& name) {
  for (const auto& [n, p] : entry) {
    if (n == name) return &p;
  }
  return nullptr;
}

// The shoulder and clavicle regressions share one construction: origin at
// the foot of `foot` on the line through m along y, z towards `foot`, x =
// y × z mirrored on the left side.
t3DPoint regressJointCentre(const double* c, const t3DPoint& m, const t3DPoint& y,
                            const t3DPoint& foot, const t3DPoint& p1, const t3DPoint& p2,
                            const t3DPoint& p3, int side) {
  tLbmcCoordSys frame{};
  frame.yAxis = y;
  // Projects foot onto the line through m, which needs y to have unit length. With m = (0,0,0), y
  // = (0,1,0) and foot = (3,5,0) the dot product is 5, so the origin is (0,5,0) and z becomes
  // (1,0,0).
  frame.origin = add(m, scale(y, dot(sub(foot, m), y)));
  frame.zAxis = unit(sub(foot, frame.origin));
  // y and z are already perpendicular unit vectors, so the product needs no normalising. If foot
  // lies on the line itself, unit() leaves z at zero and x is zero too.
  frame.xAxis = cross(frame.yAxis, frame.zAxis);
  // Flipping x makes the left frame a mirror image of the right one, which lets one set of
  // coefficients serve both sides.
  if (side == LandmarksBasedManikinCreation::LEFT) frame.xAxis = neg(frame.xAxis);
  // Each of c[0] to c[2] weights a whole point in local coordinates, not a single component. c[3]
  // to c[5] then add a constant offset in the same frame before the return to global coordinates.
  t3DPoint h =
      add(add(scale(globalToLocal(frame, p1), c[0]), scale(globalToLocal(frame, p2), c[1])),
          scale(globalToLocal(frame, p3), c[2]));
  h = add(h, t3DPoint{c[3], c[4], c[5]});
  return coordSysToMatrix(frame).m * h;
}

}  // namespace

LandmarksBasedManikinCreation::tMarkerPositions
LandmarksBasedManikinCreation::calculateGlobalALPositions(const std::string& posture) {
  // Results are collected locally, so an EC_LANDMARKS thrown for one landmark delivers none of the
  // others either.
  tMarkerPositions result;
  const bool good = protocolGood();
  if (good) {
    protocol << "Valid Markers for anatomical Landmarks:\n"
             << "---------------------------------------\n\n";
  }
  const tMarkerPositions& positions = findMarkerPositions(posture);
  for (const auto& [segment, entry] : segmentLandmarkData) {
    if (entry.empty()) continue;
    // The list order matters: the first element is the landmark itself, and the elements after it
    // are the markers measured together with it.
    const std::string& al = entry.front().first;
    const t3DPoint& a = entry.front().second;
    const std::size_t n = entry.size();
    // A lone element means the landmark carries its own marker, so its position is looked up
    // directly in the posture and no frame is needed.
    if (n == 1) {
      const auto found = positions.find(al);
      if (found == positions.end()) {
        if (protocolGood()) {
          protocol << "*** ERROR: global coords of AL (Type Marker) '" << al
                   << "' not found in POSTURE-Section!\n";
        }
        throw EC_LANDMARKS;
      }
      if (protocolGood()) protocol << "  '" << al << "': [Position taken from POSTURE-Section]\n";
      result[al] = found->second;
      continue;
    }
    // Four entries are the minimum: the landmark plus the three markers that span a frame.
    if (n < 4) {
      if (protocolGood()) {
        protocol << "*** ERROR: not enough Markers for AL (Type Palpated) '" << al
                 << "' found in SEGMENT-Section!\n";
      }
      throw EC_LANDMARKS;
    }
    const auto markers = segmentMarkers.find(segment);
    if (markers == segmentMarkers.end()) {
      if (protocolGood()) {
        protocol << "*** ERROR: no Markers for Segment '" << segment
                 << "' found in MARKERS-Section!\n";
      }
      throw EC_LANDMARKS;
    }
    if (protocolGood()) protocol << "  '" << al << "': ";
    std::vector<std::string> valid;
    // The order of segmentMarkers decides, not that of the entry. If the entry holds markers A, B,
    // C and the segment lists C, B, X, A, then valid becomes C, B, A.
    for (const std::string& marker : markers->second) {
      if (findPoint(entry, marker) == nullptr) continue;
      if (protocolGood()) protocol << marker << ' ';
      valid.push_back(marker);
    }
    if (protocolGood()) protocol << '\n';
    if (valid.size() < 3) {
      if (protocolGood()) {
        protocol << "*** ERROR: only " << valid.size()
                 << " valid Markers found for anatomical Landmark '" << al
                 << "' in MARKERS-Section!\n";
      }
      throw EC_LANDMARKS;
    }
    // Only the first three valid markers define the frame; further ones are ignored. The pointers
    // can be dereferenced unchecked because valid holds only names that findPoint has already
    // found.
    const t3DPoint p0 = *findPoint(entry, valid[0]);
    const t3DPoint p1 = *findPoint(entry, valid[1]);
    const t3DPoint p2 = *findPoint(entry, valid[2]);
    tLbmcMatrix measurement{};
    try {
      // The argument order must match the call that builds the standing frame below. A different
      // order there would give other axes, and the local coordinates would no longer fit.
      measurement = matrixFromPoints(p1, p0, p2);
    } catch (const std::string& text) {
      if (protocolGood()) {
        protocol << "*** Error calculting TCS of Segment '" << segment << "', AL-Acronym '" << al
                 << "' in Measurement Posture!\n    (" << text << ")\n";
      }
      throw EC_LANDMARKS;
    }
    // Local coordinates of the landmark in the marker frame. They are taken as unchanged between
    // postures, which treats the segment as rigid.
    const t3DPoint local = inverted(measurement).m * a;
    t3DPoint q[3];
    for (int i = 0; i < 3; ++i) {
      try {
        // A failed lookup arrives as a thrown string holding the marker name; it is written to the
        // protocol and turned into EC_LANDMARKS.
        q[i] = findAlternativePosition(valid[i], positions);
      } catch (const std::string& name) {
        if (protocolGood()) {
          protocol << "*** ERROR: Position of Marker '" << name
                   << "' not found/invalid in POSTURE-Section!\n";
        }
        throw EC_LANDMARKS;
      }
    }
    tLbmcMatrix standing{};
    try {
      standing = matrixFromPoints(q[1], q[0], q[2]);
    } catch (const std::string& text) {
      if (protocolGood()) {
        protocol << "*** Error calculting TCS of Segment '" << segment << "', AL-Acronym '" << al
                 << "' in Static Posture!\n    (" << text << ")\n";
      }
      throw EC_LANDMARKS;
    }
    // For example, a local position of (0,5,0) in a posture frame at (40,0,0) with axes parallel
    // to the global ones yields (40,5,0).
    result[al] = standing.m * local;
  }
  if (protocolGood()) protocol << '\n';
  return result;
}

// Falls back to landmarkPositions without notice when the standing posture is requested but
// hasStandingPosture is false.
LandmarksBasedManikinCreation::tCoordSys LandmarksBasedManikinCreation::calculateHipJointLCS(
    bool useStanding) const {
  const tMarkerPositions& map =
      useStanding && hasStandingPosture ? standingLandmarkPositions : landmarkPositions;
  const t3DPoint lias = findAlternativePosition("LIAS", map);
  const t3DPoint rias = findAlternativePosition("RIAS", map);
  const t3DPoint lips = findAlternativePosition("LIPS", map);
  const t3DPoint rips = findAlternativePosition("RIPS", map);
  tCoordSys frame{};
  frame.origin = mid(rias, lias);
  frame.zAxis = unit(sub(rias, lias));
  const t3DPoint s = mid(rips, lips);
  // The order of the factors fixes the sign of y. With RIAS (0,0,1), LIAS (0,0,-1) and the
  // posterior midpoint (-1,0,0), the product is (0,2,0), so y is (0,1,0) and x becomes (1,0,0),
  // pointing away from the posterior points.
  frame.yAxis = unit(cross(sub(rias, s), sub(lias, s)));
  frame.xAxis = unit(cross(frame.yAxis, frame.zAxis));
  return frame;
}

// Reads landmarkPositions even when the caller's frame comes from the standing posture.
double LandmarksBasedManikinCreation::calculatePelvisWidth() const {
  return distance(findAlternativePosition("RIAS", landmarkPositions),
                  findAlternativePosition("LIAS", landmarkPositions));
}

// Both regression methods work in the frame of calculateHipJointLCS; a method number other than 1
// or 2 ends in EC_CALCULATION.
t3DPoint LandmarksBasedManikinCreation::calculateHipJointCenter(int side, bool useStanding) const {
  const tCoordSys l = calculateHipJointLCS(useStanding);
  if (hipJointRegressionMethod == 1) {
    const double* c = hjc1Coefficients;
    const double w = calculatePelvisWidth();
    // z runs from left to right, so the sign places the centre on its own side. With a width of
    // 240 and a c[2] of -0.3, LEFT moves -72 along z and RIGHT +72.
    const double s = side == LEFT ? 1.0 : side == RIGHT ? -1.0 : 0.0;
    return add(add(add(l.origin, scale(l.xAxis, w * c[0])), scale(l.yAxis, w * c[1])),
               scale(l.zAxis, s * w * c[2]));
  }
  if (hipJointRegressionMethod == 2) {
    const double* c = hjc2Coefficients;
    const tMarkerPositions& map =
        useStanding && hasStandingPosture ? standingLandmarkPositions : landmarkPositions;
    t3DPoint lias = globalToLocal(l, findAlternativePosition("LIAS", map));
    t3DPoint rias = globalToLocal(l, findAlternativePosition("RIAS", map));
    t3DPoint lips = globalToLocal(l, findAlternativePosition("LIPS", map));
    t3DPoint rips = globalToLocal(l, findAlternativePosition("RIPS", map));
    // Mirroring x here and negating the auxiliary z axis below amount to a half turn about y. The
    // left side then yields the same local numbers as a symmetric right side, so the coefficients
    // can be shared.
    if (side == LEFT) {
      lias.x = -lias.x;
      rias.x = -rias.x;
      lips.x = -lips.x;
      rips.x = -rips.x;
    }
    tCoordSys aux{};
    aux.origin = mid(rias, lias);
    aux.zAxis = unit(sub(rias, lias));
    if (side == LEFT) aux.zAxis = neg(aux.zAxis);
    const t3DPoint d = sub(mid(rips, lips), aux.origin);
    aux.yAxis = unit(cross(d, aux.zAxis));
    aux.xAxis = unit(cross(aux.yAxis, aux.zAxis));
    const t3DPoint lias2 = globalToLocal(aux, lias);
    const t3DPoint rias2 = globalToLocal(aux, rias);
    const t3DPoint lips2 = globalToLocal(aux, lips);
    const t3DPoint rips2 = globalToLocal(aux, rips);
    t3DPoint h{};
    // c[0] and c[1] weight the anterior and posterior points of the opposite side, c[2] the
    // posterior point of the same side. That is why left and right names swap between the
    // branches.
    if (side == RIGHT) {
      h = add(add(scale(lias2, c[0]), scale(lips2, c[1])), scale(rips2, c[2]));
    } else {
      h = add(add(scale(rias2, c[0]), scale(rips2, c[1])), scale(lips2, c[2]));
    }
    h = add(h, t3DPoint{c[3], c[4], c[5]});
    t3DPoint p = coordSysToMatrix(aux).m * h;
    // Undoes the mirroring. It must come after leaving the auxiliary frame and before applying l,
    // because the points were mirrored in the coordinates of l.
    if (side == LEFT) p.x = -p.x;
    return coordSysToMatrix(l).m * p;
  }
  throw EC_CALCULATION;
}

t3DPoint LandmarksBasedManikinCreation::calculateHipJointCenter(bool useStanding) const {
  return mid(calculateHipJointCenter(LEFT, useStanding),
             calculateHipJointCenter(RIGHT, useStanding));
}

// y runs from the midpoint of p2 and p3 to p1, and p3 fixes the direction of z. The coefficients
// belong to p1, p2 and p3 in that order, so callers must not swap the points.
t3DPoint LandmarksBasedManikinCreation::calculateGHJC(const t3DPoint& p1, const t3DPoint& p2,
                                                      const t3DPoint& p3, int side) const {
  const t3DPoint m = mid(p2, p3);
  const t3DPoint y = unit(sub(p1, m));
  return regressJointCentre(ghjcCoefficients, m, y, p3, p1, p2, p3, side);
}

// Differs from calculateGHJC in its axis, which runs from the midpoint of p1 and p2 to p3, and in
// using p2 to fix z.
t3DPoint LandmarksBasedManikinCreation::calculateSCJC(const t3DPoint& p1, const t3DPoint& p2,
                                                      const t3DPoint& p3, int side) const {
  const t3DPoint m = mid(p1, p2);
  const t3DPoint y = unit(sub(p3, m));
  return regressJointCentre(scjcCoefficients, m, y, p2, p1, p2, p3, side);
}
