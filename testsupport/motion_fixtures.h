// Fixtures of the motion simulation's tests: a geometry store with one
// object of each kind the motion simulation measures (a B-spline curve on
// the range [2, 4], a bilinear surface on [1, 3] x [0, 2]), and key-frame
// motions of a manikin written with the in-betweening's own writer.
#ifndef KORVEL_TESTSUPPORT_MOTION_FIXTURES_H
#define KORVEL_TESTSUPPORT_MOTION_FIXTURES_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/str.h"
#include "geom/kgs.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"

namespace korvel_test {

// Store objects by name: "P" point (1, 2, 3); "L" line through (0, 0, 5)
// along (1, 0, 0); "L120" line through the origin at 120 degrees to "L" in
// the xy plane; "LZ" line along z; "S" segment (1, 1, 1)-(4, 5, 1); "PL"
// polyline from (7, 8, 9); "C" circle; "E" plane z = -2 with normal +z;
// "EDOWN" plane z = 3 with normal -z; "B" B-spline curve (cubic, range
// [2, 4]); "F" bilinear B-spline surface on u [1, 3], v [0, 2]; "K" the
// straight curve on "F" from (u, v) = (1.5, 0.5) to (2.5, 1.5) over [0, 1];
// "FACE" the face of "F" inside the square [1.5, 2.5] x [0.5, 1.5], bounded
// by the curves on it "K0" to "K3".
struct MotionStore {
  unsigned long point = 0, line = 0, line120 = 0, lineZ = 0, segment = 0, polyline = 0, circle = 0,
                plane = 0, planeDown = 0, curve = 0, surface = 0, cons = 0, face = 0;

