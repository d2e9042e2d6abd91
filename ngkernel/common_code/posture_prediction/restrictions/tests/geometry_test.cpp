// Target geometry: mid points, dimensions, boxes, the archive with its
// replacement and delete cascade, groups (also cyclic ones) and the double
// dispatch into the per-class operations of a geometry-dependent
// restriction.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/bounding_box.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/group.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;

constexpr double kHuge = std::numeric_limits<double>::max();

class GeometryTest : public ::testing::Test {
 protected:
  GeometryArchive& archive() { return GeometryArchive::getInstance(); }
  std::vector<std::string> names() {
    std::vector<std::string> result;
    for (const GeometryObject& o : archive()) result.push_back(o.getName());
    return result;
  }
  korvel_test::KernelInstallation installation_;
  ArchiveGuard guard_;
};

std::vector<double> Box(const GeometryObject& o) {
  double b[6];
  o.getBoundingBox().get(b[0], b[1], b[2], b[3], b[4], b[5]);
  return std::vector<double>(b, b + 6);
}

TEST_F(GeometryTest, PolygonMidPointsAndEdges) {
  struct Case {
    std::vector<Point3d> corners;
    Point3d mid;
  } cases[] = {
      {{Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(2, 2, 0)}, Point3d(2, 0, 0)},
      {{Point3d(0, 0, 0), Point3d(4, 0, 0)}, Point3d(2, 0, 0)},
      {{Point3d(1, 2, 3)}, Point3d(1, 2, 3)},
      {{Point3d(1, 1, 1), Point3d(1, 1, 1), Point3d(1, 1, 1)}, Point3d(1, 1, 1)},
      {{Point3d(0, 0, 0), Point3d(0, 0, 3), Point3d(0, 4, 3)}, Point3d(0, 0.5, 3)},
  };
  for (const Case& c : cases) {
    Polygon p("P", c.corners);
    EXPECT_EQ(p.getMidPoint(), c.mid);
    EXPECT_EQ(p.getDimension(), 1);
  }
  Polygon single("One", {Point3d(1, 2, 3)});
  EXPECT_EQ(single.getNumSegments(), 0);
  EXPECT_EQ(PPError([&] { single.getStartPoint(0); }),
            std::make_pair(50009L, std::string("Polygon")));
  Polygon tri("Tri", {Point3d(0, 0, 0), Point3d(3, 4, 0), Point3d(3, 4, 1)});
  EXPECT_EQ(tri.getSegmentLength(0), 5.0);
  EXPECT_EQ(tri.getDir(1), Vector3d(0, 0, 1));
  EXPECT_EQ(tri.getEndPoint(1), Point3d(3, 4, 1));
  for (int bad : {-1, 2}) {
    EXPECT_EQ(PPError([&] { tri.getEndPoint(bad); }).first, 50009);
    EXPECT_EQ(PPError([&] { tri.getSegmentLength(bad); }).first, 50009);
  }
  EXPECT_EQ(PPError([&] { Polygon("Empty", {}); }), std::make_pair(50008L, std::string("Polygon")));
}

