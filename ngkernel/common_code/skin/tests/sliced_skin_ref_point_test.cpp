// Sliced-skin reference points: the choice of implementation (triangle
// before edge before slice, "Stiff", KORVEL_USE_FIXED_REFPOINTS),
// re-attaching, derivatives forwarded from each implementation, the
// independence from where the manikin stands, persistence through model
// files and the rebinding of copies to the copied skin.
#include "ngkernel/common_code/skin/sliced_skin_ref_point.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "base/distance.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/common_code/skin/ref_point_edge_impl.h"
#include "ngkernel/common_code/skin/ref_point_slice_impl.h"
#include "ngkernel/common_code/skin/ref_point_triangle_impl.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SimpleBodyPart;
using namespace skin_testing;

// Runs `f` and gives the kernel error number it throws, or 0 when it returns normally, so 0 in an
// expectation means success. Exceptions of other types pass through and fail the test.
long KernelError(const std::function<void()>& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return 0;
}

Vector3d Unit(Vector3d v) { return v.normalize(); }

// Resets the once-read switch before and after, so that each test sees
// the environment it sets.
struct FreshSwitch {
  FreshSwitch() { SlicedSkinRefPoint::resetFixedRefPointsSwitch(); }
  ~FreshSwitch() { SlicedSkinRefPoint::resetFixedRefPointsSwitch(); }
};

// The implementation class that the rule chooses for a world point: the
// first of the interpolated-triangle, edge and full slice fits that gives
// one.
const std::type_info& ExpectedClass(const SlicedSkin& skin, const Point3d& world) {
  // A null part leaves the search open to the whole skin, and the call writes the part it found
  // back into the variable.
  SimpleBodyPart* part = nullptr;
  double rating = 0;
  bool over = false;
  // The temporary pointer deletes the fit at the end of the condition; only whether there was one
  // matters here.
  if (std::unique_ptr<RefPointTriangleIntImpl>(
          RefPointTriangleIntImpl::create(skin, part, world, rating, over))) {
    return typeid(RefPointTriangleIntImpl);
  }
  // Cleared because the triangle attempt may have left a part behind, which would confine the edge
  // search to it.
  part = nullptr;
  if (std::unique_ptr<RefPointEdgeImpl>(RefPointEdgeImpl::create(skin, part, world, rating))) {
    return typeid(RefPointEdgeImpl);
  }
  // The slice fit is assumed, not tried. This helper also ignores the rule by which a far triangle
  // gives way to a nearer part, so use it only for positions close to the mesh or far from all of
  // it.
  return typeid(RefPointSliceImpl);
}

// World points of the fixture skin (in a seeded posture) for each rule of
// the selection: over a triangle along its interpolated normal, beside
// the mesh along a longitudinal edge (no triangle under it, the edge
// reaches it), and far from every corner.  Candidates are tried in turn;
// the first one whose fits give the wanted outcome is kept.
struct Places {
  explicit Places(const SlicedSkin& skin) {
    bool have_triangle = false, have_edge = false;
    for (std::size_t i = 0; i < skin.getTriangles().size(); ++i) {
      const auto& t = *skin.getTriangles()[i];
      const BodyPoint* v[3] = {&t.getBodyPoint1(), &t.getBodyPoint2(), &t.getBodyPoint3()};
      Vector3d base, normal;
      for (const BodyPoint* p : v) {
        // Adds up to the centroid of the corners, as a vector from the origin, while the line
        // below averages the unit normals.
        base += (p->getWorldCoordinates() - Point3d()) / 3;
        normal += Unit(p->getNormal()) / 3;
      }
      const Point3d over = Point3d() + base + 0.5 * Unit(normal);
      // The flag is tested first, so the costly fits run only until a place is found.
      if (!have_triangle && ExpectedClass(skin, over) == typeid(RefPointTriangleIntImpl)) {
        over_triangle = over;
        have_triangle = true;
      }
      // The factor is 1 + beyond along the edge from a to b: 0.3 gives 1.3, which is 30 percent
      // past b, and -1.3 gives -0.3, which is 30 percent before a. Both ends are tried because
      // either may border on another triangle.
      for (double beyond : {0.3, 0.6, -1.3, -1.6}) {
        const Point3d a = v[0]->getWorldCoordinates(), b = v[1]->getWorldCoordinates();
        const Point3d candidate = a + (1 + beyond) * (b - a);
        if (!have_edge && ExpectedClass(skin, candidate) == typeid(RefPointEdgeImpl)) {
          beyond_edge = candidate;
          have_edge = true;
        }
      }
    }
    // Fatal assertions cannot be used in a constructor, so a failed search is only recorded and
    // the test goes on with a default point.
    EXPECT_TRUE(have_triangle);
    EXPECT_TRUE(have_edge);
    far_away = skin.getSkinPoints()[0]->getWorldCoordinates() + Vector3d(0, 0, 900);
  }
  Point3d over_triangle, beyond_edge, far_away;
};

