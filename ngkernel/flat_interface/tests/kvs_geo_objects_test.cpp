// Target objects from the flat interface's geometry records: every type
// makes an object equal to its record (curves and surfaces checked at test
// parameters against a de Boor evaluation written here, arcs at their end
// angles), references resolve by identifier, and bad records are refused
// before anything is read or made.
#include "ngkernel/flat_interface/kvs_geo_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/tests/interface_error.h"

namespace KORVEL_UNITY_ID {

namespace pp = NSCommonCode::NSPosturePrediction;
using interface_test::ErrorOf;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ITargetObject;

constexpr double kPi = 3.141592653589793;

// One point of the B-spline of order k over `knots` with homogeneous
// control points (x w, y w, z w, w), by de Boor's algorithm.
std::vector<double> DeBoor(int k, const std::vector<double>& knots,
                           std::vector<std::vector<double>> d, double t) {
  const int n = static_cast<int>(d.size());
  int span = k - 1;
  while (span + 1 < n && t >= knots[span + 1]) ++span;
  std::vector<std::vector<double>> p(d.begin() + (span - k + 1), d.begin() + span + 1);
  for (int r = 1; r < k; ++r) {
    for (int j = k - 1; j >= r; --j) {
      const int i = span - k + 1 + j;
      const double denominator = knots[i + k - r] - knots[i];
      const double a = denominator == 0 ? 0 : (t - knots[i]) / denominator;
      for (std::size_t c = 0; c < p[j].size(); ++c) p[j][c] = (1 - a) * p[j - 1][c] + a * p[j][c];
    }
  }
  return p[k - 1];
}

Point3d CurvePoint(int k, const std::vector<double>& knots, const std::vector<t3DPoint>& points,
                   const std::vector<double>& weights, double t) {
  std::vector<std::vector<double>> d;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double w = weights.empty() ? 1 : weights[i];
    d.push_back({points[i].x * w, points[i].y * w, points[i].z * w, w});
  }
  const std::vector<double> h = DeBoor(k, knots, d, t);
  return Point3d(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
}

double Distance(const Point3d& a, const Point3d& b) {
  return std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()) +
                   (a.z() - b.z()) * (a.z() - b.z()));
}

class KvsGeoObjectsTest : public kvs_test::KvsSession {
 protected:
  KvsGeoObjects& geo_ = KvsGeoObjects::getInstance();
  // The code a record gives, 0 when an object is made.
  int CodeOf(const kvs_geometry_object& record) {
    bool healed = false;
    return ErrorOf([&] { geo_.createObject(&record, healed); });
  }
  long Make(const kvs_geometry_object& record) {
    bool healed = true;
    const long id = geo_.createObject(&record, healed);
    EXPECT_FALSE(healed);
    return id;
  }
  template <class K>
  K* Made(long id) {
    return dynamic_cast<K*>(KvsId::getGeometryObject(id).getObject());
  }
  static kvs_geometry_object Record(const char* name, int type) {
    kvs_geometry_object r{};
    r.name = const_cast<char*>(name);
    r.type = type;
    return r;
  }

  // A curved sheet: order 3 in u (three rows), order 2 in v (two columns).
  std::vector<t3DPoint> row0_{{0, 0, 0}, {0, 10, 2}};
  std::vector<t3DPoint> row1_{{5, 0, 6}, {5, 10, 8}};
  std::vector<t3DPoint> row2_{{10, 0, 0}, {10, 10, 1}};
  t3DPoint* net_[3] = {row0_.data(), row1_.data(), row2_.data()};
  double knots_u_[6] = {0, 0, 0, 1, 1, 1};
  double knots_v_[4] = {0, 0, 1, 1};
  long Sheet(const char* name) {
    kvs_geometry_object r = Record(name, GT_BSPLINE_SURFACE);
    tBSplineSurface& s = r.data.bsplineSurface;
    s = {BT_POLYNOMIAL, 3, 2, 6, knots_u_, 4, knots_v_, 3, 2, net_, nullptr, 0, 0, 0, 0};
    return Make(r);
  }
};