TEST_F(GeometryTest, MidPointsDimensionsAndBoxes) {
  Point point("Pt", Point3d(1, 2, 3));
  LineSegment segment("Seg", Point3d(4, 0, -1), Point3d(0, 2, 1));
  Line line("Line", Vector3d(0, 0, 1), Point3d(1, 2, 3));
  Plane plane("Plane", Vector3d(0, 0, 1), 5.0);
  Polygon polygon("Poly", {Point3d(0, 5, 0), Point3d(-1, 0, 2), Point3d(3, 1, 1)});
  EXPECT_EQ(point.getMidPoint(), Point3d(1, 2, 3));
  EXPECT_EQ(segment.getMidPoint(), Point3d(2, 1, 0));
  EXPECT_EQ(segment.getDirection(), Vector3d(-4, 2, 2));
  EXPECT_EQ(PPError([&] { line.getMidPoint(); }), std::make_pair(50054L, std::string("Line")));
  EXPECT_EQ(PPError([&] { plane.getMidPoint(); }), std::make_pair(50054L, std::string("Plane")));
  EXPECT_EQ(point.getDimension(), 0);
  EXPECT_EQ(segment.getDimension(), 1);
  EXPECT_EQ(line.getDimension(), 3);
  EXPECT_EQ(plane.getDimension(), 3);

  EXPECT_EQ(Box(point), (std::vector<double>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(Box(segment), (std::vector<double>{0, 4, 0, 2, -1, 1}));
  EXPECT_EQ(Box(polygon), (std::vector<double>{-1, 3, 0, 5, 0, 2}));
  EXPECT_EQ(Box(line), (std::vector<double>{1, 1, 2, 2, kHuge, -kHuge}));
  EXPECT_EQ(Box(plane), (std::vector<double>{kHuge, -kHuge, kHuge, -kHuge, 5, 5}));
  EXPECT_TRUE(std::isinf(plane.getBoundingBox().distance(Point3d(0, 0, 5))));
}

// A plane keeps a unit normal: (0, 0, 2) * p = 2 is the plane z = 1, and so
// says its box.  A zero normal is refused.
TEST_F(GeometryTest, PlanesKeepAUnitNormal) {
  Plane plane("P", Vector3d(0, 0, 2), 2.0);
  EXPECT_EQ(plane.getNormal(), Vector3d(0, 0, 1));
  EXPECT_EQ(plane.getDistance(), 1.0);
  EXPECT_EQ(Box(plane)[4], 1.0);
  Plane down("Down", Vector3d(0, -3, 0), 6.0);  // -3y = 6: y = -2
  EXPECT_EQ(Box(down)[2], -2.0);
  Plane slanted("S", Vector3d(3, 0, 4), 10.0);
  EXPECT_DOUBLE_EQ(slanted.getNormal() * Vector3d(3, 0, 4), 5.0);
  EXPECT_DOUBLE_EQ(slanted.getDistance(), 2.0);
  EXPECT_EQ(Box(slanted), (std::vector<double>{kHuge, -kHuge, kHuge, -kHuge, kHuge, -kHuge}));
  EXPECT_EQ(PPError([] { Plane("Zero", Vector3d(0, 0, 0), 1.0); }),
            std::make_pair(50015L, std::string("Plane")));
}

TEST_F(GeometryTest, BoxDistance) {
  BoundingBox box(0, 1, 0, 1, 0, 1);
  EXPECT_EQ(box.distance(Point3d(3, 0, 0)), 2.0);
  EXPECT_EQ(box.distance(Point3d(0.5, 0.5, 0.5)), 0.0);
  EXPECT_EQ(box.distance(Point3d(-3, 5, 0.5)), 5.0);
  EXPECT_TRUE(std::isinf(BoundingBox().distance(Point3d())));
}

TEST_F(GeometryTest, ArchiveFindsReplacesAndAnnounces) {
  Counter counter;
  archive().addListener(&counter, GeometryArchive::kArchiveChanged);
  EXPECT_EQ(archive().findGeometryObject("A"), nullptr);
  auto* a = new Point("A", Point3d(1, 0, 0));
  archive().addGeometryObject(a);
  archive().addGeometryObject(new Point("B", Point3d()));
  EXPECT_EQ(archive().findGeometryObject("A"), a);
  EXPECT_EQ(counter.count, 2);

  // Adding the archived object again changes nothing (it is not deleted).
  archive().addGeometryObject(a);
  archive().addGeometryObject(nullptr);
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(archive().findGeometryObject("A"), a);
  EXPECT_EQ(a->getCoords(), Point3d(1, 0, 0));

  // Under the same name: the old object and the objects built on it go, in
  // one message; a group naming it stays.
  archive().addGeometryObject(new AnalyticSurface("OnA", a));
  archive().addGeometryObject(new AnalyticSurface("OnOnA", archive().findGeometryObject("OnA")));
  archive().addGeometryObject(new Group("G", {"A", "B"}));
  counter.count = 0;
  auto* replacement = new Point("A", Point3d(2, 0, 0));
  archive().addGeometryObject(replacement);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "G", "A"}));

  archive().deleteGeometryObject("Nothing");
  EXPECT_EQ(counter.count, 1);
  archive().deleteGeometryObject("A");
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "G"}));
  archive().removeListener(&counter);
}