// The fixture skin in a seeded posture, where its rings stand apart.
struct PosedSkin : SkinFixture {
  // The posture is set before the constructor ends, so a Places built from this skin sees the
  // final world coordinates. Changing the posture later makes such places stale. The default seed
  // gives the same posture on each run.
  explicit PosedSkin(const korvel_test::FixtureSkinOptions& options = {}, unsigned seed = 11)
      : SkinFixture(options) {
    std::mt19937 random(seed);
    RandomPosture(*manikin, random);
  }
};

TEST(SlicedSkinRefPoint, SelectionTable) {
  FreshSwitch fresh;
  PosedSkin f;
  ASSERT_NE(f.skin, nullptr);
  // Computed once for the whole table; nothing below moves the manikin.
  const Places at(*f.skin);
  struct Case {
    const char* label;
    Point3d world;
    const char* kind;
    bool fixed;  // KORVEL_USE_FIXED_REFPOINTS set to an empty value
    // A reference, because type_info objects cannot be copied.
    const std::type_info& type;
    bool stiff;  // for slice implementations
  } cases[] = {
      {"over a triangle", at.over_triangle, "", false, typeid(RefPointTriangleIntImpl), false},
      {"beside the mesh, along an edge", at.beyond_edge, "", false, typeid(RefPointEdgeImpl),
       false},
      {"far away", at.far_away, "", false, typeid(RefPointSliceImpl), false},
      {"Stiff", at.over_triangle, "Stiff", false, typeid(RefPointSliceImpl), true},
      {"other kinds are ordinary", at.over_triangle, "stiff", false,
       typeid(RefPointTriangleIntImpl), false},
      {"fixed switch", at.over_triangle, "", true, typeid(RefPointSliceImpl), true},
      {"fixed switch, far away", at.far_away, "", true, typeid(RefPointSliceImpl), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The empty string matters: a variable that is set but empty still turns the switch on. The
    // other rows need the variable to be absent, whatever the environment of the test run holds.
    korvel_test::ScopedEnv env("KORVEL_USE_FIXED_REFPOINTS",
                               c.fixed ? std::optional<std::string>("") : std::nullopt);
    // Has to follow the change of the environment, since the next creation reads the variable and
    // keeps the answer.
    SlicedSkinRefPoint::resetFixedRefPointsSwitch();
    std::unique_ptr<RefPoint> point(
        f.skin->createReferencePoint(c.world, "P", c.kind, nullptr, ""));
    auto& skin_point = dynamic_cast<SlicedSkinRefPoint&>(*point);
    ASSERT_NE(skin_point.getImpl(), nullptr);
    // typeid gives the class of the object only for a dereferenced polymorphic object; applied to
    // the pointer it would give the pointer type in each row.
    const auto& impl = *skin_point.getImpl();
    EXPECT_EQ(typeid(impl), c.type) << typeid(impl).name();
    if (const auto* slice = dynamic_cast<const RefPointSliceImpl*>(skin_point.getImpl())) {
      EXPECT_EQ(slice->isStiff(), c.stiff);
      EXPECT_EQ(skin_point.getParentPtr(), slice->getSlice().getBodyPart());
    }
    EXPECT_EQ(skin_point.getSkin(), f.skin);
    EXPECT_NE(skin_point.getParentPtr(), nullptr);
    // A stiff binding is not held to the requested position here; only the other kinds must
    // reproduce it.
    if (!c.stiff) {
      EXPECT_LT(dist(point->getWorldCoordinates(), c.world), 1e-9);
    }
  }

  // The switch is read once: with the variable gone, the answer of the
  // last reading (set) still holds until the reset.
  {
    // Depends on the last row of the table having the switch set. An ordinary row added at the end
    // would leave the answer "off" and make this block fail.
    std::unique_ptr<RefPoint> point(
        f.skin->createReferencePoint(at.over_triangle, "S", "", nullptr, ""));
    const auto* slice =
        dynamic_cast<const RefPointSliceImpl*>(dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl());
    ASSERT_NE(slice, nullptr);
    EXPECT_TRUE(slice->isStiff());
  }
  SlicedSkinRefPoint::resetFixedRefPointsSwitch();

  // Over a triangle the interpolated fit wins even where an edge rates
  // better: just off the middle of a shared edge.
  bool shown = false;
  for (std::size_t i = 0; i < f.skin->getTriangles().size() && !shown; ++i) {
    const auto& t = *f.skin->getTriangles()[i];
    const Point3d p1 = t.getBodyPoint1().getWorldCoordinates();
    const Point3d p2 = t.getBodyPoint2().getWorldCoordinates();
    const Point3d p3 = t.getBodyPoint3().getWorldCoordinates();
    // Half way along the edge from p1 to p2, then lifted by 0.01 along the face normal, which is
    // the cross product of two edges.
    const Point3d near_edge = p1 + 0.5 * (p2 - p1) + 0.01 * Unit((p2 - p1) ^ (p3 - p1));
    SimpleBodyPart* part = nullptr;
    double edge_rating = 0, triangle_rating = 0;
    bool over = false;
    std::unique_ptr<RefPointEdgeImpl> edge(
        RefPointEdgeImpl::create(*f.skin, part, near_edge, edge_rating));
    // Cleared again so that the triangle search is not tied to the part of the edge.
    part = nullptr;
    std::unique_ptr<RefPointTriangleIntImpl> triangle(
        RefPointTriangleIntImpl::create(*f.skin, part, near_edge, triangle_rating, over));
    // A lower rating is the better one. Triangles where the edge does not win strictly say nothing
    // about precedence and are skipped.
    if (!edge || !triangle || !(edge_rating < triangle_rating)) continue;
    shown = true;
    std::unique_ptr<RefPoint> point(
        f.skin->createReferencePoint(near_edge, "Q", "", nullptr, "Pre"));
    const auto& impl = *dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl();
    EXPECT_EQ(typeid(impl), typeid(RefPointTriangleIntImpl));
    // The last argument of createReferencePoint is a prefix, joined to the name by a dot; an empty
    // prefix adds no dot.
    EXPECT_EQ(point->getName(), "Pre.Q");
  }
  // Without this the loop could skip every triangle and the test would pass having checked
  // nothing.
  EXPECT_TRUE(shown);
}

// Past the end of the skin a position is over no triangle near it, only
// over one far off along its normals.  Such a triangle fit, whose offset
// is more than twice the distance to another part's skin, gives way: the
// point is
// bound by the edge fit where that rates better, else by the slice fit,
// and keeps its place.  The position is searched on a grid around the
// fixture skin.
TEST(SlicedSkinRefPoint, PastTheEndOfTheSkinNoFarTriangle) {
  FreshSwitch fresh;
  PosedSkin f;
  ASSERT_NE(f.skin, nullptr);
  // `corners` and `parts` run in parallel: the same index means the same triangle in both, which
  // is how the nearest distance leads to its body part.
  std::vector<std::array<t3DPoint, 3>> corners;
  std::vector<const SimpleBodyPart*> parts;
  // Starts inverted, so that the first corner replaces both bounds.
  Point3d low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
  for (const auto* t : f.skin->getTriangles()) {
    std::array<t3DPoint, 3> c;
    const BodyPoint* v[3] = {&t->getBodyPoint1(), &t->getBodyPoint2(), &t->getBodyPoint3()};
    for (int k = 0; k < 3; ++k) {
      const Point3d w = v[k]->getWorldCoordinates();
      c[k] = {w.x(), w.y(), w.z()};
      low = Point3d(std::min(low.x(), w.x()), std::min(low.y(), w.y()), std::min(low.z(), w.z()));
      high =
          Point3d(std::max(high.x(), w.x()), std::max(high.y(), w.y()), std::max(high.z(), w.z()));
    }
    corners.push_back(c);
    parts.push_back(&t->getBodyPart());
  }
  // The distance to the nearest skin triangle and its part.
  auto nearest = [&](const Point3d& w) {
    const t3DPoint p = {w.x(), w.y(), w.z()};
    std::pair<double, const SimpleBodyPart*> best(1e300, nullptr);
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const double d = distancePointTriangle(&p, &corners[i][0], &corners[i][1], &corners[i][2],
                                             nullptr, nullptr, nullptr);
      // Strictly less, so of equally near triangles the first in skin order gives the part.
      if (d < best.first) best = {d, parts[i]};
    }
    return best;
  };
  const int n = 24;
  // A quarter of the box is added on each side, which makes the grid 1.5 box sizes long. With 24
  // steps each step is 1/16 of the box: index 0 lies a quarter outside, index 4 on the lower bound
  // and index 24 a quarter beyond the upper one.
  const Vector3d margin = 0.25 * (high - low);
  int found = 0;
  // All three loops test the count, so the search ends after three matching positions instead of
  // visiting up to 25 * 25 * 25 of them.
  for (int i = 0; i <= n && found < 3; ++i) {
    for (int j = 0; j <= n && found < 3; ++j) {
      for (int k = 0; k <= n && found < 3; ++k) {
        const Point3d world =
            low - margin +
            Vector3d((high - low + 2 * margin).x() * i / n, (high - low + 2 * margin).y() * j / n,
                     (high - low + 2 * margin).z() * k / n);
        SimpleBodyPart* part = nullptr;
        double rating = 0;
        bool over = false;
        std::unique_ptr<RefPointTriangleIntImpl> triangle(
            RefPointTriangleIntImpl::create(*f.skin, part, world, rating, over));
        if (!triangle) continue;
        const auto [near, near_part] = nearest(world);
        // The rating is a squared distance, hence the root. With the nearest skin 10 away, an
        // offset of 25 is more than twice that and qualifies, while 19 does not. The small margin
        // keeps borderline positions out, where rounding could decide. Positions whose nearest
        // skin belongs to the triangle's own part are skipped as well, since the rule concerns
        // another part.
        if (!(std::sqrt(rating) > 2 * near + 1e-6) || near_part == part) continue;
        ++found;
        SCOPED_TRACE(testing::Message() << "offset " << std::sqrt(rating) << ", skin " << near);
        std::unique_ptr<RefPoint> point(f.skin->createReferencePoint(world, "P", "", nullptr, ""));
        const RefPointImpl* impl = dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl();
        EXPECT_NE(typeid(*impl), typeid(RefPointTriangleIntImpl));
        // The part now names the triangle's part; it is cleared so that the edge search covers the
        // whole skin, as in an unrestricted creation.
        part = nullptr;
        double edge_rating = 0;
        std::unique_ptr<RefPointEdgeImpl> edge(
            RefPointEdgeImpl::create(*f.skin, part, world, edge_rating));
        // Both ratings are on the same scale, so they compare directly. Without an edge fit, or
        // with one that is no better than the rejected triangle, the slice is expected.
        EXPECT_EQ(typeid(*impl), edge && edge_rating < rating ? typeid(RefPointEdgeImpl)
                                                              : typeid(RefPointSliceImpl));
        EXPECT_LT(dist(point->getWorldCoordinates(), world), 1e-9);
      }
    }
  }
  // Guards against a fixture or grid change after which no position qualifies and the checks above
  // never run.
  EXPECT_GT(found, 0);
}

