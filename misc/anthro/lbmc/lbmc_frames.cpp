// Frames, landmark alternatives and the mapping of measured segments and
// markers onto the manikin's elements and joints.
#include "misc/anthro/lbmc/lbmc_frames.h"

#include "base/matfunc.h"
#include "misc/autonom/bounding_box.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The MAT_ functions take plain arrays of doubles, so the address of x is handed over as a
// three-element array. This holds only while x, y and z are consecutive doubles in the struct.
double* xyz(t3DPoint& p) { return &p.x; }
const double* xyz(const t3DPoint& p) { return &p.x; }

t3DPoint column(const tLbmcMatrix& matrix, int i) {
  t3DPoint v{};
  MAT_GetColumn(matrix.m, i, xyz(v));
  return v;
}

// Valid only for a matrix made of rotation and translation, which is what coordSysToMatrix builds
// from unit axes at right angles.
tLbmcMatrix inverse(const tLbmcMatrix& matrix) {
  tLbmcMatrix result{};
  MAT_InvertTransRotMatrix(result.m, matrix.m);
  return result;
}

}  // namespace

// With p0 = (0,0,0), p1 = (2,0,0) and p2 = (0,3,0), x is (1,0,0), y is (0,0,1) and z is (0,-1,0),
// so z points away from the side on which p2 lies. Swapping p1 and p2 gives a different frame.
tLbmcCoordSys coordSysFromPoints(const t3DPoint& p1, const t3DPoint& p0, const t3DPoint& p2) {
  tLbmcCoordSys frame{};
  MAT_VecSub(xyz(frame.xAxis), xyz(p1), xyz(p0));
  MAT_NormalizeVector(xyz(frame.xAxis));
  t3DVector d{};
  MAT_VecSub(xyz(d), xyz(p2), xyz(p0));
  MAT_CrossProduct(xyz(frame.yAxis), xyz(frame.xAxis), xyz(d));
  MAT_NormalizeVector(xyz(frame.yAxis));
  MAT_CrossProduct(xyz(frame.zAxis), xyz(frame.xAxis), xyz(frame.yAxis));
  MAT_NormalizeVector(xyz(frame.zAxis));
  // These lengths are taken after normalising, so the limit is not a distance in the units of the
  // measurement.
  if (MAT_VectorLen(xyz(frame.xAxis)) < 0.00001 || MAT_VectorLen(xyz(frame.yAxis)) < 0.00001 ||
      MAT_VectorLen(xyz(frame.zAxis)) < 0.00001) {
    throw std::string("markers are too close");
  }
  frame.origin = p0;
  return frame;
}

tLbmcMatrix coordSysToMatrix(const tLbmcCoordSys& frame) {
  tLbmcMatrix rotation{};
  MAT_FillMatrixByColumns(rotation.m, xyz(frame.xAxis), xyz(frame.yAxis), xyz(frame.zAxis),
                          nullptr);
  tLbmcMatrix result{};
  // The translation stands on the left, so a point is rotated first and then moved. With origin
  // (10,0,0) and x axis (0,1,0), the local point (1,0,0) becomes (10,1,0); the other order would
  // rotate the origin too.
  MAT_MakeTranslation(result.m, xyz(frame.origin));
  MAT_MulMat(result.m, rotation.m);
  return result;
}

tLbmcMatrix matrixFromPoints(const t3DPoint& p1, const t3DPoint& p0, const t3DPoint& p2) {
  return coordSysToMatrix(coordSysFromPoints(p1, p0, p2));
}

t3DPoint globalToLocal(const tLbmcCoordSys& frame, const t3DPoint& point) {
  return inverse(coordSysToMatrix(frame)).m * point;
}

// The matrix is multiplied on the right and therefore acts in the frame's own coordinates, not in
// global ones; the identity gives the frame back.
tLbmcCoordSys transformCoordSys(const tLbmcCoordSys& frame, const tLbmcMatrix& matrix) {
  tLbmcMatrix n = coordSysToMatrix(frame);
  MAT_MulMat(n.m, matrix.m);
  tLbmcCoordSys result{};
  result.xAxis = column(n, 0);
  result.yAxis = column(n, 1);
  result.zAxis = column(n, 2);
  result.origin = column(n, 3);
  return result;
}

// With parallel axes and origins at x = 1 for a, 3 for b and 10 for c, the result lies at x = 12.
// If a equals c the result is b.
tLbmcCoordSys rebaseCoordSys(const tLbmcCoordSys& a, const tLbmcCoordSys& b,
                             const tLbmcCoordSys& c) {
  tLbmcMatrix m = inverse(coordSysToMatrix(a));
  MAT_MulMat(m.m, coordSysToMatrix(b).m);
  return transformCoordSys(c, m);
}

