// The coordinate systems of the measured segments: per segment the local
// system of its anatomical landmarks (LCS) and the system its manikin element
// is to take (BCS).
#include <cstdio>

#include "base/matfunc.h"
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "misc/anthro/lbmc/lbmc_frames.h"
#include "misc/anthro/lbmc/lbmc_vec.h"

using namespace lbmc;

namespace {

using tCS = LandmarksBasedManikinCreation::tCoordSys;

// Turns landmark positions into a pair of frames per measured segment, LCS and BCS.
// calculateCoordinateSystems() calls one function per segment and returns the pairs; once the
// caller has stored them, getBCS() and calcSegmentDistance() serve the later steps from there.
// Pelvis, foot and thorax are set up in the standing posture when there is one and then carried to
// the selected posture by rebaseCoordSys(), while the other segments use the selected posture
// directly. In thigh, shank, humerus and forearm the BCS x axis runs from the upper joint to the
// lower one.
constexpr double kRadToDeg = 180.0 / 3.141592653589793;

tCS makeCS(const t3DPoint& o, const t3DPoint& x, const t3DPoint& y, const t3DPoint& z) {
  return tCS{o, x, y, z};
}

// An angle in degrees, one decimal, followed by the degree sign (Latin-1).
std::string degrees(double radians) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f\xB0", radians * kRadToDeg);
  return buffer;
}

std::string prefix(int side) { return side == LandmarksBasedManikinCreation::LEFT ? "L" : "R"; }
// Used to mirror the arm frames. Reversing two axes at once keeps a frame right-handed, reversing
// a single one would not.
double sideSign(int side) { return side == LandmarksBasedManikinCreation::LEFT ? -1.0 : 1.0; }

}  // namespace

std::map<std::string, LandmarksBasedManikinCreation::tCSPair>
LandmarksBasedManikinCreation::calculateCoordinateSystems() {
  if (protocolGood()) {
    char axis[128];
    std::snprintf(axis, sizeof axis, "%.3f, %.3f, %.3f", verticalAxis.x, verticalAxis.y,
                  verticalAxis.z);
    protocol << "\nTransformation of AL LCS to Korvel BCS:\n"
             << "---------------------------------------\n\n"
             << "Used posture: '" << postureIdentifier << "'\n"
             << "Standing posture used: " << (hasStandingPosture ? "yes" : "no") << '\n'
             << "Used measurement vertical axis: " << axis << '\n';
  }
  std::map<std::string, tCSPair> result;
  // A segment that was not measured gets no entry, so getBCS() later throws for it unless a joint
  // centre marker takes its place.
  auto compute = [&](const std::string& name, auto function) {
    if (segmentExists(name)) result[name] = function();
  };
  compute("Pelvis", [&] { return calculateCSPelvis(); });
  // The thigh needs the hip joint centre, so it is worked out only together with a measured
  // pelvis.
  if (segmentExists("Pelvis")) {
    compute("LeftThigh", [&] { return calculateCSThigh(LEFT); });
    compute("RightThigh", [&] { return calculateCSThigh(RIGHT); });
  }
  compute("LeftShank", [&] { return calculateCSShank(LEFT); });
  compute("RightShank", [&] { return calculateCSShank(RIGHT); });
  compute("LeftFoot", [&] { return calculateCSFoot(LEFT); });
  compute("RightFoot", [&] { return calculateCSFoot(RIGHT); });
  compute("Thorax", [&] { return calculateCSThorax(); });
  compute("LeftClavicle", [&] { return calculateCSClavicle(LEFT); });
  compute("RightClavicle", [&] { return calculateCSClavicle(RIGHT); });
  compute("LeftHumerus", [&] { return calculateCSHumerus(LEFT); });
  compute("RightHumerus", [&] { return calculateCSHumerus(RIGHT); });
  compute("LeftForearm", [&] { return calculateCSForearm(LEFT); });
  compute("RightForearm", [&] { return calculateCSForearm(RIGHT); });
  compute("LeftHand", [&] { return calculateCSHand(LEFT); });
  compute("RightHand", [&] { return calculateCSHand(RIGHT); });
  if (protocolGood()) protocol << '\n';
  return result;
}