// Restricting the search to a part that carries no slices leaves each of the fits without
// candidates. The ordinary and the stiff route must both report this as 60016 instead of returning
// a point without an implementation.
TEST(SlicedSkinRefPoint, NoFitAndNoBodyPartFail) {
  FreshSwitch fresh;
  korvel_test::FixtureSkinOptions options;
  options.parts = {"Trunk"};
  SkinFixture f(options);
  ASSERT_NE(f.skin, nullptr);
  // Only parts without slices: nothing fits.
  SimpleBodyPart* shank = &f.manikin->getInnerModel().findRef<SimpleBodyPart>("LShank");
  // The delete only matters if creation unexpectedly succeeds: the point is then freed and the
  // helper returns 0, which fails the comparison.
  EXPECT_EQ(
      KernelError([&] { delete f.skin->createReferencePoint(Point3d(), "P", "", shank, ""); }),
      60016);
  EXPECT_EQ(
      KernelError([&] { delete f.skin->createReferencePoint(Point3d(), "P", "Stiff", shank, ""); }),
      60016);
}

class Listener : public NSModelFoundation::ChangeListener {
 public:
  // Counts one kind of change and ignores others, so the totals stay exact even if a point sends
  // further messages.
  void receiveMsg(const NSModelFoundation::ChangeSender&,
                  const NSModelFoundation::Change& change) override {
    if (change.getId() == SlicedSkinRefPoint::kRefPointModified) ++modified;
  }
  int modified = 0;
};

