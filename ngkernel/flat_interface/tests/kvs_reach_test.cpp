// Reach through the flat interface: the standard chains, the reach surface
// of a hand, and the geometry record of each result kind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_reach.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/analyses.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IReachSurface;
using NSKorvel::NSInterface::Manikin;

// Checks reach calculations by comparing what the flat functions return with the facade's own
// result. KVS_GetReachChain supplies a joint and an end point as identifiers, which go into the
// surface calculation; the tests then swap the joint for the one next to the hand to shorten the
// work. The calculation fills a geometry record that the caller releases with DestroyGeoObjCont.
// Its variant with a progress function reports each step and can be stopped from there. The last
// test needs no manikin and builds the records directly from control points and knots.
class KvsReachTest : public kvs_test::KvsSession {};

TEST_F(KvsReachTest, StandardChainsOfHandsAndFeet) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  struct Case {
    long type;
    const char* joint;
    const char* point;
  };
  // Each standard type must give the identifiers of exactly this pair of joint and end point.
  for (const Case& c :
       {Case{REACH_LEFT_HAND, "GSBL", "PMSL"}, Case{REACH_LEFT_FOOT, "GHUL", "PFSL"},
        Case{REACH_RIGHT_HAND, "GSBR", "PMSR"}, Case{REACH_RIGHT_FOOT, "GHUR", "PFSR"}}) {
    long joint = 0, point = 0;
    ASSERT_EQ(KVS_GetReachChain(id, c.type, &joint, &point), KVSERR_OK) << c.type;
    EXPECT_EQ(joint, KvsId::getId(manikin.findJoint(c.joint))) << c.joint;
    IBodyPoint expected = manikin.findBodyPoint(c.point);
    ASSERT_TRUE(expected.isValid()) << c.point;
    EXPECT_EQ(point, KvsId::getId(expected)) << c.point;
  }
  // The braces make the constant a long, as the loop's list needs one common type. The
  // user-defined type has no standard chain and is refused like an unknown number.
  for (long type : {long{REACH_USERDEF}, 0L, 20026L}) {
    long joint = 5, point = 5;
    EXPECT_EQ(KVS_GetReachChain(id, type, &joint, &point), KVSERR_INVALID_REACH_TYPE);
    // Both outputs are overwritten with -1 on refusal, so a caller does not keep an older
    // identifier by mistake.
    EXPECT_EQ(joint, -1);
    EXPECT_EQ(point, -1);
  }
  long joint = 0;
  EXPECT_EQ(KVS_GetReachChain(id, REACH_LEFT_HAND, &joint, nullptr), KVSERR_NULL_POINTER);
  // Only the code matters in this call, so one variable can serve for both outputs.
  EXPECT_EQ(KVS_GetReachChain(id + 1000, REACH_LEFT_HAND, &joint, &joint),
            KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsReachTest, TheHandsSurfaceIsTheKernelsAsARecord) {
  const long id = Create("a");
  const long other = Create("b");
  ASSERT_GT(other, 0);
  long joint = 0, point = 0;
  ASSERT_EQ(KVS_GetReachChain(id, REACH_LEFT_HAND, &joint, &point), KVSERR_OK);
  // The short chain of the hand's own joint keeps the computation quick.
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  IBodyPoint hand_point = manikin.findBodyPoint("PMSL");
  // Starts as an invalid joint and stays so if the search finds nothing, which the assertion after
  // the loop catches.
  IJoint wrist(nullptr, false);
  std::vector<IJoint> joints;
  manikin.getListOfJoints({}, joints);
  for (IJoint& j : joints) {
    // Finds the joint directly before the part that carries the hand point. The underlying objects
    // are compared, since the two calls return separate handles.
    if (j.getSuccessorBodyPart().getObject() == hand_point.getParent().getObject()) wrist = j;
  }
  ASSERT_TRUE(wrist.isValid());
  // Replaces the start of the standard chain; the end point stays the one from KVS_GetReachChain.
  joint = KvsId::getId(wrist);
  kvs_geometry_object record{};
  ASSERT_EQ(KVS_CalcReachSurface(id, joint, point, &record), KVSERR_OK);
  EXPECT_EQ(record.name, nullptr);

  IReachSurface::ReachSurfaceType kind = IReachSurface::RS_POINT;
  // Computes the same chain through the facade. The call sets kind, which decides below which sort
  // of record is expected.
  IReachSurface surface = manikin.calcReachSurface(wrist, hand_point, {}, kind);
  const auto rows = surface.getCtrlPoints();
  ASSERT_FALSE(rows.empty());
  if (kind == IReachSurface::RS_SURFACE) {
    ASSERT_EQ(record.type, GT_BSPLINE_SURFACE);
    const tBSplineSurface& s = record.data.bsplineSurface;
    // The outer index of the rows runs along U and the inner one along V, and the record keeps
    // that order.
    ASSERT_EQ(s.numOfControlPtsU, static_cast<int>(rows.size()));
    ASSERT_EQ(s.numOfControlPtsV, static_cast<int>(rows.front().size()));
    EXPECT_EQ(s.ordU, surface.getUOrder());
    EXPECT_EQ(s.ordV, surface.getVOrder());
    // The type is rational although every weight is 1.0, which describes the same shape as a
    // surface without weights.
    EXPECT_EQ(s.bspType, BT_RATIONAL);
    EXPECT_EQ(std::vector<double>(s.knotsU, s.knotsU + s.numOfKnotsU), surface.getUKnots());
    EXPECT_EQ(std::vector<double>(s.knotsV, s.knotsV + s.numOfKnotsV), surface.getVKnots());
    EXPECT_EQ(s.umin, s.knotsU[0]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t j = 0; j < rows[i].size(); ++j) {
        EXPECT_EQ(s.controlPts[i][j].x, rows[i][j].x());
        EXPECT_EQ(s.weights[i][j], 1.0);
      }
    }
  } else if (kind == IReachSurface::RS_CURVE_THETA) {
    // A curve along V: the first row, with the V order and knots.
    ASSERT_EQ(record.type, GT_BSPLINE_CURVE);
    const tBSplineCurve& c = record.data.bsplineCurve;
    EXPECT_EQ(c.bspType, BT_RATIONAL);
    EXPECT_EQ(c.order, surface.getVOrder());
    EXPECT_EQ(std::vector<double>(c.knots, c.knots + c.numOfKnots), surface.getVKnots());
    EXPECT_EQ(c.tmin, c.knots[0]);
    ASSERT_EQ(c.numOfControlPts, static_cast<int>(rows.front().size()));
    for (std::size_t j = 0; j < rows.front().size(); ++j) {
      EXPECT_EQ(c.controlPts[j].y, rows.front()[j].y());
      EXPECT_EQ(c.weights[j], 1.0);
    }
  } else {
    // A kind without a comparison above must fail here, or the test would pass without having
    // compared anything.
    ADD_FAILURE() << "the wrist's reach surface is of kind " << kind;
  }
  // The facade's surface is released explicitly, after the last comparison that reads its orders
  // and knots.
  surface.destroy();
  EXPECT_EQ(DestroyGeoObjCont(&record), 0);

  // Another manikin's point, a body point that is no joint.
  long other_joint = 0, other_point = 0;
  ASSERT_EQ(KVS_GetReachChain(other, REACH_LEFT_HAND, &other_joint, &other_point), KVSERR_OK);
  // Ownership is checked for the point and for the joint separately, with the other argument valid
  // each time.
  EXPECT_EQ(KVS_CalcReachSurface(id, joint, other_point, &record), KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(KVS_CalcReachSurface(id, other_joint, point, &record), KVSERR_NOT_THAT_MANIKIN);
  // The hand point is a valid identifier of this manikin, but it does not name a joint.
  EXPECT_EQ(KVS_CalcReachSurface(id, point, point, &record), KVSERR_INVALID_JOINT_ID);
  EXPECT_EQ(KVS_CalcReachSurface(id, 0, point, &record), KVSERR_INVALID_JOINT_ID);
  EXPECT_EQ(KVS_CalcReachSurface(id, joint, point, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsReachTest, AProgressFunctionHearsEachStepAndCanStop) {
  const long id = Create("a");
  long joint = 0, point = 0;
  ASSERT_EQ(KVS_GetReachChain(id, REACH_LEFT_HAND, &joint, &point), KVSERR_OK);
  // The wrist's short chain, as above.
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  IBodyPoint hand_point = manikin.findBodyPoint("PMSL");
  std::vector<IJoint> joints;
  manikin.getListOfJoints({}, joints);
  for (IJoint& j : joints) {
    // If no joint matched, the standard chain's joint would stay in place and the calculation
    // would run over the longer chain.
    if (j.getSuccessorBodyPart().getObject() == hand_point.getParent().getObject())
      joint = KvsId::getId(j);
  }
  struct Log {
    long stop_after;
    std::vector<std::pair<long, long>> calls;
  };
  // A lambda without captures converts to a plain function pointer, so the log has to travel
  // through the user argument.
  auto listen = [](long done, long total, void* user) -> long {
    Log& log = *static_cast<Log*>(user);
    log.calls.emplace_back(done, total);
    // A result other than 0 asks for the stop. With stop_after 3, the calls for 0, 1 and 2 go on
    // and the call for 3 stops, four calls in all.
    return done >= log.stop_after ? 1 : 0;
  };
  // Taken before any calculation, to show later that a stopped one puts the posture back.
  const Point3d before = hand_point.getWorldCoordinates();

  // Not stopped: every step from 0 to the total is heard.
  Log all{1L << 30, {}};
  kvs_geometry_object full{};
  ASSERT_EQ(KVS_CalcReachSurfaceProgress(id, joint, point, &full, listen, &all), KVSERR_OK);
  ASSERT_GT(all.calls.size(), 2u);
  const long total = all.calls.front().second;
  EXPECT_EQ(all.calls.front().first, 0);
  EXPECT_EQ(all.calls.back().first, total);
  // Both ends are reported, so a total of 10 would mean 11 calls.
  EXPECT_EQ(static_cast<long>(all.calls.size()), total + 1);
  EXPECT_NE(full.type, 0);
  EXPECT_EQ(DestroyGeoObjCont(&full), 0);

  // Stopped after three steps (and before the first): the stopped code, an
  // untouched record, the posture as it was.
  for (long n : {0L, 3L}) {
    // With 0 the very first call asks for the stop, so one call is logged and no step is done.
    Log some{n, {}};
    kvs_geometry_object record{};
    // A marker that must survive the stop. Nothing is built in that case, so the record needs no
    // release.
    record.type = -7;
    EXPECT_EQ(KVS_CalcReachSurfaceProgress(id, joint, point, &record, listen, &some),
              KVSERR_CALCULATION_STOPPED);
    EXPECT_EQ(static_cast<long>(some.calls.size()), n + 1);
    EXPECT_EQ(record.type, -7);
    EXPECT_EQ(dist(hand_point.getWorldCoordinates(), before), 0.0);
  }
  // A failure is no stop.
  Log none{1L << 30, {}};
  kvs_geometry_object record{};
  // The joint is invalid, so the code must name that error and not the stop.
  EXPECT_EQ(KVS_CalcReachSurfaceProgress(id, point, point, &record, listen, &none),
            KVSERR_INVALID_JOINT_ID);
}

TEST(KvsReachRecordTest, EveryResultKindBuildsItsRecord) {
  // Three rows along U of four points along V.
  std::vector<std::vector<Point3d>> rows;
  for (int i = 0; i < 3; ++i) {
    rows.emplace_back();
    // The z value encodes the place: row 2, column 3 gives 23. The checks below can thus tell
    // which control point was copied.
    for (int j = 0; j < 4; ++j) rows.back().emplace_back(i, j, 10 * i + j);
  }
  // The number of knots is the number of points plus the order: with order 3, three points along U
  // need 6 and four along V need 7.
  const std::vector<double> knots_u = {0, 0, 0, 1, 1, 1};
  const std::vector<double> knots_v = {0.5, 0.5, 0.5, 0.7, 2, 2, 2};

  kvs_geometry_object point{};
  // Kind 0 takes the very first control point, whose z is 0.
  ASSERT_TRUE(kvs_reach_record(0, 3, 3, knots_u, knots_v, rows, point));
  EXPECT_EQ(point.type, GT_POINT);
  EXPECT_EQ(point.data.point.z, 0.0);

  kvs_geometry_object along_v{};
  // Kind 1 follows V through the first row, so it has four points, and its parameter runs from the
  // first V knot to the last, 0.5 to 2.
  ASSERT_TRUE(kvs_reach_record(1, 3, 3, knots_u, knots_v, rows, along_v));
  ASSERT_EQ(along_v.type, GT_BSPLINE_CURVE);
  const tBSplineCurve& v = along_v.data.bsplineCurve;
  EXPECT_EQ(v.bspType, BT_RATIONAL);
  EXPECT_EQ(v.numOfControlPts, 4);
  EXPECT_EQ(v.controlPts[3].z, 3.0);  // the first row
  EXPECT_EQ(v.numOfKnots, 7);
  EXPECT_EQ(v.tmin, 0.5);
  EXPECT_EQ(v.tmax, 2.0);
  EXPECT_EQ(v.weights[3], 1.0);

  kvs_geometry_object along_u{};
  // Here the two orders differ, 3 along U and 4 along V, so the order 3 found below must be the
  // one of U.
  ASSERT_TRUE(kvs_reach_record(2, 3, 4, knots_u, knots_v, rows, along_u));
  const tBSplineCurve& u = along_u.data.bsplineCurve;
  EXPECT_EQ(u.order, 3);
  EXPECT_EQ(u.numOfControlPts, 3);
  // The third point of the curve is the first of row 2, hence 10 * 2 + 0.
  EXPECT_EQ(u.controlPts[2].z, 20.0);  // the rows' first points
  EXPECT_EQ(u.tmax, 1.0);

  kvs_geometry_object surface{};
  // Kind 3 keeps the whole grid, with U counting the rows and V the points in a row.
  ASSERT_TRUE(kvs_reach_record(3, 3, 4, knots_u, knots_v, rows, surface));
  ASSERT_EQ(surface.type, GT_BSPLINE_SURFACE);
  const tBSplineSurface& s = surface.data.bsplineSurface;
  EXPECT_EQ(s.numOfControlPtsU, 3);
  EXPECT_EQ(s.numOfControlPtsV, 4);
  EXPECT_EQ(s.controlPts[2][3].z, 23.0);
  EXPECT_EQ(s.weights[2][3], 1.0);
  EXPECT_EQ(s.umin, 0.0);
  EXPECT_EQ(s.vmin, 0.5);

  // Another kind leaves the record as it was.
  kvs_geometry_object untouched{};
  untouched.type = 4711;
  // The values 4 and -1 lie just outside the kinds 0 to 3 on either side.
  EXPECT_FALSE(kvs_reach_record(4, 3, 4, knots_u, knots_v, rows, untouched));
  EXPECT_FALSE(kvs_reach_record(-1, 3, 4, knots_u, knots_v, rows, untouched));
  EXPECT_EQ(untouched.type, 4711);

  // The untouched record is left out: nothing was built in it, and its type is only a marker.
  for (kvs_geometry_object* o : {&point, &along_v, &along_u, &surface}) {
    EXPECT_EQ(DestroyGeoObjCont(o), 0);
  }
}

}  // namespace KORVEL_UNITY_ID
