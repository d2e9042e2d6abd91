// The surface over derivable points: against Open CASCADE on the same knots
// and net, through its grid points, smooth across a closed seam, following
// the posture, and its derivatives against central differences.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/model_error.h"
#include "testsupport/occt_bspline.h"

namespace NSModelFoundation {
namespace manikin_testing {
namespace KORVEL_UNITY_ID {

using Grid = DPBasedSurfDescr::Grid;

// Builds a fresh manikin and a bag of body points for each test, so a posture change or grid in
// one test can't reach another. Tests lay out a grid of named points, hand the pointers to a
// surface and compare what it evaluates with the points' current world coordinates or an
// independent calculation. The surfaces keep following the manikin, so reference values have to be
// taken in the same posture as the evaluation.
class DPBasedSurfDescrTest : public ::testing::Test {
 protected:
  DPBasedSurfDescrTest() : manikin_(MakeManikin()) { bag_ = new SurfaceBag("Bag", *manikin_); }

  // The points are created in the bag first and then looked up by name, so the returned grid holds
  // pointers to the bag's points, indexed as grid[row][column].
  Grid MakeGrid(int rows, int columns, unsigned seed = 1) {
    AddGrid(*bag_, rows, columns, seed);
    Grid grid(rows);
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < columns; ++j) grid[i].push_back(bag_->find<BodyPoint>(GridName(i, j)));
    }
    return grid;
  }

  std::unique_ptr<BasicManikin> manikin_;
  SurfaceBag* bag_ = nullptr;
};

// The tolerance is relative to the length of b, with a floor of 1: at |b| = 200 and rel = 1e-12
// the bound is 2e-10, while near the origin it stays at 1e-12 instead of shrinking to zero.
bool Near(const Point3d& a, const Point3d& b, double rel) {
  return (a - b).length() <= rel * std::max(1.0, (b - Point3d()).length());
}
bool Near(const Vector3d& a, const Vector3d& b, double rel) {
  return (a - b).length() <= rel * std::max(1.0, b.length());
}

TEST_F(DPBasedSurfDescrTest, MatchesOpenCascadeOnItsKnotsAndNet) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0, 1);
  const Grid grid = MakeGrid(5, 4);
  // Closed in both directions is absent because the constructor rejects it; KnotsNetsAndErrors
  // expects 20007 for that.
  const bool closed[][2] = {{false, false}, {true, false}, {false, true}};
  for (const auto& c : closed) {
    DPBasedSurfDescr surface("S", nullptr, grid, {}, c[0], c[1]);
    // The two 4s are orders, so the pieces are cubic. The empty weight list makes the reference
    // surface non-rational, and its control points are those of the current posture.
    Handle(Geom_BSplineSurface) occt = korvel_test::MakeOcctSurface(
        surface.getCtrlPoints(), {}, surface.getUKnots(), surface.getVKnots(), 4, 4);
    for (int n = 0; n < 1000; ++n) {
      const double u = unit(rng), v = unit(rng);
      gp_Pnt p;
      gp_Vec du, dv;
      occt->D1(u, v, p, du, dv);
      ASSERT_TRUE(Near(surface.eval(u, v), korvel_test::ToPoint(p), 1e-12)) << u << " " << v;
      const auto [su, sv] = surface.evalDer(u, v);
      ASSERT_TRUE(Near(su, korvel_test::ToVector(du), 1e-12)) << u << " " << v;
      ASSERT_TRUE(Near(sv, korvel_test::ToVector(dv), 1e-12)) << u << " " << v;
    }
  }
  // Rational: the template over derivable points with weights.
  const DPBasedSurfDescr plain("Plain", nullptr, grid, {}, false, false);
  // This refers into plain's own surface, so plain has to outlive every use of base below.
  const BSplineSurfaceBase<DerivablePoint*>& base = *plain.getSurface();
  std::uniform_real_distribution<double> weight(0.5, 2.0);
  std::vector<std::vector<double>> weights(base.getControlNet().size());
  // The weights must match the control net in shape, which is larger than the grid: each grid row
  // or column accounts for two control rows or columns.
  for (std::size_t i = 0; i < weights.size(); ++i) {
    for (std::size_t j = 0; j < base.getControlNet()[i].size(); ++j)
      weights[i].push_back(weight(rng));
  }
  BSplineSurfaceBase<DerivablePoint*> rational(base.getControlNet(), weights, base.getUKnots(),
                                               base.getVKnots(), 4, 4);
  Handle(Geom_BSplineSurface) occt = korvel_test::MakeOcctSurface(
      rational.getCtrlPoints(), weights, base.getUKnots(), base.getVKnots(), 4, 4);
  for (int n = 0; n < 1000; ++n) {
    const double u = unit(rng), v = unit(rng);
    gp_Pnt p;
    gp_Vec du, dv;
    occt->D1(u, v, p, du, dv);
    ASSERT_TRUE(Near(rational.eval(u, v), korvel_test::ToPoint(p), 1e-12));
    const auto [su, sv] = rational.getFirstDerivatives(u, v);
    ASSERT_TRUE(Near(su, korvel_test::ToVector(du), 1e-12));
    ASSERT_TRUE(Near(sv, korvel_test::ToVector(dv), 1e-12));
  }
}

