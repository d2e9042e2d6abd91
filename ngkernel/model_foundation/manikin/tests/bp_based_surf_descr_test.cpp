// Body-point based surfaces read from model elements: the iso-line children
// (Direct, LinearCombination, Insert), names, errors, and a manikin that
// carries surfaces through saving, reading back and copying.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/bp_based_surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace NSModelFoundation {
namespace manikin_testing {
namespace KORVEL_UNITY_ID {

using IsoLine = BPBasedSurfDescr::GenericIsoLine;

class BPBasedSurfDescrTest : public ::testing::Test {
 protected:
  // The grid has 4 rows of 6 points, addressed as Bag.P0_0 to Bag.P3_5. The bag starts without
  // surfaces, so a test can count what its own reads added.
  BPBasedSurfDescrTest() : manikin_(MakeManikin()) {
    bag_ = new SurfaceBag("Bag", *manikin_);
    AddGrid(*bag_, 4, 6);
  }

  // Takes the name with its owner and gives the position in the manikin's current posture.
  Point3d At(const std::string& name) const { return manikin_->getWorldCoordinates(name); }

  // The points of one iso line read from `children` under the bag's
  // mapper, as world positions.
  std::vector<Point3d> Line(const std::string& children) {
    korvel_test::XmlDocument doc("<MBPBasedSurfDescr::GenericIsoLine>" + children +
                                 "</MBPBasedSurfDescr::GenericIsoLine>");
    AttachedObjectNameMapper mapper(*manikin_, *bag_);
    // The mapper is static state of the iso-line class and points to a local object. It has to be
    // set before the line is read and cleared on every way out, or it would dangle after this
    // function returns.
    IsoLine::setObjectNameMapper(&mapper);
    std::unique_ptr<IsoLine> line;
    try {
      line.reset(new IsoLine(doc.root(), ""));
    } catch (...) {
      // The failing path clears the mapper too, then rethrows so that the caller can check the
      // error number.
      IsoLine::setObjectNameMapper(nullptr);
      throw;
    }
    IsoLine::setObjectNameMapper(nullptr);
    // The holder stays in scope until the loop has read the positions, since the line's points can
    // include ones it has taken over. The result holds plain coordinates and outlives both.
    IsoLine::Owned owned = line->takeOwnedPoints();
    std::vector<Point3d> result;
    for (const DerivablePoint* point : line->getPoints())
      result.push_back(point->getWorldCoordinates());
    return result;
  }

