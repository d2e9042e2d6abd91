// Surface descriptions that refer to other surfaces (proxies, trimmed
// surfaces), the primary flag, the mapper stack and the manikin's surface
// look-ups.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "ngkernel/model_foundation/manikin/surf_descr_proxy.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/occt_bspline.h"

namespace NSModelFoundation {
namespace manikin_testing {
namespace KORVEL_UNITY_ID {

using Knots = std::vector<double>;
using Net = BSplineSurfaceIf::PointNet;

// Wraps surface elements in the frame of a model file. `members` is inserted as it stands, so it
// must already be well-formed XML.
std::string ModelFileText(const std::string& members) {
  return "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
         "<BSurfaces>" +
         members + "</BSurfaces></KORVELModelNode>";
}

class SurfDescrTest : public ::testing::Test {
 protected:
  // Copies the shipped ini and appends a SURFACES entry for the temporary directory, so that
  // Dir="SURFACES" in the proxies leads to files the tests write. The ini must be on disk before
  // the installation is set up from it. The 3 x 4 grid supplies the points P0_0 to P2_3 that
  // GridXml refers to.
  SurfDescrTest() : manikin_(MakeManikin()) {
    std::ifstream master(korvel_test::SourceDir() + "/runtime/korvelng.ini");
    std::stringstream text;
    text << master.rdbuf() << "SURFACES \"" << dir_.path() << "\"\n";
    ini_ = dir_.write("korvelng.ini", text.str());
    installation_ = std::make_unique<korvel_test::KernelInstallation>(ini_);
    bag_ = new SurfaceBag("Bag", *manikin_);
    AddGrid(*bag_, 3, 4);
  }