TEST_F(KvsGeoObjectsTest, EverySimpleTypeMakesTheObjectOfItsRecord) {
  kvs_geometry_object point = Record("Pt", GT_POINT);
  point.data.point = {1, 2, 3};
  EXPECT_EQ(Made<pp::Point>(Make(point))->getCoords(), Point3d(1, 2, 3));

  kvs_geometry_object line = Record("Ln", GT_LINE);
  line.data.line = {{1, 2, 3}, {0, 0, 5}};
  auto* l = Made<pp::Line>(Make(line));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getPoint(), Point3d(1, 2, 3));
  EXPECT_EQ(l->getDirection().z() / l->getDirection().length(), 1.0);

  t3DPoint corners[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  kvs_geometry_object polyline = Record("Poly", GT_POLYLINE);
  polyline.data.polyline = {3, corners};
  auto* poly = Made<pp::Polygon>(Make(polyline));
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->getCorners(),
            (std::vector<Point3d>{Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 0)}));

  // Degrees in the record, radians in the kernel: the arc runs from its
  // first direction to its second.
  kvs_geometry_object circle = Record("Arc", GT_CIRCLE);
  circle.data.circle = {50, 0, 90, {10, 20, 30}, {1, 0, 0}, {0, 1, 0}};
  auto* arc = Made<pp::Arc>(Make(circle));
  ASSERT_NE(arc, nullptr);
  double start = -1, end = -1;
  arc->getAngles(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_DOUBLE_EQ(end, kPi / 2);
  EXPECT_LT(Distance(arc->getPointAtAngle(start), Point3d(60, 20, 30)), 1e-9);
  EXPECT_LT(Distance(arc->getPointAtAngle(end), Point3d(10, 70, 30)), 1e-9);

  kvs_geometry_object plane = Record("Pl", GT_PLANE);
  plane.data.plane = {0, 0, 1, 250};
  auto* p = Made<pp::Plane>(Make(plane));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getDistance(), 250);

  kvs_geometry_object segment = Record("Seg", GT_LINE_SEGMENT);
  segment.data.line = {{1, 1, 1}, {4, 5, 1}};
  auto* s = Made<pp::LineSegment>(Make(segment));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getStartPoint(), Point3d(1, 1, 1));
  EXPECT_EQ(s->getEndPoint(), Point3d(4, 5, 1));

  // A group names its members by identifier.
  kvs_geometry_object_ref members[2] = {};
  members[0].objGlobalID = KvsId::getId(geo_.findObject("Pt"));
  members[1].objGlobalID = KvsId::getId(geo_.findObject("Seg"));
  kvs_geometry_object group = Record("Grp", GT_GROUP);
  group.data.group = {2, members};
  auto* g = Made<pp::Group>(Make(group));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getMemberNames(), (std::vector<std::string>{"Pt", "Seg"}));
}

TEST_F(KvsGeoObjectsTest, CurvesAndSurfacesEvaluateAsTheirRecordsDefine) {
  double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
  t3DPoint control[4] = {{0, 0, 0}, {10, 20, 0}, {30, 20, 5}, {40, 0, 5}};
  double weights[4] = {1, 3, 0.5, 1};
  for (long type : {long{BT_POLYNOMIAL}, long{BT_RATIONAL}}) {
    SCOPED_TRACE(type);
    kvs_geometry_object curve = Record("Curve", GT_BSPLINE_CURVE);
    curve.data.bsplineCurve = {static_cast<int>(type), 3, 7, knots, 4, control, weights, 0, 1};
    auto* c = Made<pp::BSplineCurve>(Make(curve));
    ASSERT_NE(c, nullptr);
    // A polynomial record ignores its weights.
    const std::vector<double> w =
        type == BT_RATIONAL ? std::vector<double>(weights, weights + 4) : std::vector<double>();
    for (double t : {0.0, 0.2, 0.5, 0.7, 0.99}) {
      EXPECT_LT(Distance(c->evalAt({t}),
                         CurvePoint(3, {0, 0, 0, 0.5, 1, 1, 1}, {control, control + 4}, w, t)),
                1e-9)
          << t;
    }
  }

  const long sheet = Sheet("Sheet");
  auto* surface = Made<pp::BSplineSurface>(sheet);
  ASSERT_NE(surface, nullptr);
  const std::vector<double> ku(knots_u_, knots_u_ + 6);
  const std::vector<double> kv(knots_v_, knots_v_ + 4);
  for (double u : {0.1, 0.5, 0.8}) {
    for (double v : {0.25, 0.6}) {
      std::vector<t3DPoint> column;
      for (const auto* row : {&row0_, &row1_, &row2_}) {
        const Point3d q = CurvePoint(2, kv, *row, {}, v);
        column.push_back({q.x(), q.y(), q.z()});
      }
      EXPECT_LT(Distance(surface->evalAt({u, v}), CurvePoint(3, ku, column, {}, u)), 1e-9);
    }
  }

  // A curve on the sheet by its identifier; without weights it is
  // non-rational.
  double cons_knots[5] = {0, 0, 0.5, 1, 1};
  tParamPoint cons_points[3] = {{0.1, 0.2}, {0.5, 0.9}, {0.9, 0.3}};
  kvs_geometry_object cons = Record("Cons", GT_CONS);
  cons.data.cons = {5, cons_knots, 3, cons_points, nullptr, 2, {}, {}, 0, 0};
  cons.data.cons.actualSurface.objGlobalID = sheet;
  auto* curve_on = Made<pp::CurveOnSurface>(Make(cons));
  ASSERT_NE(curve_on, nullptr);
  EXPECT_EQ(curve_on->getSurface(), surface);
  for (double t : {0.1, 0.5, 0.9}) {
    std::vector<t3DPoint> uv;
    for (const tParamPoint& q : cons_points) uv.push_back({q.u, q.v, 0});
    const Point3d plane = CurvePoint(2, {0, 0, 0.5, 1, 1}, uv, {}, t);
    EXPECT_LT(Distance(curve_on->evalAt({t}), surface->evalAt({plane.x(), plane.y()})), 1e-9);
  }
}