// Follows one point through two successful moves, then a second point through a refused one. A
// successful move replaces the implementation and sends one message; a refused move must leave the
// implementation and the position untouched.
TEST(SlicedSkinRefPoint, UpdateConnectionReattachesOrKeepsTheOldImplementation) {
  FreshSwitch fresh;
  korvel_test::FixtureSkinOptions options;
  options.parts = {"Trunk", "LThigh"};
  PosedSkin f(options);
  ASSERT_NE(f.skin, nullptr);
  const Places at(*f.skin);
  std::unique_ptr<RefPoint> point(
      f.skin->createReferencePoint(at.over_triangle, "P", "Stiff", nullptr, ""));
  auto& skin_point = dynamic_cast<SlicedSkinRefPoint&>(*point);
  // Valid only until the next updateConnection, which replaces the implementation; that is why the
  // class is looked up anew after each move.
  const auto& stiff = *skin_point.getImpl();
  ASSERT_EQ(typeid(stiff), typeid(RefPointSliceImpl));
  Listener listener;
  // Registered after creation, so attaching the point for the first time is not counted.
  point->addListener(&listener, SlicedSkinRefPoint::kRefPointModified);
  // A stiff point that is moved is attached by the ordinary rule.
  point->updateConnection(at.over_triangle);
  const auto& moved = *skin_point.getImpl();
  EXPECT_EQ(typeid(moved), typeid(RefPointTriangleIntImpl));
  EXPECT_LT(dist(point->getWorldCoordinates(), at.over_triangle), 1e-9);
  EXPECT_EQ(listener.modified, 1);
  // The body part is kept: a position on the thigh still binds to the
  // trunk (here to a trunk slice).
  SimpleBodyPart* trunk = point->getParentPtr();
  // The second argument-free move shows that the part found earlier restricts the search: the
  // position is a thigh point, yet the parent stays the same.
  point->updateConnection(f.skin->findSkinPoint("LThigh_2_2")->getWorldCoordinates());
  EXPECT_EQ(point->getParentPtr(), trunk);
  EXPECT_EQ(listener.modified, 2);
  // The listener is declared after the point and so destroyed before it; without this call the
  // point would be left with a dangling pointer.
  point->removeListener(&listener);

  // A point on a part without skin: nothing fits, the old implementation
  // stays (it used to be replaced by nothing).
  korvel_test::XmlDocument doc(
      "<SlicedSkinRefPoint Skin=\"Skin\"><BRefPoint><BBodyPoint x=\"0\" y=\"0\" z=\"0\" "
      "Parent=\"RShank\"><BBodyObject Name=\"Loose\"><MAttrList/></BBodyObject></BBodyPoint>"
      "</BRefPoint><MRefPointSliceImpl Slice=\"Trunk_1\" LocalX=\"0\" LocalY=\"1\" LocalZ=\"2\" "
      "Simple=\"0\"/></SlicedSkinRefPoint>");
  std::unique_ptr<SlicedSkinRefPoint> loose;
  {
    // The scope makes the names in the element, such as the skin and "Trunk_1", resolve within
    // this manikin.
    SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
    loose.reset(dynamic_cast<SlicedSkinRefPoint*>(
        SaveRestoreRegistry::getInstance().create("SlicedSkinRefPoint", doc.root(), "")));
  }
  ASSERT_NE(loose, nullptr);
  // Taken before the failing call, so that the comparison shows the very same object is still
  // there and not an equal replacement.
  const RefPointImpl* before = loose->getImpl();
  const Point3d world = loose->getWorldCoordinates();
  // The parent RShank has no slices in this fixture, which holds only the trunk and the left
  // thigh, so the search limited to that part finds nothing.
  EXPECT_EQ(KernelError([&] { loose->updateConnection(at.over_triangle); }), 60016);
  EXPECT_EQ(loose->getImpl(), before);
  EXPECT_EQ(loose->getWorldCoordinates(), world);
  // The point already holds an implementation, and restoring another into it is refused with the
  // number that an element with two implementations gets.
  EXPECT_EQ(KernelError([&] { loose->restore(doc.root()); }), 60002);
}