  std::unique_ptr<BasicManikin> manikin_;
  SurfaceBag* bag_ = nullptr;
};

// Uses row 0 of the grid, so Direct(2) stands for the point at Bag.P0_2.
std::string Direct(int j) { return "<MDirect Name=\"" + GridName(0, j) + "\"/>"; }
// Before is written as given, including negative values, which the error cases need.
std::string Insert(int before, double t) {
  return "<MInsert Before=\"" + std::to_string(before) + "\" Param=\"" + std::to_string(t) + "\"/>";
}

bool Near(const Point3d& a, const Point3d& b) { return (a - b).length() < 1e-12 * 100; }

TEST_F(BPBasedSurfDescrTest, InsertedPointsFollowTheCubicWeights) {
  const std::string four = Direct(0) + Direct(1) + Direct(2) + Direct(3);
  const Point3d p0 = At("Bag.P0_0"), p1 = At("Bag.P0_1"), p2 = At("Bag.P0_2"), p3 = At("Bag.P0_3");
  // These are the cubic Lagrange weights for nodes at -1, 0, 1 and 2, belonging to a, b, c and d.
  // They sum to 1; t = 0 gives b, t = 1 gives c, so the inserted point lies between the two middle
  // arguments.
  auto lagrange = [](double t, const Point3d& a, const Point3d& b, const Point3d& c,
                     const Point3d& d) {
    const double t2 = t * t, t3 = t2 * t;
    return a * (t2 / 2 - t / 3 - t3 / 6) + b * (1 - t / 2 - t2 + t3 / 2) +
           c * (t + t2 / 2 - t3 / 2) + d * ((t3 - t) / 6);
  };
  // Before 2, t = 0.5: -1/16, 9/16, 9/16, -1/16, between P1 and P2.
  std::vector<Point3d> line = Line(four + Insert(2, 0.5));
  ASSERT_EQ(line.size(), 5u);
  EXPECT_TRUE(
      Near(line[2], p0 * (-1.0 / 16) + p1 * (9.0 / 16) + p2 * (9.0 / 16) + p3 * (-1.0 / 16)));
  // The base point that Before names moves one place back, behind the inserted point.
  EXPECT_TRUE(Near(line[3], p2));
  // Two inserts number base points only: between 0/1 and between 2/3.
  line = Line(four + Insert(1, 0.5) + Insert(3, 0.5));
  // The line is now P0, insert, P1, P2, insert, P3. Had the second Before counted the first
  // insert, its point would have landed between P1 and P2.
  ASSERT_EQ(line.size(), 6u);
  // The four points used are the base points b - 2 to b + 1, counted around the line. For b = 1
  // that is -1, 0, 1, 2, and -1 wraps to P3.
  EXPECT_TRUE(Near(line[1], lagrange(0.5, p3, p0, p1, p2)));
  // For b = 3 the indices are 1, 2, 3, 4, and 4 wraps to P0.
  EXPECT_TRUE(Near(line[4], lagrange(0.5, p1, p2, p3, p0)));
  EXPECT_TRUE(Near(line[5], p3));
  // Before 0 goes to the front, Before L to the end, both between the last
  // and the first point.
  line = Line(four + Insert(0, 0.25));
  EXPECT_TRUE(Near(line.front(), lagrange(0.25, p2, p3, p0, p1)));
  line = Line(four + Insert(4, 0.25));
  // b = 0 and b = 4 wrap to the same four points, so the positions agree and only the place in the
  // line differs.
  EXPECT_TRUE(Near(line.back(), lagrange(0.25, p2, p3, p0, p1)));
  // Fewer than four base points repeat: P1, P0, P1, P0.
  line = Line(Direct(0) + Direct(1) + Insert(1, 0.3));
  EXPECT_TRUE(Near(line[1], lagrange(0.3, p1, p0, p1, p0)));
  // Param 0 coincides with base point b - 1.
  line = Line(four + Insert(3, 0.0));
  EXPECT_TRUE(Near(line[3], p2));
}

TEST_F(BPBasedSurfDescrTest, LinearCombinationsAndNames) {
  const Point3d p0 = At("Bag.P0_0"), p1 = At("Bag.P0_1");
  std::vector<Point3d> line = Line(
      "<MLinearCombination Name1=\"P0_0\" Weight1=\"0.3\" Name2=\"Bag.P0_1\" Weight2=\"0.3\"/>"
      "<MLinearCombination Name1=\"P0_0\" Weight1=\"2\" Name2=\"P0_1\" Weight2=\"0\"/>"
      "<MLinearCombination Name1=\"P0_0\" Weight1=\"1\" Name2=\"P0_1\" Weight2=\"1\" "
      "Name3=\"InnerModel.Head\" Weight3=\"1\" Name4=\"P0_2\" Weight4=\"1\"/>");
  ASSERT_EQ(line.size(), 3u);
  // Weights are divided by their sum: 0.3 / 0.6 gives one half each. Names with and without the
  // bag's prefix reach the same points.
  EXPECT_TRUE(Near(line[0], (p0 + p1) / 2));
  // The weights 2 and 0 normalise to 1 and 0, leaving the first point alone.
  EXPECT_TRUE(Near(line[1], p0));
  // Head keeps its own owner, InnerModel, instead of being looked up in the bag.
  EXPECT_TRUE(Near(line[2], (p0 + p1 + At("InnerModel.Head") + At("Bag.P0_2")) / 4));
  // A third name needs its weight; an unknown name reports the mapped name.
  EXPECT_EQ(korvel_test::ErrorOf([&] {
              Line(
                  "<MLinearCombination Name1=\"P0_0\" Weight1=\"1\" Name2=\"P0_1\" "
                  "Weight2=\"1\" Name3=\"P0_2\"/>");
            }),
            33);
  EXPECT_EQ(ManikinError([&] { Line("<MDirect Name=\"Nowhere\"/>"); }),
            std::make_pair(20001L, std::string("Bag.Nowhere")));
}

TEST_F(BPBasedSurfDescrTest, BadInputIsRefused) {
  struct Case {
    const char* what;
    std::string children;
    long error;
  } cases[] = {
      {"insert before any base point", Insert(0, 0.5), 20002},
      {"negative Before", Direct(0) + Direct(1) + Insert(-1, 0.5), 20002},
      {"unknown child", Direct(0) + "<MSpline Name=\"P0_1\"/>", 20002},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { Line(c.children); }), c.error) << c.what;
    EXPECT_EQ(IsoLine::getObjectNameMapper(), nullptr);
  }
  // An iso line read while no surface reads.
  korvel_test::XmlDocument line("<MBPBasedSurfDescr::GenericIsoLine>" + Direct(0) +
                                "</MBPBasedSurfDescr::GenericIsoLine>");
  // The same element reads well through Line; here no mapper is set, and that alone makes it fail.
  EXPECT_EQ(ManikinError([&] { IsoLine read(line.root(), ""); }).first, 20001);