TEST_F(DPBasedSurfDescrTest, PassesThroughEveryGridPoint) {
  const int rows = 4, columns = 6;
  const Grid grid = MakeGrid(rows, columns, 9);
  const bool closed[][2] = {{false, false}, {true, false}, {false, true}};
  for (const auto& c : closed) {
    DPBasedSurfDescr surface("S", nullptr, grid, {}, c[0], c[1]);
    // An open direction spreads its points over the whole range, a closed one leaves the last
    // interval for the way back to the start. With 4 rows, row 3 lies at 3/3 = 1 when open but at
    // 3/4 when closed, where parameter 1 is row 0 again.
    const int m_u = c[0] ? rows : rows - 1;
    const int m_v = c[1] ? columns : columns - 1;
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < columns; ++j) {
        EXPECT_TRUE(Near(surface.eval(static_cast<double>(i) / m_u, static_cast<double>(j) / m_v),
                         grid[i][j]->getWorldCoordinates(), 1e-12))
            << c[0] << c[1] << " " << i << " " << j;
      }
    }
  }
}

TEST_F(DPBasedSurfDescrTest, ClosedSeamIsSmooth) {
  const Grid grid = MakeGrid(4, 5, 3);
  DPBasedSurfDescr in_u("U", nullptr, grid, {}, true, false);
  DPBasedSurfDescr in_v("V", nullptr, grid, {}, false, true);
  for (double t : {0.0, 0.3, 0.77, 1.0}) {
    EXPECT_TRUE(Near(in_u.eval(0, t), in_u.eval(1, t), 1e-12));
    // Comparing whole vectors demands equal length as well as direction, so the seam has a
    // continuous first derivative and not merely a common tangent.
    EXPECT_TRUE(Near(in_u.evalDer(0, t).first, in_u.evalDer(1, t).first, 1e-12)) << t;
    EXPECT_TRUE(Near(in_v.eval(t, 0), in_v.eval(t, 1), 1e-12));
    EXPECT_TRUE(Near(in_v.evalDer(t, 0).second, in_v.evalDer(t, 1).second, 1e-12)) << t;
  }
}

TEST_F(DPBasedSurfDescrTest, FollowsThePostureAndHasTheRightDerivatives) {
  const Grid grid = MakeGrid(3, 4);
  DPBasedSurfDescr surface("S", nullptr, grid, {}, false, false);
  // In a 3 by 4 open grid, u = 1/2 is row 1 and v = 1/3 is column 1, so this is the point
  // grid[1][1].
  const Point3d before = surface.eval(0.5, 1.0 / 3);
  // The same surface object is evaluated again afterwards, with no rebuild in between.
  manikin_->find<DegreeOfFreedom>("LWS-y")->setCurrentValue(0.6);
  const Point3d after = surface.eval(0.5, 1.0 / 3);
  // Without a clear movement, a surface frozen in the old posture could pass the next check too.
  EXPECT_GT((after - before).length(), 1.0);
  EXPECT_TRUE(Near(after, grid[1][1]->getWorldCoordinates(), 1e-12));
  // The lumbar joint moves every grid point.
  EXPECT_EQ(surface.getInfluencingDOFs().count(*manikin_->find<DegreeOfFreedom>("LWS-y")), 1u);
  // Away from the knots, where the second derivatives jump.
  for (const auto& uv :
       std::vector<std::pair<double, double>>{{0.2, 0.7}, {0.35, 0.55}, {0.9, 0.1}}) {
    // Plain variables are used because lambdas can't capture structured bindings before C++20.
    const double u = uv.first, v = uv.second;  // lambdas below capture them
    const auto [su, sv] = surface.evalDer(u, v);
    auto at_u = [&](double x) {
      const Point3d p = surface.eval(x, v);
      return std::vector<double>{p.x(), p.y(), p.z()};
    };
    auto at_v = [&](double x) {
      const Point3d p = surface.eval(u, x);
      return std::vector<double>{p.x(), p.y(), p.z()};
    };
    // The inner knots are at u = 0.5 and at v = 1/3 and 2/3. A difference step reaching across one
    // would mix two cubic pieces; the closest sample, v = 0.7, is about 0.033 away.
    EXPECT_TRUE(korvel_test::MatchesCentralDifference({su.x(), su.y(), su.z()}, at_u, u, "d/du"));
    EXPECT_TRUE(korvel_test::MatchesCentralDifference({sv.x(), sv.y(), sv.z()}, at_v, v, "d/dv"));
  }
}

