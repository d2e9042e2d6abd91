// The target geometry facades over kernel target objects: each getter
// answers what the kernel object holds (references into it), a polygon's
// bad edge arrives as 50009, narrowing tests the object's kind, and a target
// surface keeps its three parts in step.
#include "ngkernel/interface/target_geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IBSplineSurface;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::ITargetArc;
using NSKorvel::NSInterface::ITargetBoundedLine;
using NSKorvel::NSInterface::ITargetBSplineCurve;
using NSKorvel::NSInterface::ITargetBSplineSurface;
using NSKorvel::NSInterface::ITargetCurveOnSurface;
using NSKorvel::NSInterface::ITargetFace;
using NSKorvel::NSInterface::ITargetFaceBoundary;
using NSKorvel::NSInterface::ITargetFaceBoundarySegment;
using NSKorvel::NSInterface::ITargetGroup;
using NSKorvel::NSInterface::ITargetLineSegment;
using NSKorvel::NSInterface::ITargetObject;
using NSKorvel::NSInterface::ITargetPoint;
using NSKorvel::NSInterface::ITargetPolygon;
using NSKorvel::NSInterface::ITargetUnboundedLine;
using NSKorvel::NSInterface::ITargetUnboundedPlane;
namespace pp = NSCommonCode::NSPosturePrediction;

using interface_test::ErrorOf;

// A flat bilinear sheet over [0, 10] x [0, 10] with parameters in [0, 1],
// a closed square curve on it and the face it bounds.
class TargetGeometryFacadeTest : public ::testing::Test {
 protected:
  // Declared first, so it is constructed before the kernel objects below and destroyed after them.
  // The same order matters among those objects: the square takes the sheet's address, and the face
  // takes both.
  korvel_test::KernelInstallation installation_;
  // Order 2 in both directions with two points each way needs 2 + 2 = 4 knots. Every z is 0, which
  // keeps the sheet flat.
  pp::BSplineSurface sheet_{
      "Sheet",
      2,
      2,
      {0, 0, 1, 1},
      {0, 0, 1, 1},
      {{Point3d(0, 0, 0), Point3d(0, 10, 0)}, {Point3d(10, 0, 0), Point3d(10, 10, 0)}},
      {}};
  // Five points at order 2 need seven knots. Each side of the square takes one unit of the
  // parameter, so the curve runs from 0 to 4, and the repeated first point closes it.
  pp::CurveOnSurface square_{"Square",
                             &sheet_,
                             2,
                             {0, 0, 1, 2, 3, 4, 4},
                             {Point2d(0.2, 0.2), Point2d(0.8, 0.2), Point2d(0.8, 0.8),
                              Point2d(0.2, 0.8), Point2d(0.2, 0.2)},
                             {}};
  // One boundary made of a single segment, which uses the square over its whole range, 0 to 4.
  pp::Face face_{"Face", &sheet_, {{{&square_, 0.0, 4.0}}}};
};