  // Goes through the bag, which puts the name mappers in force for the read by itself.
  auto surface = [&](const std::string& xml) { bag_->readSurfaces("<root>" + xml + "</root>"); };
  const std::string row = "<MBPBasedSurfDescr::GenericIsoLine>" + Direct(0) + Direct(1) +
                          Direct(2) + "</MBPBasedSurfDescr::GenericIsoLine>";
  // One point fewer than the row above, for the case of unequal lines.
  const std::string short_row = "<MBPBasedSurfDescr::GenericIsoLine>" + Direct(0) + Direct(1) +
                                "</MBPBasedSurfDescr::GenericIsoLine>";
  // Only the opening tag: each case appends its lines and the closing tag. The case closed both
  // ways writes its own, where ClosedV is 2 and still counts as closed.
  const std::string open = "<MBPBasedSurfDescr Name=\"S\" ClosedU=\"0\" ClosedV=\"0\">";
  struct SurfaceCase {
    const char* what;
    std::string xml;
    long error;
  } surfaces[] = {
      {"unequal lines", open + row + row + short_row + "</MBPBasedSurfDescr>", 20002},
      {"no iso lines", open + "</MBPBasedSurfDescr>", 20002},
      {"a member that is no iso line", open + row + "<MAttrList/>" + "</MBPBasedSurfDescr>", 20002},
      {"closed both ways",
       "<MBPBasedSurfDescr Name=\"S\" ClosedU=\"1\" ClosedV=\"2\">" + row + row +
           "</MBPBasedSurfDescr>",
       20007},
      {"a line failing halfway",
       open + row + "<MBPBasedSurfDescr::GenericIsoLine>" + Direct(0) +
           "<MLinearCombination Name1=\"P0_0\" Weight1=\"1\" Name2=\"P0_1\" Weight2=\"1\"/>" +
           "<MDirect Name=\"Gone\"/></MBPBasedSurfDescr::GenericIsoLine></MBPBasedSurfDescr>",
       20001},
  };
  for (const SurfaceCase& c : surfaces) {
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { surface(c.xml); }), c.error) << c.what;
    // Both mappers are static, so one left behind by a failed read would still be in force for
    // whatever is read next. The case that fails halfway checks this after some points of the line
    // were already made.
    EXPECT_EQ(IsoLine::getObjectNameMapper(), nullptr) << c.what;
    EXPECT_EQ(SurfDescr::getObjectNameMapper(), nullptr) << c.what;
  }
  // None of the refused surfaces entered the bag.
  EXPECT_TRUE(bag_->surfaces().empty());
  // No mapper in force.
  korvel_test::XmlDocument doc(open + row + row + "</MBPBasedSurfDescr>");
  EXPECT_EQ(ManikinError([&] { BPBasedSurfDescr read(doc.root(), "Bag"); }).first, 20001);
}