TEST_F(DPBasedSurfDescrTest, KnotsNetsAndErrors) {
  const Grid two = MakeGrid(3, 3);
  const Grid corners = {{two[0][0], two[0][2]}, {two[2][0], two[2][2]}};
  DPBasedSurfDescr patch("Patch", nullptr, corners, {}, false, false, "Bag");
  EXPECT_EQ(patch.getName(), "Bag.Patch");
  // Two points per direction give a single cubic piece: 8 knots less order 4 leaves 4 control
  // points.
  const std::vector<double> bezier = {0, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(patch.getUKnots(), bezier);
  EXPECT_EQ(patch.getVKnots(), bezier);
  EXPECT_EQ(patch.getCtrlPoints().size(), 4u);
  EXPECT_TRUE(Near(patch.eval(1, 1), two[2][2]->getWorldCoordinates(), 1e-12));

  DPBasedSurfDescr nine("Nine", nullptr, two, {}, false, false);
  // The middle row adds a double knot at 0.5, so 10 - 4 = 6 control rows. A double knot in a cubic
  // still keeps the first derivative continuous.
  EXPECT_EQ(nine.getUKnots(), (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}));
  ASSERT_EQ(nine.getCtrlPoints().size(), 6u);
  EXPECT_EQ(nine.getCtrlPoints()[0].size(), 6u);
  EXPECT_TRUE(Near(nine.eval(0.5, 0.5), two[1][1]->getWorldCoordinates(), 1e-12));
  // Pulled in by 1e-7 at most.
  EXPECT_TRUE(Near(nine.eval(-5e-8, 0), nine.eval(5e-8, 0), 1e-15));
  // 2e-7 is beyond the 1e-7 allowance. The code tells the direction: 45 for u, 46 for v.
  EXPECT_EQ(korvel_test::ErrorOf([&] { nine.eval(-2e-7, 0); }), 45);
  EXPECT_EQ(korvel_test::ErrorOf([&] { nine.evalDer(0, 1 + 2e-7); }), 46);

  // One row: two control rows, not evaluable, control points there.
  const Grid row = {two[0]};
  DPBasedSurfDescr line("Line", nullptr, row, {}, false, false);
  // 6 knots less order 4 leaves 2 control rows, too few for a cubic, so even a parameter inside
  // the range fails in u.
  EXPECT_EQ(line.getUKnots(), (std::vector<double>{0, 0, 0, 0, 1, 1}));
  ASSERT_EQ(line.getCtrlPoints().size(), 2u);
  EXPECT_TRUE(Near(line.getCtrlPoints()[1][0], two[0][0]->getWorldCoordinates(), 1e-12));
  EXPECT_EQ(korvel_test::ErrorOf([&] { line.eval(0.5, 0.5); }), 45);
  EXPECT_EQ(korvel_test::ErrorOf([&] { line.evalDer(0.5, 0.5); }), 45);
  const Grid column = {{two[0][0]}, {two[1][0]}, {two[2][0]}};
  DPBasedSurfDescr upright("Upright", nullptr, column, {}, false, false);
  // A single column lacks the v direction instead, hence 46.
  EXPECT_EQ(korvel_test::ErrorOf([&] { upright.eval(0.5, 0.5); }), 46);

  // Closed both ways, ragged rows, empty grid: nothing is built, owned
  // points are freed (ASan).
  auto build = [&](const Grid& grid, bool cu, bool cv) {
    // Each call needs a new point, since the surface takes it over even when its constructor
    // throws.
    auto* owned = new DPBasedSurfDescr::InterpolatedPoint({{two[0][0], 1.0}});
    DPBasedSurfDescr surface("Bad", nullptr, grid, {owned}, cu, cv);
  };
  EXPECT_EQ(ManikinError([&] { build(two, true, true); }).first, 20007);
  EXPECT_EQ(ManikinError([&] { build({two[0], {two[1][0]}}, false, false); }).first, 20002);
  EXPECT_EQ(ManikinError([&] { build({}, false, false); }).first, 20002);
}

TEST_F(DPBasedSurfDescrTest, InterpolatedPointsNormaliseTheirWeights) {
  const Grid grid = MakeGrid(1, 3);
  const Point3d a = grid[0][0]->getWorldCoordinates();
  const Point3d b = grid[0][1]->getWorldCoordinates();
  using IP = DPBasedSurfDescr::InterpolatedPoint;
  // The weights sum to 0.6, so each point counts 0.3 / 0.6 = 0.5. The null entry with weight zero
  // is dropped, leaving a count of 2.
  const IP half({{grid[0][0], 0.3}, {grid[0][1], 0.3}, {nullptr, 0}});
  EXPECT_EQ(half.getCount(), 2);
  EXPECT_TRUE(Near(half.getWorldCoordinates(), (a + b) / 2, 1e-14));
  // A zero weight drops a real point as well, and the remaining 2.0 / 2.0 = 1 gives exactly the
  // first point.
  const IP alone({{grid[0][0], 2.0}, {grid[0][1], 0.0}});
  EXPECT_EQ(alone.getCount(), 1);
  EXPECT_TRUE(Near(alone.getWorldCoordinates(), a, 1e-14));
  EXPECT_FALSE(half.getInfluencingDOFs(DegreeOfFreedom::kPosture).empty());
  EXPECT_EQ(ManikinError([&] { half.getDerivatives({}); }).first, 20003);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace manikin_testing
}  // namespace NSModelFoundation