  // Declared first and so destroyed last: the directory outlives the installation and the manikin.
  korvel_test::TempDir dir_;
  std::string ini_;
  std::unique_ptr<korvel_test::KernelInstallation> installation_;
  std::unique_ptr<BasicManikin> manikin_;
  // Not deleted by the fixture; this pointer is only for access.
  SurfaceBag* bag_ = nullptr;
};

TEST_F(SurfDescrTest, ProxyLoadsOnceAndAnswersForTheSurface) {
  std::string front = GridXml("Front", 3, 4, false, false);
  // Puts the attribute into the opening tag. Only the file's "Front" is primary, so the flag seen
  // through the proxy must come from the file.
  front.insert(front.find(" ClosedU"), " Primary=\"yes\"");
  // "Other" comes first and is closed in u, so a proxy that took the first surface instead of the
  // named one would fail the comparisons.
  const std::string file =
      dir_.write("front.mdl", ModelFileText(GridXml("Other", 3, 4, true, false) + front));
  // The same grid read directly, as the reference for what the proxy answers.
  bag_->readSurfaces("<root>" + GridXml("Front", 3, 4, false, false) + "</root>");
  const SurfDescr& direct = *bag_->surfaces().front();
  AttachedObjectNameMapper mapper(*manikin_, *bag_);
  SimpleBodyPart* trunk = manikin_->getInnerModel().find<SimpleBodyPart>("Trunk");
  auto* proxy = new SurfDescrProxy(mapper, "Bag.Front", trunk, "SURFACES", "front.mdl");
  bag_->addSurface(proxy);
  EXPECT_EQ(proxy->getName(), "Bag.Front");
  EXPECT_EQ(proxy->getParent(), trunk);
  // Name and parent were answered without opening the file; isPrimary() is the first question that
  // needs the surface and triggers the load.
  EXPECT_FALSE(proxy->isLoaded());
  EXPECT_TRUE(proxy->isPrimary());
  EXPECT_TRUE(proxy->isLoaded());
  // With the file gone, the answers below can only come from the surface already loaded.
  std::remove(file.c_str());
  EXPECT_EQ(proxy->eval(0.3, 0.6), direct.eval(0.3, 0.6));
  EXPECT_EQ(proxy->getUKnots(), direct.getUKnots());
  EXPECT_EQ(proxy->getCtrlPoints(), direct.getCtrlPoints());
  EXPECT_EQ(proxy->getInfluencingDOFs(), direct.getInfluencingDOFs());
  // Loading must leave the mapper stack as it found it, here empty.
  EXPECT_EQ(SurfDescr::getObjectNameMapper(), nullptr);

  // Saved with and without the owner part.
  korvel_test::XmlDocument out("<root/>");
  OModelNode node(out.element());
  proxy->save(node, OModelNode::Member, false);
  proxy->save(node, OModelNode::Member, true);
  const std::list<IModelNode> saved = out.root().getMemberNodes("SurfDescrProxy");
  // The first save passed false for the full name, which drops the "Bag." part; the second kept
  // it.
  EXPECT_EQ(saved.front().getStringAttribute("Name"), "Front");
  EXPECT_EQ(saved.back().getStringAttribute("Name"), "Bag.Front");
  EXPECT_EQ(saved.back().getStringAttribute("Parent"), "Trunk");
  EXPECT_EQ(saved.back().getStringAttribute("Dir"), "SURFACES");
  EXPECT_EQ(korvel_test::ErrorOf([&] { proxy->restore(saved.front()); }), 51);
}

TEST_F(SurfDescrTest, ProxyReadFromAFileAndItsErrors) {
  // The file holds a proxy "Loop" that refers to itself, beside a real surface "Grid".
  dir_.write("loop.mdl", ModelFileText("<MSurfDescrProxy Name=\"Loop\" Dir=\"SURFACES\" "
                                       "File=\"loop.mdl\"/>" +
                                       GridXml("Grid", 3, 4, false, false)));
  // All four are read without error, even those whose target is missing, because a target is
  // looked for only at the first evaluation.
  bag_->readSurfaces(
      "<root><MSurfDescrProxy Name=\"Grid\" Dir=\"SURFACES\" File=\"loop.mdl\" Parent=\"Trunk\"/>"
      "<MSurfDescrProxy Name=\"Loop\" Dir=\"SURFACES\" File=\"loop.mdl\"/>"
      "<MSurfDescrProxy Name=\"Missing\" Dir=\"SURFACES\" File=\"loop.mdl\"/>"
      "<MSurfDescrProxy Name=\"NoFile\" Dir=\"SURFACES\" File=\"none.mdl\"/></root>");
  ASSERT_EQ(bag_->surfaces().size(), 4u);
  const SurfDescr& grid = *bag_->surfaces()[0];
  EXPECT_EQ(grid.getName(), "Bag.Grid");
  EXPECT_EQ(grid.getParent(), manikin_->getInnerModel().find<SimpleBodyPart>("Trunk"));
  // Loaded under the mapper of its object: the local names are the bag's.
  EXPECT_EQ(grid.eval(1, 1), manikin_->getWorldCoordinates("Bag.P2_3"));
  // Evaluating "Loop" would load itself without end; the cycle is reported as 20003, as is a name
  // absent from the file.
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { bag_->surfaces()[1]->eval(0, 0); }), 20003);
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { bag_->surfaces()[2]->eval(0, 0); }), 20003);
  EXPECT_GT(korvel_test::ErrorOf([&] { bag_->surfaces()[3]->eval(0, 0); }), 0);
  // The loads that threw also have to take their mapper off the stack.
  EXPECT_EQ(SurfDescr::getObjectNameMapper(), nullptr);
  EXPECT_EQ(korvel_test::ErrorOf([&] {
              // The Dir attribute is missing, which is an error at reading time.
              bag_->readSurfaces("<root><MSurfDescrProxy Name=\"X\" File=\"a\"/></root>");
            }),
            33);
  // A file name must stay below its directory: parent steps with either slash, absolute paths and
  // an empty name are refused on reading, before any load.
  for (const char* file : {"../loop.mdl", "/etc/passwd", "sub\\..\\..\\x.mdl", ""}) {
    EXPECT_EQ(ManikinError([&] {
                bag_->readSurfaces(std::string("<root><MSurfDescrProxy Name=\"X\" Dir=\"SURFACES\" "
                                               "File=\"") +
                                   file + "\"/></root>");
              }).first,
              20002)
        << file;
  }
  korvel_test::XmlDocument lone("<MSurfDescrProxy Name=\"X\" Dir=\"SURFACES\" File=\"a\"/>");
  // Constructed outside readSurfaces(), so there is no mapper on the stack to resolve names with.
  EXPECT_EQ(ManikinError([&] { SurfDescrProxy read(lone.root(), ""); }).first, 20001);
}