// The axes come from the measured vertical, from a calculated rotation or from the user's
// rotation. The first two need a standing posture; without one both fall back to the user's
// rotation, and the protocol says so.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSPelvis() {
  const tCS l = calculateHipJointLCS(hasStandingPosture);
  tCS bcs{};
  bcs.origin = calculateHipJointCenter(hasStandingPosture);
  const t3DPoint& v = verticalAxis;
  if (calcFlagPelvis == CFP_VERTICAL && hasStandingPosture) {
    bcs.xAxis = v;
    const t3DPoint minusZ = neg(l.zAxis);
    // Taking away the part along the vertical leaves the horizontal direction: with a vertical of
    // (0, 0, 1), (0, 0.995, 0.1) becomes (0, 1, 0). This needs an LCS z axis that is not itself
    // vertical.
    bcs.zAxis = unit(sub(minusZ, scale(v, dot(minusZ, v))));
    // Needs no unit(): for a vertical axis of length 1 both factors are unit vectors at right
    // angles.
    bcs.yAxis = cross(bcs.zAxis, bcs.xAxis);
    if (protocolGood()) {
      protocol << "Pelvis measure vertical based, x, z deviation: "
               << degrees(angle(bcs.yAxis, l.xAxis)) << ", " << degrees(angle(bcs.zAxis, minusZ))
               << '\n';
    }
  } else {
    bcs.zAxis = neg(l.zAxis);
    double e = 0.0;
    if (calcFlagPelvis == CFP_CALCULATED && hasStandingPosture) {
      e = angle(v, l.yAxis);
      if (dot(cross(l.yAxis, v), l.zAxis) < 0.0) e = -e;
      if (protocolGood()) {
        protocol << "Pelvis AL based and usage of calculated pelvis transversal rotation: "
                 << degrees(e) << '\n';
      }
    } else {
      e = pelvisTransversalRotation;
      if (protocolGood()) {
        protocol << "Pelvis AL based and usage of user defined pelvis transversal rotation: "
                 << degrees(e) << '\n';
      }
    }
    bcs.xAxis = unit(add(scale(l.xAxis, std::sin(e)), scale(l.yAxis, std::cos(e))));
    bcs.yAxis = unit(sub(scale(l.xAxis, std::cos(e)), scale(l.yAxis, std::sin(e))));
  }
  // Up to here the frame belongs to the standing posture. It is carried to the selected one by way
  // of the hip LCS computed there.
  if (hasStandingPosture) bcs = rebaseCoordSys(l, bcs, calculateHipJointLCS(false));
  return {l, bcs};
}

// The LCS sits at the midpoint of FME and FLE, the BCS at the hip joint centre, and both share one
// set of directions: y runs from knee to hip, and the BCS takes its reverse as x. The hip centre
// and the two landmarks must not lie on one line, as they span the plane whose normal is n.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSThigh(
    int side) const {
  const std::string p = prefix(side);
  const t3DPoint fme = findAlternativePosition(p + "FME", landmarkPositions);
  const t3DPoint fle = findAlternativePosition(p + "FLE", landmarkPositions);
  const t3DPoint k = mid(fme, fle);
  const t3DPoint h = calculateHipJointCenter(side, false);
  const t3DPoint y = unit(sub(h, k));
  t3DPoint n = unit(cross(sub(fle, h), sub(fme, h)));
  // On the left the two landmarks lie mirrored and the normal comes out reversed; the negation
  // makes n point the same way on both legs.
  if (side == LEFT) n = neg(n);
  const t3DPoint z = unit(cross(n, y));
  return {makeCS(k, n, y, z), makeCS(h, neg(y), n, z)};
}