// Checks the analytic derivatives of position and normal against numeric ones, for each point and
// each degree of freedom of the manikin. Four neighbouring parts are used so that the bindings
// depend on several joints.
TEST(SlicedSkinRefPoint, DerivativesOfEveryImplementationMatchCentralDifferences) {
  FreshSwitch fresh;
  korvel_test::FixtureSkinOptions options;
  options.parts = {"BEC", "Trunk", "LThigh", "LShank"};
  PosedSkin f(options, 9112);
  ASSERT_NE(f.skin, nullptr);
  DOFSet dofs;
  for (auto it = f.manikin->begin<DegreeOfFreedom>(), end = f.manikin->end<DegreeOfFreedom>();
       it != end; ++it) {
    dofs.insert(*it);
  }
  const Places at(*f.skin);
  std::vector<std::unique_ptr<RefPoint>> points;
  for (const char* kind : {"", "Stiff"}) {
    // Three places times two kinds give six points. The stiff ones are all slice bindings,
    // whatever the place.
    for (const Point3d& world : {at.over_triangle, at.beyond_edge, at.far_away}) {
      points.emplace_back(f.skin->createReferencePoint(world, "P", kind, nullptr, ""));
    }
  }
  korvel_test::FiniteDiffOptions tolerance;
  // The relative tolerance judges derivatives of normal size; the absolute floor is there for
  // those at or near zero, where a relative error means little.
  tolerance.rel_tol = 1e-5;
  tolerance.abs_floor = 1e-3;
  for (const auto& point : points) {
    const auto& impl = *dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl();
    const std::string label = typeid(impl).name();
    // Both maps are computed in the starting posture, before the checks below begin to move the
    // degrees of freedom.
    const DOFPointMap derivatives = point->getDerivatives(dofs);
    const DOFPointMap normal_derivatives = point->getNormalDerivatives(dofs);
    // Rules out a point that depends on no joint, for which zero derivatives would match
    // trivially.
    EXPECT_FALSE(point->getInfluencingDOFs(DegreeOfFreedom::kPosture).empty()) << label;
    for (const DegreeOfFreedom& dof : dofs) {
      auto flat = [](const Point3d& p) { return std::vector<double>{p.x(), p.y(), p.z()}; };
      const double x = dof.getCurrentValue();
      // `at` throws for a missing key, so the map must hold an entry for each requested degree of
      // freedom, including those that do not move the point.
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          flat(derivatives.at(dof)),
          [&](double v) {
            dof.setCurrentValue(v);
            return flat(point->getWorldCoordinates());
          },
          x, label + " by " + dof.getName(), tolerance));
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          flat(normal_derivatives.at(dof)),
          [&](double v) {
            dof.setCurrentValue(v);
            // Adding the normal to the origin turns the vector into a point, so the same `flat`
            // serves for both checks.
            return flat(Point3d() + point->getNormal());
          },
          x, label + " normal by " + dof.getName(), tolerance));
    }
  }
}