TEST_F(GeometryTest, GroupsLookTheirMembersUp) {
  archive().addGeometryObject(new Group("G", {"Missing", "S", "P"}));
  auto* group = dynamic_cast<Group*>(archive().findGeometryObject("G"));
  EXPECT_EQ(group->getMidPoint(), Point3d());
  EXPECT_TRUE(group->getSubObjects().empty());
  archive().addGeometryObject(new LineSegment("S", Point3d(0, 0, 0), Point3d(2, 2, 2)));
  archive().addGeometryObject(new Point("P", Point3d(5, -1, 0)));
  EXPECT_EQ(group->getMidPoint(), Point3d(1, 1, 1));
  EXPECT_EQ(group->getSubObjects().size(), 2u);
  EXPECT_EQ(Box(*group), (std::vector<double>{0, 5, -1, 2, 0, 2}));
  EXPECT_EQ(group->getDimension(), 3);

  // A deleted member drops out; the group stays.
  archive().deleteGeometryObject("S");
  ASSERT_EQ(archive().findGeometryObject("G"), group);
  EXPECT_EQ(group->getMidPoint(), Point3d(5, -1, 0));
  ASSERT_EQ(group->getSubObjects().size(), 1u);

  // A line as first member passes its refusal on.
  archive().addGeometryObject(new Group("L", {"Line", "P"}));
  archive().addGeometryObject(new Line("Line", Vector3d(1, 0, 0), Point3d()));
  EXPECT_EQ(PPError([&] { archive().findGeometryObject("L")->getMidPoint(); }).first, 50054);
}

// A group naming itself, or groups naming each other, end their lookups
// instead of recursing without end.
TEST_F(GeometryTest, CyclicGroupsCountTheCycleAsNotFound) {
  archive().addGeometryObject(new Group("Self", {"Self", "P"}));
  archive().addGeometryObject(new Group("A", {"B"}));
  archive().addGeometryObject(new Group("B", {"A", "P"}));
  archive().addGeometryObject(new Point("P", Point3d(1, 2, 3)));
  const GeometryObject* self = archive().findGeometryObject("Self");
  EXPECT_EQ(self->getMidPoint(), Point3d(1, 2, 3));
  EXPECT_EQ(self->getSubObjects().size(), 1u);
  EXPECT_EQ(Box(*self), (std::vector<double>{1, 1, 2, 2, 3, 3}));
  const GeometryObject* a = archive().findGeometryObject("A");
  EXPECT_EQ(a->getMidPoint(), Point3d(1, 2, 3));
  EXPECT_EQ(Box(*a), (std::vector<double>{1, 1, 2, 2, 3, 3}));
  archive().deleteGeometryObject("B");
  EXPECT_EQ(a->getMidPoint(), Point3d());
}

TEST_F(GeometryTest, SecondDerivativesAreNotProvidedByDefault) {
  AnalyticSurface surface("S");
  EXPECT_EQ(surface.getDimension(), 2);
  testing::internal::CaptureStdout();
  const Vector3d d2 = surface.evalDer2At({0.5, 0.5}, 0, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Method ParametrizedGeometryObject::evalDer2At not yet implemented in file "
            "ParametrizedGeometryObject, line 14\n");
  EXPECT_EQ(d2, Vector3d());
}

// Each target class calls the operations of its own class.
TEST_F(GeometryTest, TargetsDispatchToTheirOwnOperations) {
  Point point("Pt", Point3d());
  Line line("Ln", Vector3d(1, 0, 0), Point3d());
  LineSegment segment("Sg", Point3d(), Point3d(1, 0, 0));
  Plane plane("Pl", Vector3d(0, 0, 1), 0.0);
  Polygon polygon("Pg", {Point3d()});
  Group group("Gr", {});
  const struct {
    const GeometryObject* target;
    const char* name;
  } cases[] = {{&point, "Point"}, {&line, "Line"},       {&segment, "LineSegment"},
               {&plane, "Plane"}, {&polygon, "Polygon"}, {&group, "Group"}};
  for (const auto& c : cases) {
    RecordingGeomDep r("Head", c.target->getName());
    EXPECT_EQ(c.target->dispatchValues(r), ValueVector{1.0});
    c.target->dispatchDerivatives(r, DOFSet());
    EXPECT_EQ(r.calls, (std::vector<std::string>{std::string("values:") + c.name,
                                                 std::string("derivatives:") + c.name + ":0"}));
  }
}

}  // namespace KORVEL_UNITY_ID