// The scheme of the thigh one joint lower: the LCS sits at the midpoint of TAM and FAL, the BCS at
// the knee's midpoint. FNE must lie off the line between the two, since it fixes the plane that n
// is normal to.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSShank(
    int side) const {
  const std::string p = prefix(side);
  const auto& map = landmarkPositions;
  const t3DPoint a =
      mid(findAlternativePosition(p + "TAM", map), findAlternativePosition(p + "FAL", map));
  const t3DPoint k =
      mid(findAlternativePosition(p + "FME", map), findAlternativePosition(p + "FLE", map));
  const t3DPoint fne = findAlternativePosition(p + "FNE", map);
  const t3DPoint y = unit(sub(k, a));
  t3DPoint n = unit(cross(sub(fne, k), sub(a, k)));
  if (side == LEFT) n = neg(n);
  const t3DPoint z = unit(cross(n, y));
  tCS bcs = makeCS(k, neg(y), n, z);
  // A shank torsion turns the BCS's y and z about its x axis (the segment
  // axis): by the torsion on the left side, by its negative on the right.
  const double t = side == LEFT ? shankTorsion : -shankTorsion;
  // The torsion is in radians. For 10 degrees on the left, y becomes 0.985 n + 0.174 z and z
  // becomes 0.985 z - 0.174 n; turning both by the same angle keeps them at right angles.
  if (t != 0.0) {
    bcs.yAxis = add(scale(n, std::cos(t)), scale(z, std::sin(t)));
    bcs.zAxis = sub(scale(z, std::cos(t)), scale(n, std::sin(t)));
  }
  return {makeCS(a, n, y, z), bcs};
}

LandmarksBasedManikinCreation::tCoordSys LandmarksBasedManikinCreation::calculateLCSFoot(
    int side, bool useStanding) const {
  // Without a standing posture the request falls back to the selected posture, so callers may pass
  // true without asking first.
  const auto& map =
      useStanding && hasStandingPosture ? standingLandmarkPositions : landmarkPositions;
  const std::string p = prefix(side);
  const t3DPoint origin =
      mid(findAlternativePosition(p + "TAM", map), findAlternativePosition(p + "FAL", map));
  const t3DPoint fcc = findAlternativePosition(p + "FCC", map);
  const t3DPoint fm1 = findAlternativePosition(p + "FM1", map);
  const t3DPoint fm5 = findAlternativePosition(p + "FM5", map);
  const t3DPoint fm2 = findAlternativePosition(p + "FM2", map);
  const t3DPoint a = unit(sub(fm1, fcc));
  const t3DPoint b = unit(sub(fm5, fcc));
  const t3DPoint g = sub(fm2, fcc);
  // Adds the two edge directions, each weighted by the part of the line from FCC to FM2 that runs
  // along it. The sum stays in the plane of FCC, FM1 and FM5 even when FM2 lies above or below it,
  // which keeps x at right angles to the normal y.
  const t3DPoint x = unit(add(scale(a, dot(g, a)), scale(b, dot(g, b))));
  t3DPoint y = unit(cross(sub(fm5, fcc), sub(fm1, fcc)));
  // FM1 and FM5 change sides on the left foot, so the normal is reversed to point the same way as
  // on the right.
  if (side == LEFT) y = neg(y);
  const t3DPoint z = unit(cross(x, y));
  return makeCS(origin, x, y, z);
}

// With the vertical option, y is the measured vertical and x the horizontal part of the foot's own
// x axis. With the landmark option, or without a standing posture, the BCS is simply the LCS.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSFoot(int side) {
  const tCS l = calculateLCSFoot(side, true);
  tCS bcs = l;
  const t3DPoint& v = verticalAxis;
  const char* name = side == LEFT ? "Left" : "Right";
  if (calcFlagFoot == CFF_VERTICAL && hasStandingPosture) {
    bcs.yAxis = v;
    bcs.xAxis = unit(sub(l.xAxis, scale(v, dot(l.xAxis, v))));
    bcs.zAxis = cross(bcs.xAxis, v);
    if (protocolGood()) {
      protocol << name
               << " foot measure vertical based, x, y deviation: " << degrees(angle(v, l.yAxis))
               << ", " << degrees(angle(bcs.xAxis, l.xAxis)) << '\n';
    }
  } else if (protocolGood()) {
    protocol << name << " foot AL based\n";
  }
  if (hasStandingPosture) bcs = rebaseCoordSys(l, bcs, calculateLCSFoot(side, false));
  return {l, bcs};
}

