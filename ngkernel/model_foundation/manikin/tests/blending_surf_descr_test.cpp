// Blending surfaces between the edges of two reference surfaces: rows equal
// the reference edges (Open CASCADE), merged knots, evaluation of the
// bridge, and its errors.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "ngkernel/model_foundation/manikin/blending_surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/model_error.h"
#include "testsupport/occt_bspline.h"

namespace NSModelFoundation {
namespace manikin_testing {
namespace KORVEL_UNITY_ID {

using Knots = std::vector<double>;
using Net = BSplineSurfaceIf::PointNet;

// Points sit on a grid of pitch 10 and are shifted by at most 5 per coordinate, so successive rows
// keep their order in x. The offset moves the whole net along x: five rows at offset 60 span 55 to
// 105, clear of four rows at offset 0, which end at 35.
Net RandomNet(std::mt19937& rng, int rows, int columns, double offset) {
  std::uniform_real_distribution<double> coord(-5, 5);
  Net net(rows, std::vector<Point3d>(columns));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j)
      net[i][j] = Point3d(offset + 10 * i + coord(rng), 10 * j + coord(rng), coord(rng));
  }
  return net;
}

// std::to_string writes six decimals, so limits need to be exact within that to reach the reader
// unchanged. Lower may exceed Upper, which runs the edge backwards.
std::string Edge(const std::string& ref, const std::string& edge, const std::string& where,
                 double lower, double upper) {
  return "<MBlendDescr RefSurf=\"" + ref + "\" Edge=\"" + edge + "\" Where=\"" + where +
         "\" Lower=\"" + std::to_string(lower) + "\" Upper=\"" + std::to_string(upper) + "\"/>";
}
// The number of edges is left to the caller, so the error cases can pass one or three where a
// bridge takes two.
std::string Bridge(const std::string& edges) {
  return "<root><MBlendingSurfDescr Name=\"Bridge\">" + edges + "</MBlendingSurfDescr></root>";
}

class BlendingSurfDescrTest : public ::testing::Test {
 protected:
  // The fixed seed gives the same nets on every run. The knot members have their values before
  // this body runs, so the surfaces can be built from them here.
  BlendingSurfDescrTest() : manikin_(MakeManikin()), rng_(17) {
    bag_ = new SurfaceBag("Bag", *manikin_);
    // A: cubic, v knots with 0.5; B: u knots with 0.3; C: a Bezier patch;
    // D: quadratic in v.
    a_net_ = RandomNet(rng_, 4, 5, 0);
    b_net_ = RandomNet(rng_, 5, 4, 60);
    bag_->addSurface(new FixedSurf("A", "Bag", a_net_, kBezier, kHalf, 4, 4));
    bag_->addSurface(new FixedSurf("B", "Bag", b_net_, kThird, kBezier, 4, 4));
    bag_->addSurface(new FixedSurf("C", "Bag", RandomNet(rng_, 4, 4, 0), kBezier, kBezier, 4, 4));
    // D's edges at constant u run along v and so have order 3, which a bridge refuses.
    bag_->addSurface(
        new FixedSurf("D", "Bag", RandomNet(rng_, 4, 3, 0), kBezier, {0, 0, 0, 1, 1, 1}, 4, 3));
  }

  // A surface just read is the last in the bag. The cast is to a reference, so it throws if that
  // surface is no bridge instead of handing back null.
  const BlendingSurfDescr& Read(const std::string& xml) {
    bag_->readSurfaces(xml);
    return dynamic_cast<const BlendingSurfDescr&>(*bag_->surfaces().back());
  }