class TrimmedSurfDescrTest : public SurfDescrTest {
 protected:
  TrimmedSurfDescrTest() {
    // A fixed seed gives the same net on every run, so a failure can be repeated.
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> coord(-5, 5);
    // The net must fit the knots: knot count is points plus order, so u has 6 + 4 = 10 and v has 5
    // + 3 = 8.
    net_.assign(6, std::vector<Point3d>(5));
    for (auto& row : net_) {
      for (Point3d& p : row) p = Point3d(coord(rng), coord(rng), coord(rng));
    }
    base_ = new FixedSurf("Base", "Bag", net_, u_, v_, 4, 3);
    bag_->addSurface(base_);
  }
  // Reads a trimmed surface "Part" of "Base" and returns the newest entry of the bag, which keeps
  // it. std::to_string writes six decimals, so bounds need to fit in those. `extra` is pasted in
  // as further attributes and must start with a space.
  const SurfDescr& Trim(double lu, double uu, double lv, double uv, const std::string& extra = "") {
    bag_->readSurfaces("<root><MTrimmedSurfDescr Name=\"Part\" BaseSurface=\"Base\" LowerU=\"" +
                       std::to_string(lu) + "\" UpperU=\"" + std::to_string(uu) + "\" LowerV=\"" +
                       std::to_string(lv) + "\" UpperV=\"" + std::to_string(uv) + "\"" + extra +
                       "/></root>");
    return *bag_->surfaces().back();
  }

  const Knots u_ = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
  // The double knot at 0.5 with order 3 leaves the surface merely continuous there, a harder case
  // for trimming than single knots.
  const Knots v_ = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
  Net net_;
  FixedSurf* base_ = nullptr;
};

TEST_F(TrimmedSurfDescrTest, TrimmedNetEqualsOpenCascadeSegment) {
  const SurfDescr& part = Trim(0.25, 0.75, 0.2, 0.9);
  const Knots& u = part.getUKnots();
  // The trimmed knots are clamped: each end value is repeated as often as the order, four times in
  // u.
  EXPECT_EQ(Knots(u.begin(), u.begin() + 4), Knots(4, 0.25));
  EXPECT_EQ(Knots(u.end() - 4, u.end()), Knots(4, 0.75));
  Handle(Geom_BSplineSurface) occt = korvel_test::MakeOcctSurface(net_, {}, u_, v_, 4, 3);
  // Segment cuts the Open CASCADE surface in place. In u the knots 0.3 and 0.6 remain between the
  // ends, so 4 + 2 + 4 = 10 knots and 6 poles; in v the double 0.5 remains, so 3 + 2 + 3 = 8 knots
  // and 5 poles.
  occt->Segment(0.25, 0.75, 0.2, 0.9);
  const Net net = part.getCtrlPoints();
  // The sizes are asserted first because the loops index the net by the pole counts.
  ASSERT_EQ(static_cast<int>(net.size()), occt->NbUPoles());
  ASSERT_EQ(static_cast<int>(net[0].size()), occt->NbVPoles());
  for (int i = 0; i < occt->NbUPoles(); ++i) {
    for (int j = 0; j < occt->NbVPoles(); ++j) {
      // Open CASCADE numbers poles from 1, the net from 0.
      EXPECT_LT((net[i][j] - korvel_test::ToPoint(occt->Pole(i + 1, j + 1))).length(), 1e-12 * 10);
    }
  }
  // The flat sequence repeats knots by multiplicity, so its length is poles plus order, here with
  // order 4.
  TColStd_Array1OfReal flat(1, occt->NbUPoles() + 4);
  occt->UKnotSequence(flat);
  for (int i = 0; i < flat.Length(); ++i) EXPECT_NEAR(u[i], flat(i + 1), 1e-15);
  // Its points are the base's points.
  const FixedSurf rebuilt("R", "", net, u, part.getVKnots(), 4, 3);
  // The samples take in both ends of the range, and t = 0.5 lies on the double knot.
  for (double s : {0.25, 0.4, 0.61, 0.75}) {
    for (double t : {0.2, 0.5, 0.77, 0.9}) {
      EXPECT_LT((rebuilt.eval(s, t) - base_->eval(s, t)).length(), 1e-12 * 10);
    }
  }
  EXPECT_EQ(part.getUOrder(), 4);
  EXPECT_EQ(part.getVOrder(), 3);
}