// The two upper landmarks and the midpoint of the two lower ones span a plane, and z is its
// normal. y runs within that plane, so it is at right angles to z without further correction. The
// three points must not lie on one line.
LandmarksBasedManikinCreation::tCoordSys LandmarksBasedManikinCreation::calculateLCSThorax(
    bool useStanding) const {
  const auto& map =
      useStanding && hasStandingPosture ? standingLandmarkPositions : landmarkPositions;
  const t3DPoint ij = findAlternativePosition("MSJN / SJN", map);
  const t3DPoint up = findAlternativePosition("MTV3 / TV3 / MCV7 / CV7", map);
  const t3DPoint t8 = findAlternativePosition("MTV8 / TV8", map);
  const t3DPoint px = findAlternativePosition("MSXS / SXS", map);
  const t3DPoint lower = mid(px, t8);
  const t3DPoint y = unit(sub(mid(ij, up), lower));
  const t3DPoint z = unit(cross(sub(ij, lower), sub(up, ij)));
  const t3DPoint x = unit(cross(y, z));
  return makeCS(ij, x, y, z);
}

// Differs from the pelvis when there is no standing posture: the calculated and the vertical
// option do not take the user's angle, so a stays 0 and the BCS keeps the LCS axes. CFT_NONE gives
// the same result with or without a standing posture.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSThorax() {
  const tCS l = calculateLCSThorax(true);
  tCS bcs{};
  bcs.origin = l.origin;
  const t3DPoint& v = verticalAxis;
  if (calcFlagThorax == CFT_VERTICAL && hasStandingPosture) {
    bcs.yAxis = v;
    bcs.zAxis = unit(sub(l.zAxis, scale(v, dot(l.zAxis, v))));
    bcs.xAxis = cross(v, bcs.zAxis);
    if (protocolGood()) {
      protocol << "Thorax measure vertical based, x, z deviation: "
               << degrees(angle(bcs.xAxis, l.xAxis)) << ", " << degrees(angle(bcs.zAxis, l.zAxis))
               << '\n';
    }
  } else {
    double a = 0.0;
    if (calcFlagThorax == CFT_USER) {
      a = thoraxTransversalRotation;
      if (protocolGood()) {
        protocol << "Thorax AL based and usage of user defined thorax transversal rotation: "
                 << degrees(a) << '\n';
      }
    }
    if (calcFlagThorax == CFT_CALCULATED && hasStandingPosture) {
      a = angle(v, l.yAxis);
      // The angle gets its sign from the direction of the turn about z. If the vertical is
      // (-0.174, 0.985, 0) in LCS axes, the cross product points along +z, a is +10 degrees, and
      // the turned y axis below equals the vertical.
      if (dot(cross(l.yAxis, v), l.zAxis) < 0.0) a = -a;
      if (protocolGood()) {
        protocol << "Thorax AL based and usage of calculated thorax transversal rotation: "
                 << degrees(a) << '\n';
      }
    }
    bcs.xAxis = add(scale(l.xAxis, std::cos(a)), scale(l.yAxis, std::sin(a)));
    bcs.yAxis = sub(scale(l.yAxis, std::cos(a)), scale(l.xAxis, std::sin(a)));
    bcs.zAxis = l.zAxis;
  }
  if (hasStandingPosture) bcs = rebaseCoordSys(l, bcs, calculateLCSThorax(false));
  return {l, bcs};
}

// Only the origin of the BCS is defined. Its axes are zero, so it serves for distances and not for
// an orientation.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSClavicle(
    int side) const {
  const std::string p = prefix(side);
  const auto& map = landmarkPositions;
  const t3DPoint csj = findAlternativePosition(p + "CSJ", map);
  const t3DPoint caj = findAlternativePosition(p + "CAJ", map);
  const t3DPoint cas = findAlternativePosition(p + "CAS", map);
  const auto measured = map.find(p + "SCJC");
  // A position already present under SCJC goes first; the joint centre is calculated from the
  // three landmarks only when there is none.
  const t3DPoint c = measured != map.end() ? measured->second : calculateSCJC(csj, cas, caj, side);
  const t3DPoint l = unit(sub(caj, csj));
  const t3DPoint ij = findAlternativePosition("MSJN / SJN", map);
  const t3DPoint up = findAlternativePosition("MTV3 / TV3 / MCV7 / CV7", map);
  const t3DPoint t8 = findAlternativePosition("MTV8 / TV8", map);
  const t3DPoint px = findAlternativePosition("MSXS / SXS", map);
  // The same thorax direction as y in calculateLCSThorax(), here always from the selected posture.
  const t3DPoint t = unit(sub(mid(ij, up), mid(px, t8)));
  t3DPoint n = cross(t, l);
  if (side == LEFT) n = neg(n);
  const t3DPoint zero{0.0, 0.0, 0.0};
  return {makeCS(csj, n, unit(cross(l, n)), l), makeCS(c, zero, zero, zero)};
}