// What binds a point: implementation class, the names it binds to and its
// numbers.
struct Binding {
  // Holds names instead of pointers, so that bindings to different manikins can be compared.
  std::string type;
  std::vector<std::string> names;
  std::vector<double> numbers;
};

// Reduces an implementation to comparable values. An implementation that none of the branches
// recognises gets its class name only, with empty lists, and would then compare equal to any other
// of its class; a new implementation needs a branch here.
Binding BindingOf(const RefPointImpl& impl) {
  Binding b;
  b.type = impl.getClassNameForObject();
  if (const auto* t = dynamic_cast<const RefPointTriangleImpl*>(&impl)) {
    b.names = {t->getVertex1().getName(), t->getVertex2().getName(), t->getVertex3().getName()};
    b.numbers = {t->getLocalCoords().x(), t->getLocalCoords().y(), t->getLocalCoords().z(),
                 t->getOffset()};
  } else if (const auto* e = dynamic_cast<const RefPointEdgeImpl*>(&impl)) {
    b.names = {e->getStartVertex().getName(), e->getEndVertex().getName(),
               e->getWing1Vertex().getName(), e->getWing2Vertex().getName()};
    b.numbers = {e->getLocalCoords().x(), e->getLocalCoords().y(), e->getLocalCoords().z()};
  } else if (const auto* s = dynamic_cast<const RefPointSliceImpl*>(&impl)) {
    b.names = {s->getSlice().getName()};
    // The stiff flag travels as a fourth number, 1 or 0, so a change of it shows up as a
    // difference of 1, far above the tolerances in use.
    b.numbers = {s->getLocalCoords().x(), s->getLocalCoords().y(), s->getLocalCoords().z(),
                 s->isStiff() ? 1.0 : 0.0};
  }
  return b;
}

// A tolerance of 0 demands equal numbers.
void ExpectSameBinding(const Binding& a, const Binding& b, double tolerance) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.names, b.names);
  // Fatal because the loop indexes both lists by the length of the first. It leaves only this
  // helper, and the calling test goes on.
  ASSERT_EQ(a.numbers.size(), b.numbers.size());
  for (std::size_t i = 0; i < a.numbers.size(); ++i) {
    EXPECT_NEAR(a.numbers[i], b.numbers[i], tolerance) << a.type << " " << i;
  }
}

// Binds six points, moves the whole manikin, and binds six new points at the shifted positions.
// The names and local numbers must agree, so neither the choice of implementation nor the local
// coordinates may depend on the distance from the world origin.
TEST(SlicedSkinRefPoint, BindsTheSameWhereverTheManikinStands) {
  FreshSwitch fresh;
  PosedSkin f({}, 5000);
  ASSERT_NE(f.skin, nullptr);
  const Places at(*f.skin);
  struct Placed {
    Point3d world;
    const char* kind;
    Binding binding;
  };
  // The points themselves are dropped at once; only their bindings are kept for the comparison.
  std::vector<Placed> placed;
  for (const char* kind : {"", "Stiff"}) {
    for (const Point3d& world : {at.over_triangle, at.beyond_edge, at.far_away}) {
      std::unique_ptr<RefPoint> point(f.skin->createReferencePoint(world, "P", kind, nullptr, ""));
      placed.push_back(
          {world, kind, BindingOf(*dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl())});
    }
  }
  const Vector3d offset(5000, -3000, 800);
  // Shifts the manikin as a rigid whole and leaves the posture alone, so each old position
  // corresponds to exactly one new one, `p.world + offset`.
  f.manikin->getInnerModel().translate(offset);
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.binding.type);
    std::unique_ptr<RefPoint> point(
        f.skin->createReferencePoint(p.world + offset, "P", p.kind, nullptr, ""));
    // Not compared exactly: doubles near 5000 are about 9e-13 apart, so the shifted coordinates
    // carry rounding errors that pass into the local numbers.
    ExpectSameBinding(BindingOf(*dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl()), p.binding,
                      1e-8);
  }
}