TEST_F(TrimmedSurfDescrTest, MapsParametersIntoItsBounds) {
  testing::internal::CaptureStdout();
  const SurfDescr& part = Trim(0.2, 0.8, 0.1, 0.6);
  // The message appears once, while reading, and carries the full name although the element said
  // "Part".
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading TrimmedSurfDescr for Bag.Part\n");
  auto near = [](const auto& a, const auto& b) { return (a - b).length() < 1e-12; };
  // Parameters outside the bounds wrap round by the width of the range. In u that is 0.6, so 0.1
  // becomes 0.7 and 0.9 becomes 0.3; in v it is 0.5, so 0.05 becomes 0.55 and 0.7 becomes 0.2.
  EXPECT_TRUE(near(part.eval(0.1, 0.3), base_->eval(0.7, 0.3)));
  EXPECT_TRUE(near(part.eval(0.9, 0.3), base_->eval(0.3, 0.3)));
  EXPECT_TRUE(near(part.eval(0.5, 0.05), base_->eval(0.5, 0.55)));
  EXPECT_TRUE(near(part.evalDer(0.5, 0.7).first, base_->evalDer(0.5, 0.2).first));
  double a, b, c, d;
  part.getLimits(a, b, c, d);
  EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{0.2, 0.8, 0.1, 0.6}));
  // Written back as read; not restorable.
  korvel_test::XmlDocument out("<root/>");
  OModelNode node(out.element());
  part.save(node, OModelNode::Member, true);
  EXPECT_EQ(out.root().getMemberNode("TrimmedSurfDescr").getStringAttribute("BaseSurface"), "Base");
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { const_cast<SurfDescr&>(part).restore(out.root()); }),
            20003);
}

TEST_F(TrimmedSurfDescrTest, BadBoundsAndBasesAreRefused) {
  // The four cases in turn: an empty range, a reversed one, one above the base's upper limit 1 and
  // one below its lower limit 0.
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { Trim(0.5, 0.5, 0.1, 0.6); }), 20002);
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { Trim(0.6, 0.5, 0.1, 0.6); }), 20002);
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { Trim(0.1, 0.5, 0.1, 1.5); }), 20002);
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { Trim(-0.1, 0.5, 0.1, 0.5); }), 20002);
  EXPECT_EQ(ManikinError([&] {
              bag_->readSurfaces(
                  "<root><MTrimmedSurfDescr Name=\"P\" BaseSurface=\"Nothing\" LowerU=\"0\" "
                  "UpperU=\"1\" LowerV=\"0\" UpperV=\"1\"/></root>");
            }),
            std::make_pair(20001L, std::string("Bag.Nothing")));
  EXPECT_EQ(korvel_test::ErrorOf([&] {
              bag_->readSurfaces(
                  "<root><MTrimmedSurfDescr Name=\"P\" BaseSurface=\"Base\" LowerU=\"0\"/></root>");
            }),
            33);
  // Only the base is left: each refused surface failed before it was added to the bag.
  EXPECT_EQ(bag_->surfaces().size(), 1u);
}