  // Each vector holds as many knots as points plus the order: 4 + 4 = 8 here, and 5 + 4 = 9 for
  // the two vectors with an inner knot. The fourfold end knots make a curve start and end on its
  // first and last point.
  const Knots kBezier = {0, 0, 0, 0, 1, 1, 1, 1};
  const Knots kHalf = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const Knots kThird = {0, 0, 0, 0, 0.3, 1, 1, 1, 1};
  std::unique_ptr<BasicManikin> manikin_;
  std::mt19937 rng_;
  SurfaceBag* bag_ = nullptr;
  Net a_net_, b_net_;
};

// Row 0 runs along A's maximum-u edge from v = 0.25 to 0.75, row 1 along
// B's minimum-v edge from u = 0.8 back to 0.1.
TEST_F(BlendingSurfDescrTest, RowsFollowTheReferenceEdges) {
  const BlendingSurfDescr& bridge =
      Read(Bridge(Edge("A", "U", "Max", 0.25, 0.75) + Edge("B", "V", "Min", 0.8, 0.1)));
  // Open CASCADE evaluates the same nets independently, so the expected edge points do not depend
  // on the code under test.
  Handle(Geom_BSplineSurface) a = korvel_test::MakeOcctSurface(a_net_, {}, kBezier, kHalf, 4, 4);
  Handle(Geom_BSplineSurface) b = korvel_test::MakeOcctSurface(b_net_, {}, kThird, kBezier, 4, 4);
  const Net net = bridge.getCtrlPoints();
  ASSERT_EQ(net.size(), 2u);
  ASSERT_EQ(net[0].size(), net[1].size());
  // The row is given twice with order 2 in u, so this surface is constant in u and eval(0, s) is
  // the curve that the row alone describes.
  const FixedSurf row0("R0", "", {net[0], net[0]}, {0, 0, 1, 1}, bridge.getVKnots(), 2, 4);
  const FixedSurf row1("R1", "", {net[1], net[1]}, {0, 0, 1, 1}, bridge.getVKnots(), 2, 4);
  for (int n = 0; n <= 50; ++n) {
    const double s = n / 50.0;
    const Point3d on_a = korvel_test::ToPoint(a->Value(1.0, 0.25 + s * 0.5));
    // The reversed range falls with s: 0.8 at s = 0, 0.45 at s = 0.5 and 0.1 at s = 1.
    const Point3d on_b = korvel_test::ToPoint(b->Value(0.8 + s * (0.1 - 0.8), 0.0));
    EXPECT_LT((row0.eval(0, s) - on_a).length(), 1e-12 * 100) << s;
    EXPECT_LT((row1.eval(0, s) - on_b).length(), 1e-12 * 100) << s;
    // The bridge itself has to meet the same edge points on its borders u = 0 and u = 1.
    EXPECT_LT((bridge.eval(0, s) - on_a).length(), 1e-12 * 100) << s;
    EXPECT_LT((bridge.eval(1, s) - on_b).length(), 1e-12 * 100) << s;
  }
}

TEST_F(BlendingSurfDescrTest, MergesKnotsAndEvaluatesLikeOpenCascade) {
  const BlendingSurfDescr& bridge =
      Read(Bridge(Edge("A", "U", "Min", 0, 1) + Edge("B", "V", "Max", 0, 1)));
  // A's edge brings the knot 0.5 and B's the knot 0.3. The full ranges leave both values unscaled,
  // so they can be compared exactly.
  EXPECT_EQ(bridge.getVKnots(), (Knots{0, 0, 0, 0, 0.3, 0.5, 1, 1, 1, 1}));
  const Net net = bridge.getCtrlPoints();
  ASSERT_EQ(net.size(), 2u);
  // Each edge has five points and takes over the other's inner knot, which adds one: 6 points, and
  // with order 4 the 10 knots above.
  EXPECT_EQ(net[0].size(), 6u);
  EXPECT_EQ(net[1].size(), 6u);
  // Knot insertion keeps the end points, so the corners equal the reference nets without a
  // tolerance.
  EXPECT_EQ(net[0].front(), a_net_[0][0]);
  EXPECT_EQ(net[1].back(), b_net_[4][3]);
  Handle(Geom_BSplineSurface) occt =
      korvel_test::MakeOcctSurface(net, {}, bridge.getUKnots(), bridge.getVKnots(), 2, 4);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 200; ++n) {
    const double u = unit(rng_), v = unit(rng_);
    gp_Pnt p;
    gp_Vec du, dv;
    occt->D1(u, v, p, du, dv);
    EXPECT_LT((bridge.eval(u, v) - korvel_test::ToPoint(p)).length(), 1e-12 * 100);
    const auto [su, sv] = bridge.evalDer(u, v);
    EXPECT_LT((su - korvel_test::ToVector(du)).length(), 1e-12 * 100);
    // The v derivative divides by knot spans, the shortest being 0.3 to 0.5, which enlarges
    // rounding; its bound is 1e-9 against 1e-10 for the others.
    EXPECT_LT((sv - korvel_test::ToVector(dv)).length(), 1e-12 * 1000);
  }
}

