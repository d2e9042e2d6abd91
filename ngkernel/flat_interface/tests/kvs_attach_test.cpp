// Geometry attached to a manikin through the flat interface: each kind
// leaves an external object with the sampled number of points, the
// temporary target objects are gone afterwards on every path, and a failed
// attach attaches nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvel::NSInterface;

// Each test gets one manikin and checks an attach from two sides: Points reads what the manikin
// now carries, and Temporaries counts what is left in the shared geometry archive. The shapes
// below are members because the records only point to them, so they must live as long as the calls
// that use them.
class KvsAttachTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("Man");
    // A fatal failure in SetUp keeps the test body from running with an invalid id.
    ASSERT_GT(id_, 0);
  }
  Manikin manikin() { return KvsInterf::getInstance().getKvsManikin(id_).getManikin(); }
  // The number of points of the attached object, -1 when there is none.
  int Points(const std::string& object) {
    // The walk starts with an empty name, passes each name found to get the next, and ends when an
    // empty one comes back. An unknown object throws, which gives -1, so 0 would mean an object
    // without points.
    int n = 0;
    std::string point;
    try {
      while (!(point = manikin().getNextPointOfAttachedObject(object, point, true)).empty()) ++n;
    } catch (const InterfaceException&) {
      return -1;
    }
    return n;
  }
  // Target objects under temporary names.
  static int Temporaries() {
    int n = 0;
    for (const auto& object : NSCommonCode::NSPosturePrediction::GeometryArchive::getInstance()) {
      // rfind with position 0 can match only at the start, so this is a prefix test.
      if (object.getName().rfind("#KV#_", 0) == 0) ++n;
    }
    return n;
  }
  static kvs_geometry_object Record(const char* name, int type) {
    kvs_geometry_object o{};
    // The record wants a plain char pointer. The names are string literals, so nothing may write
    // through it.
    o.name = const_cast<char*>(name);
    o.type = type;
    return o;
  }
  long id_ = 0;
  // Order 2 with two control points needs 2 + 2 = 4 knots. With the ends doubled, the curve is the
  // straight line from the first control point to the second.
  double knots_[4] = {0, 0, 1, 1};
  t3DPoint control_[2] = {{0, 0, 1000}, {100, 0, 1000}};
  t3DPoint net0_[2] = {{0, 0, 1000}, {0, 100, 1000}};
  t3DPoint net1_[2] = {{100, 0, 1000}, {100, 100, 1000}};
  t3DPoint* net_[2] = {net0_, net1_};
  double w0_[2] = {1, 1};
  // Both rows share one weight array, since all weights are 1.
  double* weights_[2] = {w0_, w0_};
  tBSplineSurface Surface() {
    return {BT_POLYNOMIAL, 2, 2, 4, knots_, 4, knots_, 2, 2, net_, weights_, 0, 1, 0, 1};
  }
};