// Where addresses are compared, the getter must hand out the kernel object's own member, as a
// reference to an equal copy would fail. Values are compared where the answer is worked out or
// written to output arguments.
TEST_F(TargetGeometryFacadeTest, GettersAnswerWhatTheKernelObjectHolds) {
  pp::Point point("P", Point3d(1, 2, 3));
  pp::Line line("L", Vector3d(0, 0, 1), Point3d(1, 1, 0));
  pp::BoundedLine ray("R", Vector3d(1, 0, 0), Point3d(0, 5, 0));
  pp::LineSegment segment("S", Point3d(0, 0, 0), Point3d(1, 2, 3));
  pp::Arc arc("A", Point3d(1, 1, 1), 2.5, Vector3d(1, 0, 0), Vector3d(0, 1, 0), 0.25, 1.5);
  pp::Plane plane("E", Vector3d(0, 0, 1), 7.0);
  // The lower limit is -1, not 0, so a getter that assumed a range of 0 to 1 would be caught in
  // the table below.
  pp::BSplineCurve curve("C", 2, {-1, -1, 2, 2}, {Point3d(0, 0, 0), Point3d(3, 0, 0)}, {});
  pp::Group group("G", {"P", "L"});

  // The second argument is the undestroyable flag. With false, the facade can be copied and goes
  // out of scope without a warning. The kernel objects here live on the stack and are declared
  // earlier, so they outlast their facades.
  const ITargetObject any(&point, false);
  EXPECT_EQ(&any.getName(), &point.getName());

  const ITargetPoint p(&point, false);
  EXPECT_EQ(&p.getCoords(), &point.getCoords());
  EXPECT_EQ(&p.getName(), &point.getName());

  const ITargetUnboundedLine l(&line, false);
  EXPECT_EQ(&l.getDir(), &line.getDirection());
  EXPECT_EQ(&l.getPoint(), &line.getPoint());
  const ITargetBoundedLine r(&ray, false);
  EXPECT_EQ(&r.getDir(), &ray.getDir());
  EXPECT_EQ(&r.getPoint(), &ray.getPoint());

  const ITargetLineSegment s(&segment, false);
  // The direction is end minus start at full length, (1, 2, 3) - (0, 0, 0), and is not scaled to a
  // unit vector.
  EXPECT_EQ(s.getDir(), Vector3d(1, 2, 3));
  EXPECT_EQ(&s.getStartPoint(), &segment.getStartPoint());
  EXPECT_EQ(&s.getEndPoint(), &segment.getEndPoint());

  ITargetArc a(&arc, false);
  EXPECT_EQ(&a.getCenter(), &arc.getCenter());
  EXPECT_EQ(a.getRadius(), 2.5);
  double start = 0, end = 0;
  a.getAngles(start, end);
  EXPECT_EQ(start, 0.25);
  EXPECT_EQ(end, 1.5);
  // The normal is the cross product of the arc's two axes: (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
  EXPECT_EQ(a.getNormalVec(), Vector3d(0, 0, 1));

  const ITargetUnboundedPlane e(&plane, false);
  EXPECT_EQ(&e.getNormal(), &plane.getNormal());
  EXPECT_EQ(e.getDist(), 7.0);

  // Parameter ranges of the three parametrised kinds.
  struct Limits {
    const char* what;
    int dimension;
    // One lower and upper limit per parameter direction. The loop indexes this by direction
    // without a check, so it needs at least `dimension` entries.
    std::vector<std::pair<double, double>> ranges;
    // The callables hide the facade's type, which lets one loop check three different classes.
    std::function<int()> dim;
    std::function<void(int, double&, double&)> limits;
  };
  const ITargetBSplineCurve c(&curve, false);
  const ITargetCurveOnSurface cons(&square_, false);
  const ITargetFace f(&face_, false);
  // The lambdas capture the facades by reference, so c, cons and f must outlive the table. The
  // face is expected to answer the sheet's range, 0 to 1 in both directions, although its boundary
  // curve only spans 0.2 to 0.8.
  const std::vector<Limits> table = {
      {"curve",
       1,
       {{-1, 2}},
       [&] { return c.getParamDimension(); },
       [&](int i, double& lo, double& hi) { c.getParamLimits(i, lo, hi); }},
      {"curve on surface",
       1,
       {{0, 4}},
       [&] { return cons.getParamDimension(); },
       [&](int i, double& lo, double& hi) { cons.getParamLimits(i, lo, hi); }},
      {"face",
       2,
       {{0, 1}, {0, 1}},
       [&] { return f.getParamDimension(); },
       [&](int i, double& lo, double& hi) { f.getParamLimits(i, lo, hi); }},
  };
  for (const Limits& row : table) {
    SCOPED_TRACE(row.what);
    // A wrong dimension ends the test here, before limits are requested for a direction the object
    // does not have.
    ASSERT_EQ(row.dim(), row.dimension);
    for (int i = 0; i < row.dimension; ++i) {
      // -99 lies outside every expected range, so a getter that leaves its output arguments
      // untouched fails.
      double lo = -99, hi = -99;
      row.limits(i, lo, hi);
      EXPECT_EQ(lo, row.ranges[static_cast<std::size_t>(i)].first);
      EXPECT_EQ(hi, row.ranges[static_cast<std::size_t>(i)].second);
    }
  }

  const ITargetGroup g(&group, false);
  EXPECT_TRUE(g.isValid());
  EXPECT_EQ(g.getName(), "G");
}