// The fixture manikin with the skin and a reference-point container
// holding one point per implementation.
struct ManikinWithPoints {
  ManikinWithPoints() {
    // Kept as a plain pointer and not deleted here. The container is attached to the manikin,
    // whose copies and saved files carry it along.
    container = new RefPointContainer("RefPointContainer", *f.manikin);
    const Places at(*f.skin);
    for (const char* kind : {"", "Stiff"}) {
      for (const Point3d& world : {at.over_triangle, at.beyond_edge, at.far_away}) {
        // The size is read before the point is added, so the names run from P0 to P5 and are
        // unique. With "Flat" below the container holds seven points, the count that the saving
        // test asserts.
        container->addPoint(f.skin->createReferencePoint(
            world, "P" + std::to_string(container->getPoints().size()), kind, nullptr, ""));
      }
    }
    // A flat-triangle implementation only comes from a file or a copy.
    container->addPoint(
        Read("<SlicedSkinRefPoint Skin=\"Skin\"><BRefPoint><BBodyPoint x=\"0\" y=\"0\" z=\"0\" "
             "Parent=\"Trunk\"><BBodyObject Name=\"Flat\"><MAttrList/></BBodyObject></BBodyPoint>"
             "</BRefPoint><MRefPointTriangleImpl Offset=\"0.25\" Vertex1=\"Trunk_1_1\" "
             "Vertex2=\"Trunk_2_1\" Vertex3=\"Trunk_2_2\" LocalX=\"0.5\" LocalY=\"0.25\" "
             "LocalZ=\"0.25\"/></SlicedSkinRefPoint>"));
  }
  // Creates the point inside the manikin's registry scope, so that its skin, part and vertices are
  // found by name. The caller takes over the result, which is null if the element yields no
  // reference point.
  RefPoint* Read(const std::string& xml) {
    korvel_test::XmlDocument doc(xml);
    SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
    return dynamic_cast<RefPoint*>(
        SaveRestoreRegistry::getInstance().create("SlicedSkinRefPoint", doc.root(), ""));
  }
  PosedSkin f;
  RefPointContainer* container;
};

// Keeps the order of the container, so that two containers can be compared index by index.
std::vector<Binding> Bindings(const RefPointContainer& container) {
  std::vector<Binding> out;
  for (const RefPoint* p : container.getPoints()) {
    out.push_back(BindingOf(*dynamic_cast<const SlicedSkinRefPoint&>(*p).getImpl()));
  }
  return out;
}

TEST(SlicedSkinRefPoint, SavedWithTheManikinAndReadBack) {
  FreshSwitch fresh;
  korvel_test::KernelInstallation installation;
  ManikinWithPoints m;
  const std::vector<Binding> bindings = Bindings(*m.container);
  ASSERT_EQ(bindings.size(), 7u);
  // Both the plain and the coded, zipped form must give the same bindings; the method is an inner
  // detail of the file and may not cost precision.
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    SCOPED_TRACE(method);
    std::string content;
    ModelFile(content, ModelFile::StringIO).save(*m.f.manikin, method);
    // Reads from the same string that the temporary above has just filled.
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<BasicManikin> back(dynamic_cast<BasicManikin*>(file.create(nullptr)));
    ASSERT_NE(back, nullptr);
    const RefPointContainer& container = back->getRefPointContainer();
    // Fatal, since the loop below indexes the new container by the old count.
    ASSERT_EQ(container.getPoints().size(), bindings.size());
    const SlicedSkin* skin = back->find<SlicedSkin>("Skin");
    ASSERT_NE(skin, nullptr);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      const auto& point = dynamic_cast<const SlicedSkinRefPoint&>(*container.getPoints()[i]);
      EXPECT_EQ(point.getSkin(), skin);
      EXPECT_EQ(point.getName(), m.container->getPoints()[i]->getName());
      // The local numbers must survive the file without any loss, whereas the world positions
      // below are recomputed from the posture and get a small tolerance.
      ExpectSameBinding(BindingOf(*point.getImpl()), bindings[i], 0);
      EXPECT_LT(
          dist(point.getWorldCoordinates(), m.container->getPoints()[i]->getWorldCoordinates()),
          1e-9);
    }
  }
}