TEST_F(KvsAttachTest, EveryKindIsAttachedWithItsSampledPoints) {
  // A caller's own object under the first temporary name does not block.
  kvs_geometry_object own = Record("#KV#_0", GT_POINT);
  long own_id = 0;
  ASSERT_EQ(KVS_DefineTargetRestriObject(0, &own, &own_id), KVSERR_OK);

  kvs_geometry_object point = Record("Pt", GT_POINT);
  point.data.point = {10, 20, 1000};
  EXPECT_EQ(KVS_AttachStandardObject(id_, &point), KVSERR_OK);
  kvs_geometry_object segment = Record("Seg", GT_LINE_SEGMENT);
  segment.data.line = {{0, 0, 1000}, {100, 0, 1000}};
  EXPECT_EQ(KVS_AttachStandardObject(id_, &segment), KVSERR_OK);
  t3DPoint corners[3] = {{0, 0, 1000}, {50, 0, 1000}, {50, 50, 1000}};
  kvs_geometry_object polygon = Record("Poly", GT_POLYLINE);
  // Three corners are given and four points expected, as the outline returns to its start.
  polygon.data.polyline = {3, corners};
  EXPECT_EQ(KVS_AttachStandardObject(id_, &polygon), KVSERR_OK);

  kvs_geometry_object arc = Record("Arc", GT_CIRCLE);
  // Radius 50 from angle 0 to pi, a half circle. Ten steps give 11 points, both ends included; in
  // the same way the curve's 4 give 5 and the cons's 6 give 7.
  arc.data.circle = {50, 0, 3.141592653589793, {0, 0, 1000}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(KVS_AttachArcObject(id_, &arc, 10), KVSERR_OK);
  kvs_geometry_object curve = Record("Curve", GT_BSPLINE_CURVE);
  curve.data.bsplineCurve = {BT_POLYNOMIAL, 2, 4, knots_, 2, control_, nullptr, 0, 1};
  EXPECT_EQ(KVS_AttachBSPCurveObject(id_, &curve, 4), KVSERR_OK);
  kvs_geometry_object surface = Record("Surf", GT_BSPLINE_SURFACE);
  surface.data.bsplineSurface = Surface();
  // Parameter points, not positions: the line runs across the surface from corner (0, 0) to corner
  // (1, 1).
  tParamPoint params[2] = {{0, 0}, {1, 1}};
  kvs_geometry_object cons = Record("Cons", GT_CONS);
  cons.data.cons.numKnots = 4;
  cons.data.cons.knots = knots_;
  cons.data.cons.numCtrlPoints = 2;
  cons.data.cons.ctrlPoints = params;
  cons.data.cons.order = 2;
  EXPECT_EQ(KVS_AttachConsObject(id_, &cons, &surface, 6), KVSERR_OK);
  EXPECT_EQ(KVS_AttachBSPSurfaceObject(id_, &surface, 3, 2), KVSERR_OK);

  tShadingPointWithNormale v[3] = {
      {0, 0, 1000, 0, 0, 1}, {10, 0, 1000, 0, 0, 1}, {0, 10, 1000, 0, 0, 1}};
  // The triangle points to the corners in v and the mesh points to the triangle, so all three have
  // to exist until the call returns.
  tGeoTriangle triangle{{&v[0], &v[1], &v[2]}};
  tGeoTriangleList mesh{1, &triangle};
  EXPECT_EQ(KVS_AttachTriangleMeshObject(id_, "Mesh", &mesh), KVSERR_OK);

  EXPECT_EQ(Points("Pt"), 1);
  EXPECT_EQ(Points("Seg"), 2);
  EXPECT_EQ(Points("Poly"), 4);  // closed: back to the first corner
  EXPECT_EQ(Points("Arc"), 11);
  EXPECT_EQ(Points("Curve"), 5);
  EXPECT_EQ(Points("Cons"), 7);
  EXPECT_GT(Points("Surf"), 0);
  EXPECT_GT(Points("Mesh"), 0);
  EXPECT_EQ(Temporaries(), 1);  // the caller's own

  EXPECT_EQ(KVS_DetachGeomObject(id_, "Arc"), KVSERR_OK);
  EXPECT_EQ(Points("Arc"), -1);
  // The second detach finds nothing under the name and must say so.
  EXPECT_EQ(KVS_DetachGeomObject(id_, "Arc"), KVSERR_UNSPECIFIED_ERROR);
}

TEST_F(KvsAttachTest, AFailedAttachLeavesNothing) {
  kvs_geometry_object point = Record("Pt", GT_POINT);
  ASSERT_EQ(KVS_AttachStandardObject(id_, &point), KVSERR_OK);
  // The name is in use: refused, the temporary gone.
  EXPECT_EQ(KVS_AttachStandardObject(id_, &point), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(Temporaries(), 0);
  // Surface and cons carry the name that is already attached. This call takes two records, and no
  // temporary of either may stay behind.
  kvs_geometry_object surface = Record("Pt", GT_BSPLINE_SURFACE);
  surface.data.bsplineSurface = Surface();
  kvs_geometry_object cons = Record("Pt", GT_CONS);
  EXPECT_NE(KVS_AttachConsObject(id_, &cons, &surface, 4), KVSERR_OK);
  EXPECT_EQ(Temporaries(), 0);

  kvs_geometry_object circle = Record("C", GT_CIRCLE);
  // A circle is not one of the kinds this call takes; it goes through the arc call.
  EXPECT_EQ(KVS_AttachStandardObject(id_, &circle), -1);
  EXPECT_EQ(Points("C"), -1);
  const struct {
    const char* what;
    long code;
    // The calls are stored and run later in the loop. They capture by reference, so the records
    // above must still exist then.
    std::function<long()> call;
  } cases[] = {
      {"null record", KVSERR_NULL_POINTER, [&] { return KVS_AttachStandardObject(id_, nullptr); }},
      {"null surface", KVSERR_NULL_POINTER,
       [&] { return KVS_AttachConsObject(id_, &cons, nullptr, 4); }},
      {"no samples", KVSERR_INVALID_PARAMETER,
       [&] { return KVS_AttachArcObject(id_, &circle, 0); }},
      {"another type", KVSERR_UNKNOWN_OBJECT_TYPE,
       [&] { return KVS_AttachBSPCurveObject(id_, &point, 4); }},
      {"bad curve", KVSERR_DEFINE_TARGET_OBJECT,
       [&] {
         kvs_geometry_object c = Record("Bad", GT_BSPLINE_CURVE);
         // A negative knot count makes the definition of the target object fail, a later step than
         // the argument checks in the other rows.
         c.data.bsplineCurve.numOfKnots = -1;
         return KVS_AttachBSPCurveObject(id_, &c, 4);
       }},
      {"null mesh", KVSERR_NULL_POINTER,
       [&] { return KVS_AttachTriangleMeshObject(id_, "M", nullptr); }},
      {"null name", KVSERR_NULL_POINTER, [&] { return KVS_DetachGeomObject(id_, nullptr); }},
      {"no manikin", KVSERR_NO_ACTIVE_MANIKIN,
       [&] { return KVS_AttachStandardObject(id_ + 9, &point); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.code);
    // Checked after each case, so a leftover is reported under the case that caused it.
    EXPECT_EQ(Temporaries(), 0);
  }
  // -1 and not 0: the failed calls must not even leave an empty object under these names.
  EXPECT_EQ(Points("Bad"), -1);
  EXPECT_EQ(Points("M"), -1);
}

}  // namespace KORVEL_UNITY_ID