TEST_F(TargetGeometryFacadeTest, PolygonEdgesAndABadEdge) {
  // Four corners give three edges, as no edge leads from the last corner back to the first. Edge i
  // runs from corner i to corner i + 1; edge 2 goes from (1, 2, 0) to (0, 2, 5) and has direction
  // (-1, 0, 5).
  const std::vector<Point3d> corners = {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 2, 0),
                                        Point3d(0, 2, 5)};
  pp::Polygon polygon("Poly", corners);
  ITargetPolygon facade(&polygon, false);
  ASSERT_EQ(facade.getSegmentCount(), 3);
  for (int edge = 0; edge < 3; ++edge) {
    SCOPED_TRACE(edge);
    EXPECT_EQ(facade.getStartPoint(edge), corners[static_cast<std::size_t>(edge)]);
    EXPECT_EQ(facade.getEndPoint(edge), corners[static_cast<std::size_t>(edge) + 1]);
    EXPECT_EQ(facade.getDir(edge), corners[static_cast<std::size_t>(edge) + 1] -
                                       corners[static_cast<std::size_t>(edge)]);
  }
  EXPECT_EQ(&facade.getEndPoint(2), &polygon.getEndPoint(2));
  // The valid edges are 0 to 2, so these are the first index past the end and the first one below
  // the start.
  for (int edge : {3, -1}) {
    SCOPED_TRACE(edge);
    EXPECT_EQ(ErrorOf([&] { facade.getStartPoint(edge); }), 50009);
    EXPECT_EQ(ErrorOf([&] { facade.getEndPoint(edge); }), 50009);
    EXPECT_EQ(ErrorOf([&] { facade.getDir(edge); }), 50009);
  }
}