// "MSJN / SJN" is cut at position 4 and resumes at 7. A text without the separator comes back as
// one piece, and an empty text as one empty piece, so the result has at least one element.
std::vector<std::string> splitAlternatives(const std::string& text) {
  static const std::string kSeparator = " / ";
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type at = text.find(kSeparator, start);
    if (at == std::string::npos) break;
    pieces.push_back(text.substr(start, at - start));
    start = at + kSeparator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// The order within the text is the order of preference: a later name counts only if the earlier
// ones are not in the map.
t3DPoint findAlternativePosition(const std::string& text,
                                 const std::map<std::string, t3DPoint>& positions) {
  for (const std::string& name : splitAlternatives(text)) {
    const auto found = positions.find(name);
    if (found != positions.end()) return found->second;
  }
  throw text;
}

t3DVector getElementAxis(const std::string& element, long manikin, long axis) {
  long id = -1;
  KVS_MapName2Id(manikin, MPM_ELEMENT, element.c_str(), &id);
  t3DPoint origin{};
  t3DVector x{}, y{}, z{};
  KVS_GetElementCoordSys(manikin, id, &origin, &x, &y, &z);
  switch (axis) {
    case EA_TANGENT:
      return x;
    case EA_NORMAL:
      return y;
    case EA_BINORMAL:
      return z;
    default:
      throw t3DVector{0.0, 0.0, 0.0};
  }
}

std::string getPreferredName(long mapType, const std::string& name, long manikin) {
  long id = -1;
  if (KVS_MapName2Id(manikin, mapType, name.c_str(), &id) != KVSERR_OK) return std::string();
  char* text = nullptr;
  if (KVS_MapId2Name(manikin, mapType, id, OF_INDIVIDUAL_PREFERED, &text) != KVSERR_OK) {
    kvsFreeString(&text);
    return std::string();
  }
  // The text is copied before the kernel string is freed, and null is replaced because a
  // std::string must not be built from it.
  std::string result = text != nullptr ? text : "";
  kvsFreeString(&text);
  return result;
}

// ---- segment mapping

std::string LandmarksBasedManikinCreation::getKorvelElementForSegment(
    const std::string& segment) const {
  static const std::map<std::string, std::string> kElements = {
      {"Pelvis", "BEC"},        {"LeftThigh", "OSL"},    {"RightThigh", "OSR"},
      {"LeftShank", "USL"},     {"RightShank", "USR"},   {"LeftFoot", "FUL"},
      {"RightFoot", "FUR"},     {"Thorax", "BRK"},       {"LeftClavicle", "SBL"},
      {"RightClavicle", "SBR"}, {"LeftHumerus", "OAL"},  {"RightHumerus", "OAR"},
      {"LeftForearm", "UAL"},   {"RightForearm", "UAR"}, {"LeftHand", "HAL"},
      {"RightHand", "HAR"}};
  // The names are matched exactly, including case. An empty result marks an unknown segment, and
  // getJointNameForSegment relies on that.
  const auto found = kElements.find(segment);
  return found != kElements.end() ? found->second : std::string();
}

// A marker listed under several segments yields the first one met while iterating.
std::string LandmarksBasedManikinCreation::getSegmentForMarker(const std::string& marker) const {
  for (const auto& [segment, markers] : segmentMarkers) {
    for (const std::string& name : markers) {
      if (name == marker) return segment;
    }
  }
  return std::string();
}

// An unknown marker gives an empty segment, which has no entry in the element table, so the result
// is empty as well.
std::string LandmarksBasedManikinCreation::getKorvelElementForMarker(
    const std::string& marker) const {
  return getKorvelElementForSegment(getSegmentForMarker(marker));
}

// Goes from the segment to its element, to that element's start joint and then to the joint's
// generic name; a failure at any step gives an empty text.
std::string LandmarksBasedManikinCreation::getJointNameForSegment(
    long manikin, const std::string& segment) const {
  const std::string element = getKorvelElementForSegment(segment);
  if (element.empty()) return std::string();
  long joint = -1;
  if (KVS_GetStartJoint(manikin, element.c_str(), &joint) != KVSERR_OK) return std::string();
  char* name = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_GENERIC, &name) != KVSERR_OK) {
    kvsFreeString(&name);
    return std::string();
  }
  std::string result = name != nullptr ? name : "";
  kvsFreeString(&name);
  return result;
}

LandmarksBasedManikinCreation::tCoordSys LandmarksBasedManikinCreation::getKorvelCoordinateSystem(
    long manikin, const std::string& element) const {
  long id = -1;
  tCoordSys frame{};
  // The coordinate query is skipped if the name lookup fails, so it does not run with the id -1.
  // Unlike getElementAxis, a failure here is thrown.
  if (KVS_MapName2Id(manikin, MPM_ELEMENT, element.c_str(), &id) != KVSERR_OK ||
      KVS_GetElementCoordSys(manikin, id, &frame.origin, &frame.xAxis, &frame.yAxis,
                             &frame.zAxis) != KVSERR_OK) {
    throw EC_CALCULATION;
  }
  return frame;
}