// Both frames start at the centre from calculateGHJC(). Upper arm and forearm span a plane and F
// is its normal, so the forearm's USP and RSP are needed here too.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSHumerus(
    int side) const {
  const std::string p = prefix(side);
  const auto& map = landmarkPositions;
  const t3DPoint hle = findAlternativePosition(p + "HLE", map);
  const t3DPoint hlt = findAlternativePosition(p + "HLT", map);
  const t3DPoint hme = findAlternativePosition(p + "HME", map);
  const t3DPoint usp = findAlternativePosition(p + "USP", map);
  const t3DPoint rsp = findAlternativePosition(p + "RSP", map);
  const t3DPoint g = calculateGHJC(hlt, hme, hle, side);
  const t3DPoint e = mid(hle, hme);
  const t3DPoint y = unit(sub(g, e));
  const t3DPoint f = unit(sub(e, mid(usp, rsp)));
  // Both factors are unit vectors, so the length of F is the sine of the angle between upper arm
  // and forearm; the limit of 1e-6 below is about 0.00006 degrees.
  t3DPoint F = cross(f, y);
  // A stretched arm: the forearm gives no plane; the direction towards the
  // ulnar styloid does.
  if (length(F) < 1e-6) F = cross(sub(e, usp), y);
  if (side == LEFT) F = neg(F);
  // Settles the sign on either side whenever F has a vertical part. The rule for the left side
  // above keeps its effect only for a horizontal F.
  if (dot(F, verticalAxis) < 0.0) F = neg(F);
  F = unit(F);
  const t3DPoint x = unit(cross(y, F));
  // On the left the y and z axes of the BCS are both reversed, which is a half turn about x.
  const double s = sideSign(side);
  return {makeCS(g, x, y, F), makeCS(g, neg(y), scale(x, s), scale(F, s))};
}

LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSForearm(
    int side) const {
  const std::string p = prefix(side);
  const auto& map = landmarkPositions;
  const t3DPoint hle = findAlternativePosition(p + "HLE", map);
  const t3DPoint hme = findAlternativePosition(p + "HME", map);
  const t3DPoint usp = findAlternativePosition(p + "USP", map);
  const t3DPoint rsp = findAlternativePosition(p + "RSP", map);
  const t3DPoint e = mid(hle, hme);
  const t3DPoint y = unit(sub(e, usp));
  const t3DPoint r = unit(sub(rsp, usp));
  t3DPoint n = cross(y, r);
  if (side == LEFT) n = neg(n);
  const t3DPoint z = cross(n, y);
  const t3DPoint w = mid(usp, rsp);
  // The angle at the elbow between the line to USP and the line to the wrist's midpoint, taking a
  // right angle at USP. With 60 between USP and RSP and 250 from wrist to elbow it is asin(30 /
  // 250), about 6.9 degrees. The ratio must not exceed 1, or asin gives NaN.
  double alpha = std::asin((distance(usp, rsp) * 0.5) / distance(w, e));
  // z points in opposite directions across the wrist on the two sides, so alpha changes its sign
  // with it. That way the BCS x axis turns from USP towards the wrist's midpoint on both.
  if (side == RIGHT) alpha = -alpha;
  const double s = sideSign(side);
  const double ca = std::cos(alpha), sa = std::sin(alpha);
  return {makeCS(usp, n, y, z), makeCS(e, neg(add(scale(y, ca), scale(z, sa))),
                                       scale(sub(scale(z, ca), scale(y, sa)), s), scale(n, -s))};
}