TEST_F(TargetGeometryFacadeTest, NarrowingTestsTheObjectsKind) {
  pp::Line line("L", Vector3d(0, 0, 1), Point3d(1, 1, 0));
  pp::Point point("P", Point3d(1, 2, 3));
  // All three facades have the same static type, so narrowing has to find the kind from the kernel
  // object itself.
  const ITargetObject as_line(&line, false);
  const ITargetObject as_point(&point, false);
  const ITargetObject as_sheet(&sheet_, false);

  // A narrowed facade has its own level and the base level, and each can be valid or not. A failed
  // narrowing empties only its own level, which is why the name can still be read.
  const ITargetPoint line_as_point(as_line);
  EXPECT_FALSE(line_as_point.isValid());
  EXPECT_TRUE(line_as_point.ITargetObject::isValid());  // the copied base level
  EXPECT_EQ(line_as_point.getName(), "L");
  EXPECT_EQ(ITargetPoint(as_point).getObject(), &point);
  EXPECT_EQ(ITargetUnboundedLine(as_line).getObject(), &line);
  // A surface is not a face, even though the fixture's face is built on this very sheet.
  EXPECT_FALSE(ITargetFace(as_sheet).isValid());
  // Narrowing across kinds goes through the base level as well.
  EXPECT_FALSE(ITargetUnboundedLine(ITargetPoint(&point, false)).isValid());

  // This facade also has an IBSplineSurface part, which narrowing must fill or leave empty
  // together with its own level.
  const ITargetBSplineSurface sheet(as_sheet);
  EXPECT_TRUE(sheet.isValid());
  EXPECT_EQ(sheet.getObject(), &sheet_);
  EXPECT_EQ(sheet.IBSplineSurface::getObject(), &sheet_);
  const ITargetBSplineSurface point_as_sheet(as_point);
  EXPECT_FALSE(point_as_sheet.isValid());
  EXPECT_FALSE(point_as_sheet.IBSplineSurface::isValid());
  EXPECT_TRUE(point_as_sheet.ITargetObject::isValid());

  // An undestroyable source is not copied by narrowing either.
  testing::internal::CaptureStderr();  // the flagged facade warns when it goes
  {
    // The inner block makes the flagged facade go while standard error is still being captured.
    const ITargetObject flagged(&line, true);
    EXPECT_EQ(ErrorOf([&] { ITargetPoint narrowed(flagged); }), 20003);
    EXPECT_EQ(ErrorOf([&] { ITargetBSplineSurface narrowed(flagged); }), 20003);
  }
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(TargetGeometryFacadeTest, ACopiedTargetSurfaceKeepsItsThreeParts) {
  // make_unique takes the temporary by reference, so the heap facade is really constructed from
  // another one, and that source is gone after this statement.
  auto copy = std::make_unique<ITargetBSplineSurface>(ITargetBSplineSurface(&sheet_, false));
  const ITargetBSplineSurface& surface = *copy;
  EXPECT_TRUE(surface.isValid());
  EXPECT_EQ(surface.getObject(), &sheet_);
  const IBSplineSurface& as_surface = surface;
  const ITargetObject& as_target = surface;
  // The casts give the address of each base within the sheet, which need not equal the address of
  // the sheet itself.
  EXPECT_EQ(as_surface.getObject(), static_cast<NSModelFoundation::BSplineSurfaceIf*>(&sheet_));
  EXPECT_EQ(as_target.getObject(), static_cast<pp::GeometryObject*>(&sheet_));
  EXPECT_EQ(&as_target.getName(), &sheet_.getName());

  ITargetBSplineSurface assigned(nullptr, false);
  EXPECT_FALSE(assigned.isValid());
  EXPECT_FALSE(assigned.ITargetObject::isValid());  // a null surface has no target part
  // The target starts with all its parts empty, so a part that assignment forgot would still be
  // null in the checks below.
  assigned = surface;
  // The source goes first, to show that the assigned facade does not lean on it. `surface`,
  // `as_surface` and `as_target` refer into it and must not be used from here on.
  copy.reset();
  EXPECT_EQ(assigned.getObject(), &sheet_);
  EXPECT_EQ(assigned.IBSplineSurface::getObject(), &sheet_);
  EXPECT_EQ(assigned.getName(), "Sheet");
}

TEST_F(TargetGeometryFacadeTest, FaceBoundariesKeepTheirSegmentsInOrder) {
  pp::CurveOnSurface edge{"Edge", &sheet_, 2, {0, 0, 1, 1}, {Point2d(0, 0), Point2d(1, 0)}, {}};
  // The curve facade is a temporary, so the segment has to keep its own facade for getCons to
  // answer later. The limits 0.5 and 3.5 pick part of the curve's range 0 to 4.
  const ITargetFaceBoundarySegment first(ITargetCurveOnSurface(&square_, false), 0.5, 3.5);
  const ITargetFaceBoundarySegment second(ITargetCurveOnSurface(&edge, false), 0.0, 1.0);
  const ITargetFaceBoundarySegment copied(first);
  EXPECT_EQ(copied.getCons().getObject(), &square_);
  EXPECT_EQ(copied.getLowerLimit(), 0.5);
  EXPECT_EQ(copied.getUpperLimit(), 3.5);

  const ITargetFaceBoundary loop({first, second});
  const ITargetFaceBoundary loop_copy(loop);
  const std::vector<ITargetFaceBoundarySegment> list = loop_copy.getList();
  // Stops the test before the list is indexed if a segment was lost.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].getCons().getObject(), &square_);
  EXPECT_EQ(list[1].getCons().getObject(), &edge);
  EXPECT_EQ(list[1].getUpperLimit(), 1.0);
}

// Archived objects: base surfaces of a curve and a face, the control net,
// and destroy taking the objects built on a surface along.
TEST_F(TargetGeometryFacadeTest, DestroyTakesWhatIsBuiltOnTheObjectAlong) {
  auto& archive = pp::GeometryArchive::getInstance();
  const auto& factory = *NSKorvel::NSInterface::KorvelFactory::getInstance();
  const std::vector<std::vector<Point3d>> net = {{Point3d(0, 0, 0), Point3d(0, 10, 0)},
                                                 {Point3d(10, 0, 0), Point3d(10, 10, 1)}};
  // The factory enters what it makes in the archive under the given name, which is how the lookups
  // below find "S", "C" and "P".
  ITargetBSplineSurface surface =
      factory.createTargetBSplineSurface("S", 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, net, {});
  const ITargetCurveOnSurface curve = factory.createTargetCurveOnSurface(
      "C", surface, 2, {0, 0, 1, 1}, {Point2d(0.1, 0.1), Point2d(0.9, 0.9)}, {});
  ITargetObject point = factory.createTargetPoint("P", Point3d(1, 2, 3));

  EXPECT_FALSE(ITargetBSplineSurface(point).isValid());
  const ITargetBSplineSurface narrowed(factory.findTargetObject("S"));
  ASSERT_TRUE(narrowed.isValid());
  EXPECT_EQ(narrowed.getCtrlPoints(), net);
  const ITargetCurveOnSurface cons(factory.findTargetObject("C"));
  ASSERT_TRUE(cons.isValid());
  EXPECT_EQ(cons.getBaseSurface().getObject(), surface.getObject());
  EXPECT_TRUE(cons.getBaseSurface().isValid());

  // The archive is a shared instance, so the test compares sizes before and after and does not
  // expect a fixed total. Destroying "S" removes two entries, "S" and the curve "C" built on it,
  // while "P" stays.
  const std::size_t before = archive.size();
  surface.destroy();
  EXPECT_FALSE(surface.isValid());
  EXPECT_EQ(archive.size(), before - 2);
  EXPECT_EQ(archive.findGeometryObject("C"), nullptr);
  EXPECT_NE(archive.findGeometryObject("P"), nullptr);
  point.destroy();
  point.destroy();  // a second destroy does nothing
  EXPECT_EQ(archive.findGeometryObject("P"), nullptr);
  (void)curve;
}

}  // namespace KORVEL_UNITY_ID