  static unsigned long Make(long type, const char* name) {
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(type, 0, name, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    return global;
  }

  void Fill() {
    point = Make(GT_POINT, "P");
    EXPECT_EQ(set_point(point, 1, 2, 3), 0);
    const auto line_ = [](const char* name, t3DPoint p, t3DVector d) {
      const unsigned long id = Make(GT_LINE, name);
      EXPECT_EQ(set_Line(id, &p, &d), 0);
      return id;
    };
    line = line_("L", {0, 0, 5}, {1, 0, 0});
    line120 = line_("L120", {0, 0, 0}, {std::cos(2 * M_PI / 3), std::sin(2 * M_PI / 3), 0});
    lineZ = line_("LZ", {3, 3, 0}, {0, 0, 2});
    segment = Make(GT_LINE_SEGMENT, "S");
    const t3DPoint s0{1, 1, 1}, s1{4, 5, 1};
    EXPECT_EQ(set_LineSection(segment, &s0, &s1), 0);
    polyline = Make(GT_POLYLINE, "PL");
    const t3DPoint pl[3] = {{7, 8, 9}, {8, 8, 9}, {8, 9, 9}};
    EXPECT_EQ(set_Polygon(polyline, 3, pl), 0);
    circle = Make(GT_CIRCLE, "C");
    EXPECT_EQ(set_Arc(circle, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1, 0, M_PI), 0);
    plane = Make(GT_PLANE, "E");
    EXPECT_EQ(set_Plane(plane, 0, 0, 1, 0, 0, -2), 0);
    planeDown = Make(GT_PLANE, "EDOWN");
    EXPECT_EQ(set_Plane(planeDown, 0, 0, -1, 5, 5, 3), 0);
    curve = Make(GT_BSPLINE_CURVE, "B");
    const double knots[8] = {2, 2, 2, 2, 4, 4, 4, 4};
    const t3DPoint ctrl[4] = {{0, 0, 0}, {1, 3, 0}, {3, 3, 1}, {4, 0, 2}};
    EXPECT_EQ(set_BSplineCurve(curve, 4, 0, 8, knots, ctrl, nullptr), 0);
    surface = Make(GT_BSPLINE_SURFACE, "F");
    const double ku[4] = {1, 1, 3, 3}, kv[4] = {0, 0, 2, 2};
    t3DPoint rows[2][2] = {{{0, 0, 0}, {0, 10, 0}}, {{10, 0, 0}, {10, 10, 4}}};
    t3DPoint* grid[2] = {rows[0], rows[1]};
    EXPECT_EQ(set_BSplineSurface(surface, 2, 2, 0, 0, 4, 4, ku, kv, grid, nullptr), 0);
    cons = Make(GT_CONS, "K");
    double kc[4] = {0, 0, 1, 1};
    tParamPoint uv[2] = {{1.5, 0.5}, {2.5, 1.5}};
    tCurveOnSurface in{};
    in.numKnots = 4;
    in.knots = kc;
    in.numCtrlPoints = 2;
    in.ctrlPoints = uv;
    in.order = 2;
    in.actualSurface.objGlobalID = static_cast<long>(surface);
    EXPECT_EQ(set_CurveOnSurface(cons, &in), 0);
    const double ring[5][2] = {{1.5, 0.5}, {2.5, 0.5}, {2.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}};
    tCurveOnSurfacePart parts[4];
    for (int i = 0; i < 4; ++i) {
      const unsigned long c = Make(GT_CONS, ("K" + std::to_string(i)).c_str());
      tParamPoint ends[2] = {{ring[i][0], ring[i][1]}, {ring[i + 1][0], ring[i + 1][1]}};
      in.ctrlPoints = ends;
      EXPECT_EQ(set_CurveOnSurface(c, &in), 0);
      parts[i] = tCurveOnSurfacePart{
          {GT_CONS, static_cast<int>(c), static_cast<long>(c), nullptr}, 0.0, 1.0};
    }
    face = Make(GT_FACE, "FACE");
    const tFaceBoundary loop{4, parts};
    EXPECT_EQ(set_Face(face, surface, 1, &loop), 0);
  }
};

// Writes a motion of `frames` frames (1 or more) of the manikin as key
// frames named START, GRASP (when there are three or more frames) and END:
// the joint with index `joint` of the manikin's joint list turns by up to
// 40 degrees about x and the manikin moves along x.  motionRecorder true
// writes the motion-recorder document, false the text form.  The manikin's
// in-betweening is left empty and de-initialised; its posture is the start
// posture again.
inline void WriteFixtureMotion(long manikin, const std::string& path, int frames,
                               bool motionRecorder, int joint = 5) {
  ASSERT_GE(frames, 1);
  ASSERT_EQ(TW_InitInBetweening(manikin), 0);
  ASSERT_EQ(TW_DeleteAllKeyFrames(manikin), 0);
  tJointAngleList list{};
  ASSERT_EQ(KVS_GetJointAngleList(manikin, &list), KVSERR_OK);
  ASSERT_GT(list.count, joint);
  const long jointId = list.ids[joint];
  t3DAngle start = {list.angles[joint][0], list.angles[joint][1], list.angles[joint][2]};
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
  long ghz = 0;
  ASSERT_EQ(KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz), KVSERR_OK);
  t3DPoint origin{};
  ASSERT_EQ(KVS_GetBodyPointCoords(manikin, ghz, &origin), KVSERR_OK);
  // Key frames at frames 1, the middle and the last; the in-betweening
  // fills the frames between.
  std::vector<int> keys = {1};
  if (frames >= 3) keys.push_back((frames + 1) / 2);
  if (frames >= 2) keys.push_back(frames);
  const char* names[3] = {"START", frames >= 3 ? "GRASP" : "END", "END"};
  for (size_t k = 0; k < keys.size(); ++k) {
    const double share = frames > 1 ? (keys[k] - 1.0) / (frames - 1.0) : 0.0;
    t3DAngle a = {start[0] + 40.0 * share, start[1], start[2]};
    KVS_MoveJoint(manikin, jointId, &a, AM_ABSOLUTE);
    t3DPoint at{origin.x + 100.0 * share, origin.y, origin.z};
    ASSERT_EQ(KVS_TranslateManikin(manikin, AM_ABSOLUTE, &at, ghz), KVSERR_OK);
    // A key frame's count is of the frames between it and the next one.
    const long between = k + 1 < keys.size() ? keys[k + 1] - keys[k] - 1 : 0;
    ASSERT_EQ(TW_DefineKeyFrame(manikin, -1, between), 0);
    ASSERT_EQ(TW_SetKeyFrameName(manikin, static_cast<long>(k) + 1, names[k]), 0);
  }
  ASSERT_EQ(TW_GetNumOfFrames(manikin), frames);
  ASSERT_EQ(motionRecorder ? TW_SaveKeyFrames(manikin, path.c_str(), 1)
                           : TW_SaveKeyFramesV15(manikin, path.c_str(), 1),
            0);
  KVS_MoveJoint(manikin, jointId, &start, AM_ABSOLUTE);
  ASSERT_EQ(KVS_TranslateManikin(manikin, AM_ABSOLUTE, &origin, ghz), KVSERR_OK);
  TW_DeleteAllKeyFrames(manikin);
  TW_DeInitInBetweening(manikin);
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_MOTION_FIXTURES_H