TEST_F(KvsGeoObjectsTest, FacesAndReferencesResolveByIdentifierOfTheRightKind) {
  const long sheet = Sheet("Sheet");
  double knots[7] = {0, 0, 1, 2, 3, 4, 4};
  tParamPoint square[5] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
  kvs_geometry_object cons = Record("Loop", GT_CONS);
  cons.data.cons = {7, knots, 5, square, nullptr, 2, {}, {}, 0, 0};
  cons.data.cons.actualSurface.objGlobalID = sheet;
  const long loop = Make(cons);

  tCurveOnSurfacePart part{};
  part.curveOnSurfaceId.objGlobalID = loop;
  part.curveOnSurfaceUpper = 4;
  tFaceBoundary boundary{1, &part};
  kvs_geometry_object face = Record("Face", GT_FACE);
  face.data.face = {1, &boundary, {}};
  face.data.face.actualSurface.objGlobalID = sheet;
  auto* f = Made<pp::Face>(Make(face));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->getBoundaries().size(), 1u);

  // References of the wrong kind, or to nothing, give 2601.
  kvs_geometry_object point = Record("Pt", GT_POINT);
  const long pt = Make(point);
  cons.name = const_cast<char*>("Other");
  cons.data.cons.actualSurface.objGlobalID = pt;
  EXPECT_EQ(KvsError::kvsCode(CodeOf(cons)), KVSERR_DEFINE_TARGET_OBJECT);
  part.curveOnSurfaceId.objGlobalID = sheet;  // a surface is no curve on surface
  EXPECT_EQ(KvsError::kvsCode(CodeOf(face)), KVSERR_DEFINE_TARGET_OBJECT);
  kvs_geometry_object_ref nothing{};
  kvs_geometry_object group = Record("Grp", GT_GROUP);
  group.data.group = {1, &nothing};
  EXPECT_EQ(KvsError::kvsCode(CodeOf(group)), KVSERR_DEFINE_TARGET_OBJECT);
}