TEST_F(BlendingSurfDescrTest, FixedShapeWhateverTheReferences) {
  // Bezier edges, whole range: no insertion; "Max" and any other text pick
  // the maximum side.
  const BlendingSurfDescr& bridge =
      Read(Bridge(Edge("C", "U", "Max", 0, 1) + Edge("C", "U", "Top", 0, 1)));
  double u0, u1, v0, v1;
  bridge.getLimits(u0, u1, v0, v1);
  EXPECT_EQ((std::vector<double>{u0, u1, v0, v1}), (std::vector<double>{0, 1, 0, 1}));
  EXPECT_EQ(bridge.getUKnots(), (Knots{0, 0, 1, 1}));
  EXPECT_EQ(bridge.getUOrder(), 2);
  EXPECT_EQ(bridge.getVOrder(), 4);
  EXPECT_EQ(bridge.getParent(), nullptr);
  // Index 3 is the last of C's four rows, the maximum-u side, for "Max" and "Top" alike.
  EXPECT_EQ(bridge.getEdge(0).index, 3);
  EXPECT_EQ(bridge.getEdge(1).index, 3);
  // C is the third surface the fixture adds. Without knot insertion the bridge's row is C's row 3,
  // equal to the last bit.
  EXPECT_EQ(bridge.getCtrlPoints()[0], bag_->surfaces()[2]->getCtrlPoints()[3]);
  EXPECT_TRUE(bridge.getInfluencingDOFs().empty());
}

TEST_F(BlendingSurfDescrTest, BadInputIsRefused) {
  const std::string good = Edge("A", "U", "Min", 0, 1);
  struct Case {
    const char* what;
    std::string xml;
    long error;
  } cases[] = {
      {"one edge", Bridge(good), 20008},
      {"three edges", Bridge(good + good + good), 20008},
      {"edge W", Bridge(good + Edge("A", "W", "Min", 0, 1)), 20008},
      {"lower equals upper", Bridge(good + Edge("B", "V", "Min", 0.4, 0.4)), 20008},
      {"lower outside the edge", Bridge(good + Edge("B", "V", "Min", -0.5, 1)), 20008},
      {"edge curve of order 3", Bridge(good + Edge("D", "U", "Min", 0, 1)), 20008},
      {"unknown reference", Bridge(good + Edge("Nothing", "U", "Min", 0, 1)), 56},
      {"unknown owner", Bridge(good + Edge("Other.A", "U", "Min", 0, 1)), 20003},
  };
  for (const Case& c : cases) {
    // All cases read into the same bag, so a refused element must not disturb the next one.
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { bag_->readSurfaces(c.xml); }), c.error) << c.what;
  }
  // Only the four reference surfaces remain: a refused bridge is not added.
  EXPECT_EQ(bag_->surfaces().size(), 4u);
  // Two edges are present, so the count is not what fails here. Built directly instead of through
  // the bag's reading, the element is refused with 20001.
  korvel_test::XmlDocument doc(Bridge(good + good));
  EXPECT_EQ(ManikinError([&] {
              BlendingSurfDescr read(doc.root().getMemberNode("BlendingSurfDescr"), "Bag");
            }).first,
            20001);
}

TEST_F(BlendingSurfDescrTest, WritesItsElementBackAndReportsRestore) {
  const BlendingSurfDescr& bridge =
      Read(Bridge(Edge("A", "U", "Min", 0, 1) + Edge("B", "V", "Max", 1, 0)));
  korvel_test::XmlDocument out("<root/>");
  OModelNode node(out.element());
  bridge.save(node, OModelNode::Member, false);
  const IModelNode written = out.root().getMemberNode("BlendingSurfDescr");
  EXPECT_EQ(written.getStringAttribute("Name"), "Bridge");
  const std::list<IModelNode> edges = written.getMemberNodes("BlendDescr");
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges.back().getStringAttribute("RefSurf"), "B");
  // The reversed direction is saved as given, with Lower still above Upper.
  EXPECT_EQ(edges.back().getDoubleAttribute("Lower"), 1.0);
  // Read back into another bag of the same references: the same bridge.
  bag_->readSurfaces(
      "<root>" + std::string("<MBlendingSurfDescr Name=\"Again\">") +
      "<MBlendDescr RefSurf=\"A\" Edge=\"U\" Where=\"Min\" Lower=\"0\" Upper=\"1\"/>" +
      "<MBlendDescr RefSurf=\"B\" Edge=\"V\" Where=\"Max\" Lower=\"1\" Upper=\"0\"/>" +
      "</MBlendingSurfDescr></root>");
  EXPECT_EQ(bag_->surfaces().back()->getCtrlPoints(), bridge.getCtrlPoints());
  testing::internal::CaptureStdout();
  // Read hands out a const reference, hence the cast. The capture has to begin before this call,
  // as the printed message is what gets tested.
  const_cast<BlendingSurfDescr&>(bridge).restore(written);
  // rfind from position 0 yields 0 only if the text starts with the message; the file path after
  // it is not compared.
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(
                "Method BlendingSurfDescr::restore not yet implemented in file ", 0),
            0u);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace manikin_testing
}  // namespace NSModelFoundation