// The parent is the one body part that carries every point, also those an
// interpolated point combines; a point of another part leaves none.
TEST_F(BPBasedSurfDescrTest, TheParentIsThePartOfAllItsPoints) {
  // Knee lies on another body part than the grid points, which are all on the trunk.
  bag_->add("Knee", "LShank");
  int made = 0;
  const std::string row = "<MBPBasedSurfDescr::GenericIsoLine>" + Direct(0) + Direct(1) +
                          Direct(2) + Direct(3) + "</MBPBasedSurfDescr::GenericIsoLine>";
  // The third point is the midpoint of P0_2 and the other point, so the other body part enters
  // only through a combined point.
  auto mixed = [](const std::string& other) {
    return "<MBPBasedSurfDescr::GenericIsoLine>" + Direct(0) + Direct(1) +
           "<MLinearCombination Name1=\"P0_2\" Weight1=\"1\" Name2=\"" + other +
           "\" Weight2=\"1\"/>" + Direct(3) + "</MBPBasedSurfDescr::GenericIsoLine>";
  };
  // Reads a surface from the given lines and returns its parent. The counter gives each one a name
  // of its own, S1, S2 and so on, and console output is captured and dropped.
  auto parent = [&](const std::string& lines) -> const SimpleBodyPart* {
    testing::internal::CaptureStdout();
    bag_->readSurfaces("<root><MBPBasedSurfDescr Name=\"S" + std::to_string(++made) +
                       "\" ClosedU=\"0\" ClosedV=\"0\">" + lines + "</MBPBasedSurfDescr></root>");
    testing::internal::GetCapturedStdout();
    return bag_->surfaces().back()->getParent();
  };
  const SimpleBodyPart& trunk = manikin_->getInnerModel().findRef<SimpleBodyPart>("Trunk");
  EXPECT_EQ(parent(row + mixed("InnerModel.Head")), &trunk);  // a skeleton point of the trunk
  // One combined point with a share from the shank is enough to leave the surface without a
  // parent.
  EXPECT_EQ(parent(row + mixed("Knee")), nullptr);
  EXPECT_EQ(
      parent(row + "<MBPBasedSurfDescr::GenericIsoLine>" + Direct(0) + "<MDirect Name=\"Knee\"/>" +
             Direct(2) + Direct(3) + "</MBPBasedSurfDescr::GenericIsoLine>"),
      nullptr);
}

// A surface read says nothing on the console; with the log's file-access
// level on, the log names it.
TEST_F(BPBasedSurfDescrTest, ReadsTheGridQuietlyAndLogsItWhenAsked) {
  korvel_test::KernelInstallation installation;
  NSModelFoundation::Log::getInstance().enableLogLevel("FileAccess", true);
  testing::internal::CaptureStdout();
  bag_->readSurfaces("<root>" + GridXml("Front", 4, 6, false, false) + "</root>");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The log is still in use at this point, so the check relies on the line having reached the file
  // already.
  std::ifstream in(NSModelFoundation::Log::getInstance().getFileName());
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Loading BPBasedSurfDescr for Bag.Front\n"), std::string::npos) << log;
  ASSERT_EQ(bag_->surfaces().size(), 1u);
  const SurfDescr& front = *bag_->surfaces().front();
  EXPECT_EQ(front.getName(), "Bag.Front");
  EXPECT_FALSE(front.isPrimary());
  // Every point lies on the trunk: the surface belongs to it.
  EXPECT_EQ(front.getParent(), &manikin_->getInnerModel().findRef<SimpleBodyPart>("Trunk"));
  // The surface passes through its grid points; the parameters (1, 1) give the last one.
  EXPECT_TRUE(Near(front.eval(1, 1), At("Bag.P3_5")));
  // Parameters are spread evenly over the grid: row 1 of 4 lies at 1/3, column 2 of 6 at 2/5 =
  // 0.4.
  EXPECT_TRUE(Near(front.eval(1.0 / 3, 0.4), At("Bag.P1_2")));
  // Restoring in place is refused with 20003. The temporary document lives until the call ends, so
  // the node passed in stays valid.
  EXPECT_EQ(korvel_test::AnyErrorOf([&] {
              const_cast<SurfDescr&>(front).restore(korvel_test::XmlDocument("<x/>").root());
            }),
            20003);
}