TEST_F(KvsGeoObjectsTest, BadRecordsAreRefusedBeforeAnythingIsMade) {
  auto& archive = pp::GeometryArchive::getInstance();
  const std::size_t before = archive.size();
  double knots[4] = {0, 0, 1, 1};
  t3DPoint control[2] = {{0, 0, 0}, {1, 0, 0}};

  struct Case {
    const char* what;
    std::function<void(kvs_geometry_object&)> fill;
    long code;
  };
  const std::vector<Case> cases = {
      {"no name", [](kvs_geometry_object& r) { r.name = nullptr; }, KVSERR_DEFINE_TARGET_OBJECT},
      {"empty name", [](kvs_geometry_object& r) { r.name = const_cast<char*>(""); },
       KVSERR_DEFINE_TARGET_OBJECT},
      {"triangle list", [](kvs_geometry_object& r) { r.type = GT_TRIANGLE_LIST; },
       KVSERR_UNKNOWN_OBJECT_TYPE},
      {"polynomial curve", [](kvs_geometry_object& r) { r.type = GT_POLYNOMIAL_CURVE; },
       KVSERR_UNKNOWN_OBJECT_TYPE},
      {"negative points",
       [](kvs_geometry_object& r) {
         r.type = GT_POLYLINE;
         r.data.polyline = {-1, nullptr};
       },
       KVSERR_DEFINE_TARGET_OBJECT},
      {"points without array",
       [](kvs_geometry_object& r) {
         r.type = GT_POLYLINE;
         r.data.polyline = {2, nullptr};
       },
       KVSERR_NULL_POINTER},
      {"knots without array",
       [&](kvs_geometry_object& r) {
         r.type = GT_BSPLINE_CURVE;
         r.data.bsplineCurve = {BT_POLYNOMIAL, 2, 4, nullptr, 2, control, nullptr, 0, 1};
       },
       KVSERR_NULL_POINTER},
      {"negative control points",
       [&](kvs_geometry_object& r) {
         r.type = GT_BSPLINE_CURVE;
         r.data.bsplineCurve = {BT_POLYNOMIAL, 2, 4, knots, -2, control, nullptr, 0, 1};
       },
       KVSERR_DEFINE_TARGET_OBJECT},
      {"rational without weights",
       [&](kvs_geometry_object& r) {
         r.type = GT_BSPLINE_CURVE;
         r.data.bsplineCurve = {BT_RATIONAL, 2, 4, knots, 2, control, nullptr, 0, 1};
       },
       KVSERR_NULL_POINTER},
      {"surface row missing",
       [&](kvs_geometry_object& r) {
         static t3DPoint* rows[2] = {control, nullptr};
         r.type = GT_BSPLINE_SURFACE;
         r.data.bsplineSurface = {BT_POLYNOMIAL, 2,       2, 4, knots, 4, knots, 2, 2,
                                  rows,          nullptr, 0, 0, 0,     0};
       },
       KVSERR_NULL_POINTER},
      {"negative boundaries",
       [](kvs_geometry_object& r) {
         r.type = GT_FACE;
         r.data.face = {-1, nullptr, {}};
       },
       KVSERR_DEFINE_TARGET_OBJECT},
      {"boundary parts without array",
       [](kvs_geometry_object& r) {
         static tFaceBoundary boundary{3, nullptr};
         r.type = GT_FACE;
         r.data.face = {1, &boundary, {}};
       },
       KVSERR_NULL_POINTER},
      {"negative members",
       [](kvs_geometry_object& r) {
         r.type = GT_GROUP;
         r.data.group = {-4, nullptr};
       },
       KVSERR_DEFINE_TARGET_OBJECT},
      {"negative cons knots",
       [](kvs_geometry_object& r) {
         r.type = GT_CONS;
         r.data.cons = {-1, nullptr, 0, nullptr, nullptr, 2, {}, {}, 0, 0};
       },
       KVSERR_DEFINE_TARGET_OBJECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvs_geometry_object r = Record("Bad", GT_POINT);
    c.fill(r);
    EXPECT_EQ(KvsError::kvsCode(CodeOf(r)), c.code);
    EXPECT_EQ(archive.size(), before);
  }
  bool healed = false;
  EXPECT_EQ(ErrorOf([&] { geo_.createObject(nullptr, healed); }), InterfaceException::NULL_POINTER);
}

TEST_F(KvsGeoObjectsTest, RemovalByNameAndOfEverything) {
  auto& archive = pp::GeometryArchive::getInstance();
  geo_.removeAllObjects();
  geo_.removeAllObjects();  // an empty archive: nothing to do
  EXPECT_EQ(archive.size(), 0u);
  const long sheet = Sheet("Sheet");
  kvs_geometry_object point = Record("Pt", GT_POINT);
  Make(point);
  EXPECT_EQ(ErrorOf([&] { geo_.removeObject("Nope"); }), InterfaceException::UNKNOWN_TARGET_OBJECT);
  EXPECT_EQ(archive.size(), 2u);
  geo_.removeObject("Sheet");
  EXPECT_FALSE(KvsId::getGeometryObject(sheet).isValid());
  EXPECT_EQ(archive.size(), 1u);
  geo_.removeAllObjects();
  EXPECT_EQ(archive.size(), 0u);
}

}  // namespace KORVEL_UNITY_ID