// The LCS comes from the plane of RSP, HM2 and HM5. The BCS starts at the wrist's midpoint with y
// along the line from USP to RSP; this leaves only the turn about y open, which the search below
// settles.
LandmarksBasedManikinCreation::tCSPair LandmarksBasedManikinCreation::calculateCSHand(
    int side) const {
  const std::string p = prefix(side);
  const auto& map = landmarkPositions;
  const t3DPoint hm2 = findAlternativePosition(p + "HM2", map);
  const t3DPoint hm5 = findAlternativePosition(p + "HM5", map);
  const t3DPoint rsp = findAlternativePosition(p + "RSP", map);
  const t3DPoint usp = findAlternativePosition(p + "USP", map);
  const t3DPoint a = unit(sub(hm2, hm5));
  const t3DPoint u5 = unit(sub(hm5, rsp));
  const t3DPoint u2 = unit(sub(hm2, rsp));
  const t3DPoint h = unit(cross(u5, u2));
  const tCS lcs = makeCS(rsp, h, cross(a, h), a);

  const t3DPoint wrist = mid(usp, rsp);
  const t3DPoint w = unit(sub(rsp, usp));
  const t3DPoint g = sub(mid(hm2, hm5), wrist);
  const double d = (offsetMetacarpale5 + offsetMetacarpale2) * 0.5;
  t3DPoint s0{}, s1{};
  MAT_SpanningVectorsFromNormal(&s0.x, &s1.x, &w.x);
  // The direction about the wrist axis whose projection of the hand's
  // midpoint comes closest to the metacarpal offset, searched in half-degree
  // steps; the first of equal minima wins.
  double best = 1.7976931348623157e308;
  t3DPoint bestDirection = s0;
  // Covers 0 to 359.5 degrees, one full turn without repeating the start. If the hand's midpoint
  // lies 80 away from the wrist axis and d is 10, the match is about 83 degrees from it, since 80
  // times the cosine of 82.8 degrees is 10. There is such a match on either side, so the start
  // direction s0 has a say in which is chosen.
  for (int i = 0; i < 720; ++i) {
    double rotation[16];
    MAT_MakeRot(rotation, &w.x, i * 0.5 * 3.141592653589793 / 180.0);
    t3DPoint r{};
    MAT_MulMDirV(&r.x, rotation, &s0.x);
    const double error = std::fabs(dot(r, g) - d);
    // A NaN error fails this comparison, so with unusable input the direction stays at s0.
    if (error < best) {
      best = error;
      bestDirection = r;
    }
  }
  t3DPoint z = bestDirection;
  if (side == LEFT) z = neg(z);
  return {lcs, makeCS(wrist, cross(w, z), w, z)};
}

// A joint centre marker in the selected posture goes before the calculated frame. It has only a
// position, so its axes are zero and callers can use no more than the origin. With neither one the
// result is EC_CALCULATION, which scaleSkeleton() catches where it can do without the segment.
LandmarksBasedManikinCreation::tCoordSys LandmarksBasedManikinCreation::getBCS(
    const std::string& segment) const {
  const auto centre = jointCenters.find(segment);
  if (centre != jointCenters.end()) {
    const auto found = postureMarkerPositions.find(postureIdentifier);
    if (found != postureMarkerPositions.end()) {
      const auto marker = found->second.find(centre->second);
      if (marker != found->second.end()) {
        const t3DPoint zero{0.0, 0.0, 0.0};
        return makeCS(marker->second, zero, zero, zero);
      }
    }
  }
  const auto bcs = bodyCoordinateSystems.find(segment);
  if (bcs == bodyCoordinateSystems.end()) throw EC_CALCULATION;
  return bcs->second;
}

// Returns -1 for a pair that is not covered, which pairRule() takes as not measured. Both must be
// measured segments or both must have a joint centre; one of each kind is not enough. getBCS() can
// still throw, for instance when the centre's marker is absent from the posture and no frame was
// calculated.
double LandmarksBasedManikinCreation::calcSegmentDistance(const std::string& segment1,
                                                          const std::string& segment2) const {
  if ((segmentExists(segment1) && segmentExists(segment2)) ||
      (jointCenters.count(segment1) > 0 && jointCenters.count(segment2) > 0)) {
    return distance(getBCS(segment1).origin, getBCS(segment2).origin);
  }
  return -1.0;
}