TEST_F(TrimmedSurfDescrTest, PrimaryAttribute) {
  // Only the exact values "1", "true" and "yes" count. The lower-case attribute name is accepted
  // too, but where both are present the capitalised one decides, so "no" beats "yes" in the last
  // case.
  struct Case {
    std::string attribute;
    bool primary;
  } cases[] = {
      {"", false},
      {" Primary=\"1\"", true},
      {" Primary=\"true\"", true},
      {" Primary=\"yes\"", true},
      {" Primary=\"True\"", false},
      {" Primary=\"1.0\"", false},
      {" primary=\"yes\"", true},
      {" Primary=\"no\" primary=\"yes\"", false},
  };
  // Each case adds one more "Part" to the bag; Trim returns the latest, so the earlier ones do not
  // disturb the check.
  for (const Case& c : cases)
    EXPECT_EQ(Trim(0.2, 0.8, 0.1, 0.6, c.attribute).isPrimary(), c.primary) << c.attribute;
}

TEST_F(SurfDescrTest, ManikinFindsSurfacesByName) {
  bag_->readSurfaces("<root>" + GridXml("Front", 3, 4, false, false) + "</root>");
  const SurfDescr* front = bag_->surfaces().front();
  EXPECT_EQ(manikin_->findManSurf("Bag.Front"), front);
  EXPECT_EQ(manikin_->find<SurfDescr>("Front"), front);  // the short-name index
  EXPECT_EQ(&manikin_->findRef<SurfDescr>("Bag.Front"), front);
  // A known object without such a surface gives null, and so does a bare unknown name. A qualified
  // name whose object does not exist is an error instead.
  EXPECT_EQ(manikin_->findManSurf("InnerModel.Front"), nullptr);
  EXPECT_EQ(manikin_->findManSurf("Bag.Back"), nullptr);
  EXPECT_EQ(manikin_->findManSurf("Unknown"), nullptr);
  EXPECT_EQ(ManikinError([&] { manikin_->findManSurf("Nobody.Front"); }).first, 20003);
  EXPECT_EQ(ManikinError([&] { manikin_->findRef<SurfDescr>("Bag.Back"); }),
            std::make_pair(20001L, std::string("Bag.Back")));
  // The mapper looks surfaces up under the mapped name only.
  auto* other = new SurfaceBag("Other", *manikin_);
  AttachedObjectNameMapper mapper(*manikin_, *other);
  // "Front" is mapped to "Other.Front", which does not exist yet, and there is no fallback to the
  // manikin-wide name as there is for body points. A name that already carries its object is found
  // as given.
  EXPECT_EQ(mapper.find<SurfDescr>("Front"), nullptr);
  EXPECT_EQ(mapper.find<SurfDescr>("Bag.Front"), front);
  // A name held by two objects leaves the short-name index.
  AddGrid(*other, 3, 4);
  other->readSurfaces("<root>" + GridXml("Front", 3, 4, false, false) + "</root>");
  EXPECT_EQ(manikin_->find<SurfDescr>("Front"), nullptr);
  EXPECT_EQ(manikin_->find<SurfDescr>("Other.Front"), other->surfaces().front());
  // The ambiguity does not reach the mapper, because it asks for "Other.Front".
  EXPECT_EQ(mapper.find<SurfDescr>("Front"), other->surfaces().front());
}

TEST(SurfDescrMapperStackTest, PushesPopsAndNeverUnderflows) {
  auto manikin = MakeManikin();
  ObjectNameMapper first(*manikin), second(*manikin);
  EXPECT_EQ(SurfDescr::getObjectNameMapper(), nullptr);
  // Setting null means popping the top mapper; on an empty stack it must do nothing.
  SurfDescr::setObjectNameMapper(nullptr);  // nothing to pop
  {
    // A scope pushes its mapper when built and pops it when destroyed, so nested scopes bring the
    // outer mapper back at the closing brace, also when an exception leaves the block.
    SurfDescr::MapperScope a(&first);
    {
      SurfDescr::MapperScope b(&second);
      EXPECT_EQ(SurfDescr::getObjectNameMapper(), &second);
    }
    EXPECT_EQ(SurfDescr::getObjectNameMapper(), &first);
  }
  EXPECT_EQ(SurfDescr::getObjectNameMapper(), nullptr);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace manikin_testing
}  // namespace NSModelFoundation