TEST(SlicedSkinRefPoint, ManikinCopyRebindsToTheCopiedSkin) {
  FreshSwitch fresh;
  ManikinWithPoints m;
  std::unique_ptr<BasicManikin> copy(m.f.manikin->clone());
  const SlicedSkin* copied_skin = copy->find<SlicedSkin>("Skin");
  ASSERT_NE(copied_skin, nullptr);
  ASSERT_NE(copied_skin, m.f.skin);
  const RefPointContainer& container = copy->getRefPointContainer();
  ASSERT_EQ(container.getPoints().size(), m.container->getPoints().size());
  // A seed other than the fixture's, so the copy takes a posture that differs from the source
  // manikin's.
  std::mt19937 random(17);
  RandomPosture(*copy, random);  // the copy moves on its own
  for (std::size_t i = 0; i < container.getPoints().size(); ++i) {
    const auto& point = dynamic_cast<const SlicedSkinRefPoint&>(*container.getPoints()[i]);
    EXPECT_EQ(point.getSkin(), copied_skin);
    // Compared after the copy has moved: the bindings are local to vertices or slices, so a new
    // posture must not change them at all.
    ExpectSameBinding(
        BindingOf(*point.getImpl()),
        BindingOf(*dynamic_cast<const SlicedSkinRefPoint&>(*m.container->getPoints()[i]).getImpl()),
        0);
    if (const auto* t = dynamic_cast<const RefPointTriangleImpl*>(point.getImpl())) {
      // Equal names alone would also hold for a point still bound to the source skin. Comparing
      // addresses shows that the vertex belongs to the copied skin. One vertex stands for the
      // others here, which are compared by name only.
      EXPECT_EQ(&t->getVertex1(), copied_skin->findSkinPoint(t->getVertex1().getName()));
    } else if (const auto* s = dynamic_cast<const RefPointSliceImpl*>(point.getImpl())) {
      EXPECT_EQ(&s->getSlice(), copied_skin->findSlice(s->getSlice().getName()));
    } else if (const auto* e = dynamic_cast<const RefPointEdgeImpl*>(point.getImpl())) {
      EXPECT_EQ(&e->getStartVertex(), copied_skin->findSkinPoint(e->getStartVertex().getName()));
    }
  }
  // The original stays where it was; the copy follows its own posture.
  EXPECT_GT(dist(container.getPoints()[0]->getWorldCoordinates(),
                 m.container->getPoints()[0]->getWorldCoordinates()),
            1e-6);
}

// Each case changes one thing in an element that is otherwise valid, and states the error number
// it must give.
TEST(SlicedSkinRefPoint, ReadingRefusesWhatIsNotOneImplementation) {
  FreshSwitch fresh;
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  const std::string head =
      "<SlicedSkinRefPoint Skin=\"SKIN\"><BRefPoint><BBodyPoint x=\"0\" y=\"0\" z=\"0\" "
      "Parent=\"Trunk\"><BBodyObject Name=\"R\"><MAttrList/></BBodyObject></BBodyPoint>"
      "</BRefPoint>";
  const std::string slice =
      "<MRefPointSliceImpl Slice=\"Trunk_1\" LocalX=\"0\" LocalY=\"1\" LocalZ=\"2\" "
      "Simple=\"1\"/>";
  auto read = [&](const std::string& skin, const std::string& members) {
    std::string xml = head + members + "</SlicedSkinRefPoint>";
    // The search is case sensitive, so it finds the placeholder and not the "Skin" in the tag or
    // attribute name.
    xml.replace(xml.find("SKIN"), 4, skin);
    korvel_test::XmlDocument doc(xml);
    SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
    // Frees the point in the one case that succeeds; in the others the creation throws before
    // there is anything to delete.
    delete SaveRestoreRegistry::getInstance().create("SlicedSkinRefPoint", doc.root(), "");
  };
  // The first row is the control: it must succeed, which shows that the shared head and the slice
  // element are valid and that the later errors come from the change alone. A wrong number or
  // class of implementations gives 60002, while names that cannot be found give 56 for the skin
  // and 60016 for the slice.
  struct Case {
    const char* label;
    std::string skin, members;
    long error;
  } cases[] = {
      {"one slice implementation", "Skin", slice, 0},
      {"no implementation", "Skin", "", 60002},
      {"two implementations", "Skin", slice + slice, 60002},
      {"a member of another class", "Skin", "<MSkinSlice/>", 60002},
      {"an unknown class", "Skin", "<MNoSuchImpl/>", 60002},
      {"a skin of another name", "Other", slice, 56},
      {"a slice the skin lacks", "Skin",
       "<MRefPointSliceImpl Slice=\"Nowhere\" LocalX=\"0\" LocalY=\"1\" LocalZ=\"2\" "
       "Simple=\"1\"/>",
       60016},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KernelError([&] { read(c.skin, c.members); }), c.error) << c.label;
  }
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