// Saved with the manikin, read back, copied: the surfaces come along and
// answer as before, bound to their own manikin's points.
TEST_F(BPBasedSurfDescrTest, SurvivesSavingReadingAndCopying) {
  bag_->readSurfaces("<root>" + GridXml("Front", 4, 6, false, true) + "</root>");
  // A joint value away from its start makes the comparison below depend on the posture as well: if
  // saving lost it, the surface point would differ.
  manikin_->find<DegreeOfFreedom>("LWS-x")->setCurrentValue(0.3);
  const Point3d front = bag_->surfaces().front()->eval(0.4, 0.7);

  korvel_test::KernelInstallation installation;
  const std::string path = installation.temp().file("surfaces.mdl");
  ModelFile(path).save(*manikin_, ModelFile::CodedZipped);
  // A second ModelFile on the same path does the reading, so nothing is carried over in memory.
  // The caller owns the created object.
  std::unique_ptr<Storable> created(ModelFile(path).create(nullptr));
  auto* read = dynamic_cast<BasicManikin*>(created.get());
  ASSERT_NE(read, nullptr);
  const SurfDescr* again = read->find<SurfDescr>("Bag.Front");
  ASSERT_NE(again, nullptr);
  // A different object, so the equal position that follows is not the old surface answering again.
  EXPECT_NE(again, bag_->surfaces().front());
  EXPECT_TRUE(Near(again->eval(0.4, 0.7), front));

  // Saving what was read writes the same element again.
  korvel_test::XmlDocument first("<root/>"), second("<root/>");
  OModelNode a(first.element()), b(second.element());
  bag_->surfaces().front()->save(a, OModelNode::Member, false);
  again->save(b, OModelNode::Member, false);
  const IModelNode na = first.root().getMemberNode("BPBasedSurfDescr");
  const IModelNode nb = second.root().getMemberNode("BPBasedSurfDescr");
  // The element holds the name without the owner, while lookups also accept Bag.Front.
  EXPECT_EQ(nb.getStringAttribute("Name"), "Front");
  EXPECT_EQ(nb.getStringAttribute("ClosedV"), "1");
  EXPECT_EQ(nb.getMemberNodes().size(), na.getMemberNodes().size());

  // The copy is made from the manikin that was read, so the surface has passed through both saving
  // and cloning.
  std::unique_ptr<BasicManikin> copy(read->clone());
  const SurfDescr* copied = copy->find<SurfDescr>("Front");
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(Near(copied->eval(0.4, 0.7), front));
  // Only the copy's joint moves. Its surface has to follow and the source's has to stay; if the
  // two shared points, one of the last two checks would fail.
  copy->find<DegreeOfFreedom>("LWS-x")->setCurrentValue(-0.3);
  EXPECT_FALSE(Near(copied->eval(0.4, 0.7), front));
  EXPECT_TRUE(Near(again->eval(0.4, 0.7), front));
}

}  // namespace KORVEL_UNITY_ID
}  // namespace manikin_testing
}  // namespace NSModelFoundation
