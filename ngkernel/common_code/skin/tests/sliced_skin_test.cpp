// The sliced skin: reading the fixture, saving and reading back, copies
// with the manikin, restoring in place, look-ups, degree-of-freedom
// iteration, removal of objects it does not hold, and reading errors.
#include "ngkernel/common_code/skin/sliced_skin.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/common_code/skin/sliced_skin_ref_point.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/model_error.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::FixtureSkinOptions;
using korvel_test::FixtureSkinXml;
using NSModelFoundation::RenderInfo;
using namespace skin_testing;

// Swaps only the first occurrence of `from`; callers below rely on this to hit one chosen element.
// A pattern that is not found throws, so a changed fixture text stops the test instead of letting
// it run on unaltered XML.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no " + from);
  return text.replace(at, from.size(), to);
}

// Two parts with 2 stations of 4 points each: 2 * 2 = 4 slices and 4 * 4 = 16 skin points, the
// count that the tests using it check.
FixtureSkinOptions Small() {
  FixtureSkinOptions options;
  options.parts = {"BEC", "LShank"};
  options.stations = 2;
  options.points = 4;
  return options;
}

TEST(SlicedSkinTest, ReadsTheFixtureWithItsRenderDataAndDegreesOfFreedom) {
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  // 18 slices are 6 parts with 3 stations each, and 144 points are 18 slices of 8. The counts
  // further down are built from the same numbers.
  EXPECT_EQ(f.skin->getSlices().size(), 18u);
  ASSERT_EQ(f.skin->getSkinPoints().size(), 144u);
  // Points slice by slice in ring order; the name index finds them.
  EXPECT_EQ(f.skin->getSkinPoints()[9]->getName(), "BEC_2_2");
  // With 8 points to a slice, index 9 is 1 * 8 + 1: second slice, second point. Names count from
  // 1, indices from 0, hence BEC_2_2. The look-up must return the same object, not an equal one.
  EXPECT_EQ(f.skin->findSkinPoint("BEC_2_2"), f.skin->getSkinPoints()[9]);
  EXPECT_EQ(f.skin->findSlice("LThigh_3")->getBodyPart()->getName(), "LThigh");
  EXPECT_EQ(f.skin->findSlice("NoSuch"), nullptr);
  // Point render ids for displayed points; 6 closed slice lines of 8, one
  // open of 7, one line naming no slice skipped, 2 explicit lines.
  EXPECT_EQ(f.skin->findRenderInfo<Point3d>()->getRenderIds().size(), 144u);
  // 48 segments from the closed lines, 7 from the open one, which lacks the segment back to its
  // start, and 2 explicit ones: 57 in all.
  EXPECT_EQ(f.skin->getLines().size(), 6u * 8 + 7 + 2);
  // Three stations leave 2 bands per part. Each band has 8 four-sided fields of 2 triangles, so 6
  // * 2 * 8 * 2 = 192.
  EXPECT_EQ(f.skin->getTriangles().size(), 6u * 2 * 8 * 2);
  EXPECT_EQ(f.skin->getTextureCoords().size(), 144u);
  EXPECT_FALSE(f.skin->findRenderInfo<NSModelFoundation::TriangleMesh>()->getRenderIds().empty());

  // The manikin finds the skin, its points and the slices' scale degrees of
  // freedom (iteration and short names).
  EXPECT_EQ(f.manikin->find<SlicedSkin>(""), f.skin);
  // An empty name finds the skin as well as its own name does, while a wrong name gives null and
  // no error.
  EXPECT_EQ(f.manikin->find<SlicedSkin>("Skin"), f.skin);
  EXPECT_EQ(f.manikin->find<SlicedSkin>("Other"), nullptr);
  // Seen from the manikin, a point's name is qualified by the skin's name and a dot; the skin
  // itself takes the bare point name.
  EXPECT_EQ(f.manikin->find<NSModelFoundation::BodyPoint>("Skin.LThigh_1_3"),
            f.skin->findSkinPoint("LThigh_1_3"));
  int count = 0;
  // The iteration runs through the slices in their order and through the six degrees of freedom of
  // each before going on to the next.
  for (auto it = f.skin->begin<DegreeOfFreedom>(), end = f.skin->end<DegreeOfFreedom>(); it != end;
       ++it) {
    // The running count gives the expected place: count 8 is slice 8 / 6 = 1 and degree of freedom
    // 8 % 6 = 2.
    EXPECT_EQ(*it, f.skin->getSlices()[count / 6]->getDOF(count % 6));
    ++count;
  }
  EXPECT_EQ(count, 18 * 6);
  int in_manikin = 0;
  for (auto m = f.manikin->begin<DegreeOfFreedom>(); m != f.manikin->end<DegreeOfFreedom>(); ++m) {
    // The manikin also iterates degrees of freedom with other owners, so only those whose owner is
    // a slice are counted.
    if (dynamic_cast<const SkinSlice*>(m->getOwner())) ++in_manikin;
  }
  EXPECT_EQ(in_manikin, 18 * 6);  // the manikin iterates the slices' degrees of freedom too
  // The name starts with ThighL_2 although the slice is looked up as LThigh_2; the two spellings
  // are not interchangeable. Index 3 of the slice is its negY scale.
  const DegreeOfFreedom* dof = f.manikin->find<DegreeOfFreedom>("ThighL_2-negY");
  ASSERT_NE(dof, nullptr);
  EXPECT_EQ(*dof, f.skin->findSlice("LThigh_2")->getDOF(3));
  // A copy of an iterator in the middle of a slice stays there.
  auto it = f.skin->begin<DegreeOfFreedom>();
  // Six steps use up the first slice and two more lead to index 2 of the second, so the copy has
  // to carry both the slice and the position within it.
  for (int i = 0; i < 8; ++i) ++it;
  auto copy = it;
  EXPECT_TRUE(copy == it);
  EXPECT_EQ(*copy, f.skin->getSlices()[1]->getDOF(2));
  auto end = f.skin->end<DegreeOfFreedom>();
  // Using the end iterator is a reported error here, both for reading and for advancing, and not
  // undefined behaviour as with standard containers.
  EXPECT_EQ(AnyErrorOf([&] { *end; }), 60002);
  EXPECT_EQ(AnyErrorOf([&] { ++end; }), 60002);

  // The caller owns the returned reference point, so it goes straight into a unique_ptr.
  std::unique_ptr<RefPoint> point(f.skin->createReferencePoint(
      f.skin->getSkinPoints()[3]->getWorldCoordinates(), "P", "", nullptr, ""));
  ASSERT_NE(dynamic_cast<SlicedSkinRefPoint*>(point.get()), nullptr);
  EXPECT_EQ(dynamic_cast<SlicedSkinRefPoint&>(*point).getSkin(), f.skin);
}

TEST(SlicedSkinTest, SavedSkinsReadBackToTheSameText) {
  for (bool texture : {true, false}) {
    FixtureSkinOptions options = Small();
    options.texture = texture;
    // One pair of points and one pair of scale degrees of freedom, each given in one direction
    // only. The saved text below must hold the point pair in both directions.
    options.symmetry = {{"BEC_1_2", "BEC_1_4"}, {"BEC_2-posY", "BEC_2-negY"}};
    SkinFixture f(options);
    const std::string first = SavedText(*f.skin);
    // Slice lines come back as lines, every pair twice, texture indices
    // only with texture.
    EXPECT_EQ(first.find("SliceLine"), std::string::npos);
    EXPECT_NE(first.find("Item1=\"BEC_1_4\" Item2=\"BEC_1_2\""), std::string::npos);
    EXPECT_NE(first.find("Item1=\"BEC_1_2\" Item2=\"BEC_1_4\""), std::string::npos);
    EXPECT_EQ(first.find("TexIndex1") != std::string::npos, texture);
    EXPECT_EQ(first.find("MTextureCoords") != std::string::npos, texture);
    // Read the saved text into a second manikin and save again.
    korvel_test::XmlDocument doc("<root/>");
    NSModelFoundation::OModelNode out(doc.element());
    // The skin is written as a child of the root element, which is why it is read back from the
    // root's first element child.
    f.skin->save(out, NSModelFoundation::OModelNode::Plain, true);
    auto other = MakeManikin("Other");
    SlicedSkin* again = nullptr;
    {
      // Creation resolves names within the manikin held by this guard, so the guard must live
      // through the create call. The inner block ends that scope before the comparisons.
      SaveRestoreRegistry::CreationGuard scope(other.get(), true);
      again = dynamic_cast<SlicedSkin*>(SaveRestoreRegistry::getInstance().create(
          "SlicedSkin", NSModelFoundation::IModelNode(*doc.element().getFirstElementChild()), ""));
    }
    ASSERT_NE(again, nullptr);
    const std::string second = SavedText(*again);
    // Comparing inside EXPECT_TRUE keeps two whole skin texts out of the failure message; only the
    // first difference is printed.
    EXPECT_TRUE(second == first) << korvel_test::FirstDifference(second, first);
    EXPECT_EQ(again->getLines().size(), f.skin->getLines().size());
    EXPECT_EQ(again->getExplicitSymmetry(), f.skin->getExplicitSymmetry());
  }
}

TEST(SlicedSkinTest, CopiesOfTheManikinMapAlike) {
  SkinFixture f;
  std::unique_ptr<BasicManikin> copy(f.manikin->clone());
  auto* skin = copy->find<SlicedSkin>("");
  ASSERT_NE(skin, nullptr);
  // Without this check a copy that shared the source's skin would pass the comparisons below by
  // being compared with itself.
  ASSERT_NE(skin, f.skin);
  EXPECT_EQ(skin->getTextureCoords(), f.skin->getTextureCoords());
  EXPECT_EQ(skin->getLines().size(), f.skin->getLines().size());
  EXPECT_EQ(skin->getTriangles().size(), f.skin->getTriangles().size());
  EXPECT_EQ(skin->getTriangles()[5]->getTextureIndex2(),
            f.skin->getTriangles()[5]->getTextureIndex2());
  EXPECT_EQ(skin->findRenderInfo<NSModelFoundation::TriangleMesh>()->getRenderIds().size(),
            f.skin->findRenderInfo<NSModelFoundation::TriangleMesh>()->getRenderIds().size());
  // The copy's render ids and slices use the copy's points and parts.
  EXPECT_EQ(&skin->getLines()[0]->getBodyPoint1(), skin->getSkinPoints()[0]);
  EXPECT_EQ(skin->findSlice("LThigh_1")->getBodyPart(),
            copy->getInnerModel().find<NSModelFoundation::SimpleBodyPart>("LThigh"));
  // Copied lines have no material; everything else is as in the source.
  EXPECT_EQ(skin->getLines().back()->getMaterialIndex(), -1);
  EXPECT_EQ(f.skin->getLines().back()->getMaterialIndex(), 2);
  std::string source = SavedText(*f.skin);
  // The copy's text has no material index for its lines, so the attribute is taken out of the
  // source text before comparing. The 18 erased characters are the length of the search text
  // including its leading blank; both must change together.
  for (auto at = source.find(" MaterialIndex=\"2\""); at != std::string::npos;
       at = source.find(" MaterialIndex=\"2\"")) {
    source.erase(at, 18);
  }
  const std::string copied = SavedText(*skin);
  EXPECT_TRUE(copied == source) << korvel_test::FirstDifference(copied, source);

  // A fixed seed gives the same postures on every run, so a failing trial can be repeated.
  std::mt19937 random(7);
  // The two lists are paired by index, which needs both manikins to deliver their degrees of
  // freedom in the same order and number.
  const auto source_dofs = PostureDOFs(*f.manikin);
  const auto copy_dofs = PostureDOFs(*copy);
  for (int trial = 0; trial < 4; ++trial) {
    RandomPosture(*f.manikin, random);
    for (std::size_t i = 0; i < source_dofs.size(); ++i) {
      // The values are carried over from the source. A second call of RandomPosture with the same
      // generator would draw different numbers and pose the copy differently.
      copy_dofs[i].setCurrentValue(source_dofs[i].getCurrentValue());
    }
    for (std::size_t i = 0; i < skin->getSkinPoints().size(); ++i) {
      const Point3d a = f.skin->getSkinPoints()[i]->getWorldCoordinates();
      const Point3d b = skin->getSkinPoints()[i]->getWorldCoordinates();
      // Points are compared with plain equality and no tolerance added by the test, since both
      // skins should compute the same positions from the same values.
      ASSERT_EQ(a, b) << skin->getSkinPoints()[i]->getName() << " trial " << trial;
    }
  }
}

TEST(SlicedSkinTest, RestoreInPlaceChangesOnlySliceData) {
  SkinFixture f(Small());
  korvel_test::XmlDocument doc("<root/>");
  NSModelFoundation::OModelNode out(doc.element());
  f.skin->save(out, NSModelFoundation::OModelNode::Plain, true);
  // Change one scale value and one point in the saved text.
  SkinSlice& slice = *f.skin->findSlice("BEC_2");
  // The text was saved just before, so it still holds this scale and the old point. The changes go
  // to the live skin, and restoring has to undo them.
  const double scale = slice.getCurrentValue(2);
  slice.setCurrentValue(2, 1.75);
  f.skin->findSkinPoint("BEC_2_3")->setLocalCoords(Point3d(9, 9, 9));
  // Restoring must not read the lines a second time, which would show as a larger count
  // afterwards.
  const std::size_t lines = f.skin->getLines().size();
  const Point3d before = f.skin->findSkinPoint("BEC_1_1")->getWorldCoordinates();
  {
    // Joints are found in the registry scope of the manikin.
    SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
    f.skin->restore(NSModelFoundation::IModelNode(*doc.element().getFirstElementChild()));
  }
  // The reference taken before the restore is used again here, so restoring must refill the
  // existing slice objects and not replace them.
  EXPECT_EQ(slice.getCurrentValue(2), scale);
  EXPECT_FALSE(f.skin->findSkinPoint("BEC_2_3")->getLocalCoordinates() == Point3d(9, 9, 9));
  EXPECT_EQ(f.skin->findSkinPoint("BEC_1_1")->getWorldCoordinates(), before);
  EXPECT_EQ(f.skin->getLines().size(), lines);
  EXPECT_EQ(f.skin->getSkinPoints().size(), 16u);
}

TEST(SlicedSkinTest, RestoringAMalformedRecordKeepsTheOldRecords) {
  SkinFixture f(Small());
  SkinSlice& slice = *f.skin->findSlice("LShank_1");
  ASSERT_EQ(slice.getEffectDOFs(SkinSlice::Blend).size(), 1u);  // two records of one DOF merge
  korvel_test::XmlDocument doc("<root/>");
  NSModelFoundation::OModelNode out(doc.element());
  f.skin->save(out, NSModelFoundation::OModelNode::Plain, true);
  // The joint stays valid and only the degree of freedom's name is unknown, so the failure comes
  // while the effect records are being read.
  const std::string bad = Replace(Dump(*doc.element().getFirstElementChild()),
                                  "Joint=\"KneeL\" Name=\"KneeL-y\" Type=\"PSX\"",
                                  "Joint=\"KneeL\" Name=\"NoSuchDOF\" Type=\"PSX\"");
  korvel_test::XmlDocument bad_doc(bad);
  // The scope lets the joint KneeL be found. An unknown joint also raises 60012, so without the
  // scope the expected code could come from the wrong cause.
  SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
  EXPECT_EQ(AnyErrorOf([&] { f.skin->restore(bad_doc.root()); }), 60012);
  // A count of 0 would mean the old records were dropped before the new ones had been read, a
  // count of 2 that new ones were added to them.
  EXPECT_EQ(slice.getEffectDOFs(SkinSlice::X).size(), 1u);
  EXPECT_EQ(slice.getEffectDOFs(SkinSlice::PSX).size(), 1u);
  EXPECT_EQ(slice.getEffectDOFs(SkinSlice::Blend).size(), 1u);
}

TEST(SlicedSkinTest, ReadingErrorsLeaveNothingBehind) {
  const std::string good = FixtureSkinXml(Small());
  struct Case {
    const char* what;
    std::string from, to;
    // Bad slice data gives 60012, a missing list element 14, an unknown surface class 15 and a
    // triangle vertex that names no point 10002.
    long error;
  } cases[] = {
      {"empty body part", "<MSkinSlice BodyPart=\"BEC\"", "<MSkinSlice BodyPart=\"\"", 60012},
      {"unknown body part", "<MSkinSlice BodyPart=\"BEC\"", "<MSkinSlice BodyPart=\"Nose\"", 60012},
      {"member that is no slice point", "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint>",
       "<MTamberPoint>", 60012},
      {"point name that does not parse", "Name=\"BEC_1_2\"", "Name=\"BEC_x_2\"", 60012},
      {"prefix with an underscore", "Name=\"BEC_1_2\"", "Name=\"B_EC_1_2\"", 60012},
      {"five scale DOFs", "<MDOF Name=\"BEC_1-negZ\"", "<MNoDOF Name=\"BEC_1-negZ\"", 60012},
      {"empty joint", "Joint=\"HipL\"", "Joint=\"\"", 60012},
      {"unknown joint", "Joint=\"HipL\"", "Joint=\"Elbow\"", 60012},
      {"empty DOF name", "Name=\"HipL-x\"", "Name=\"\"", 60012},
      {"unknown DOF name", "Name=\"HipL-x\"", "Name=\"HipL-q\"", 60012},
      {"no weights", "Weight=\"0.125\"", "Wait=\"0.125\"", 60012},
      {"range the wrong way", "WeightMinAt=\"0\" WeightMaxAt=\"90\"",
       "WeightMinAt=\"90\" WeightMaxAt=\"0\"", 60012},
      {"unknown type", "Type=\"PSX\"", "Type=\"PSW\"", 60012},
      {"centre without body part", "Parent=\"BEC\"><BBodyObject Name=\"BEC_1_Centre\"",
       "Parent=\"\"><BBodyObject Name=\"BEC_1_Centre\"", 60012},
      {"no triangles", "<MTriangles>", "<MTriangleList>", 14},
      // After triangles that named its other vertices.
      {"triangle vertex that names no point", "</MTriangles>",
       "<MTriangle Vertex1=\"BEC_2_2\" Vertex2=\"BEC_2_1\" Vertex3=\"Nose\"/></MTriangles>", 10002},
      {"no explicit symmetry", "<MExplicitSymmetry>", "<MSymmetry>", 14},
      {"no surfaces", "<MSurfaces>", "<MSurfaceList>", 14},
      {"unknown surface class", "<MSurfaces>", "<MSurfaces><MNoSurface/>", 15},
  };
  // Each case starts again from the good text and spoils one thing, so the errors cannot mix.
  for (const Case& c : cases) {
    std::string xml = Replace(good, c.from, c.to);
    // The table renames just the opening tag. The closing tag has to follow, or the text would not
    // be well-formed and the XML parser would fail before the skin is read.
    if (c.to == "<MTriangleList>") xml = Replace(xml, "</MTriangles>", "</MTriangleList>");
    if (c.to == "<MSymmetry>") xml = Replace(xml, "</MExplicitSymmetry>", "</MSymmetry>");
    if (c.to == "<MSurfaceList>") xml = Replace(xml, "</MSurfaces>", "</MSurfaceList>");
    // Here one tag replaced three nested opening tags, so the three closing tags shrink to one as
    // well. Both replacements hit the first match and thus the same point.
    if (c.to == "<MTamberPoint>") {
      xml = Replace(xml, "</BSkinPoint></BSkinSlicePoint></MSimpleSkinSlicePoint>",
                    "</MTamberPoint>");
    }
    // A fresh manikin for each case, so that anything a failed read left attached is charged to
    // the case that caused it.
    auto manikin = MakeManikin();
    EXPECT_EQ(AnyErrorOf([&] { ReadSkin(*manikin, xml); }), c.error) << c.what;
    EXPECT_TRUE(manikin->getAttachedObjects().empty()) << c.what;
  }
}

TEST(SlicedSkinTest, RemovingWhatTheSkinDoesNotHoldChangesNothing) {
  SkinFixture f(Small());
  // Both fixtures are built alike, so the foreign point and slice have names that the first skin
  // holds too. Removal must go by object; going by name would delete the skin's own ones.
  SkinFixture g(Small());
  SkinSlicePoint* foreign = g.skin->findSkinPoint("BEC_1_2");
  EXPECT_EQ(AnyErrorOf([&] { f.skin->removeSkinPoint(foreign); }), 60002);
  EXPECT_EQ(AnyErrorOf([&] { f.skin->removeSlice(g.skin->findSlice("BEC_1")); }), 60002);
  EXPECT_NE(f.skin->findSkinPoint("BEC_1_2"), nullptr);
  EXPECT_NE(f.skin->findSlice("BEC_1"), nullptr);
  EXPECT_EQ(f.skin->getSkinPoints().size(), 16u);
  f.skin->removeSkinPoint(nullptr);  // nothing
  // A copied point has no slice until one takes it.
  std::unique_ptr<SkinSlicePoint> loose(foreign->clone());
  // World coordinates and derivatives depend on the slice, so a point without one raises an error,
  // for derivatives even when the set asked for is empty.
  EXPECT_EQ(AnyErrorOf([&] { loose->getWorldCoordinates(); }), 60002);
  EXPECT_EQ(AnyErrorOf([&] { loose->getDerivatives(DOFSet()); }), 60002);
}

// A plain search over all points serves as the reference, in random postures and for random
// positions, with and without a restriction to one body part.
TEST(SlicedSkinTest, BestMatchingPointIsTheFirstOfTheNearest) {
  SkinFixture f;
  std::mt19937 random(3);
  RandomPosture(*f.manikin, random);
  std::uniform_real_distribution<double> coordinate(-60, 60);
  const auto* thigh = f.manikin->getInnerModel().find<NSModelFoundation::SimpleBodyPart>("LThigh");
  for (int trial = 0; trial < 50; ++trial) {
    const Point3d world(coordinate(random), coordinate(random), coordinate(random));
    for (const NSModelFoundation::SimpleBodyPart* part :
         {static_cast<const NSModelFoundation::SimpleBodyPart*>(nullptr), thigh}) {
      const SkinSlicePoint* expected = nullptr;
      double best = std::numeric_limits<double>::infinity();
      for (const SkinSlicePoint* p : f.skin->getSkinPoints()) {
        // A null part means no restriction, so every point takes part.
        if (part && p->getParentPtr() != part) continue;
        const double d = (p->getWorldCoordinates() - world).length();
        // The strict comparison keeps the earlier point when distances are equal, which is the
        // rule the skin's own search must follow.
        if (d < best) best = d, expected = p;
      }
      EXPECT_EQ(f.skin->findBestMatchingSkinPoint(world, part), expected);
    }
  }
  // A point equally near to two: the first wins (a skin point itself is
  // nearest to itself; two points at the same place give the first).
  const SkinSlicePoint* first = f.skin->getSkinPoints()[0];
  EXPECT_EQ(f.skin->findBestMatchingSkinPoint(first->getWorldCoordinates(), nullptr), first);
  const auto* ste = f.manikin->getInnerModel().find<NSModelFoundation::SimpleBodyPart>("STE");
  // This must hold before the search: a null part would lift the restriction and the search would
  // return some point. STE exists as a body part but has no skin points, so the expected result is
  // null.
  ASSERT_NE(ste, nullptr);
  EXPECT_EQ(f.skin->findBestMatchingSkinPoint(Point3d(), ste), nullptr);
}

TEST(SlicedSkinTest, RegistryLookupOfSkinsFailsWith56) {
  SkinFixture f(Small());
  auto& registry = SaveRestoreRegistry::getInstance();
  SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
  EXPECT_EQ(registry.findEntity<SlicedSkin>("Skin"), f.skin);
  EXPECT_EQ(registry.findEntity<SlicedSkin>(""), f.skin);
  // The registry raises an error for an unknown name, where the manikin's own find returns null.
  EXPECT_EQ(AnyErrorOf([&] { registry.findEntity<SlicedSkin>("NoSkin"); }), 56);
}

TEST(SlicedSkinTest, DisplaySwitchOfSkinPoints) {
  FixtureSkinOptions options = Small();
  std::string xml = FixtureSkinXml(options);
  // After this first replacement the first point no longer matches the search text, so the same
  // search below hits the second point.
  xml = Replace(xml, "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint>",
                "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint toBeDisplayed=\"TRUE\">");
  xml = Replace(xml, "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint>",
                "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint toBeDisplayed=\"true\">");
  auto manikin = MakeManikin();
  SlicedSkin* skin = ReadSkin(*manikin, xml);
  EXPECT_FALSE(skin->getSkinPoints()[0]->isToBeDisplayed());  // only "true" is true
  EXPECT_TRUE(skin->getSkinPoints()[1]->isToBeDisplayed());
  // 16 points less the hidden one leave 15 render ids.
  EXPECT_EQ(skin->findRenderInfo<Point3d>()->getRenderIds().size(), 15u);
  const std::string saved = SavedText(*skin);
  // Being displayed is the default and is not written, even for the point that was read with an
  // explicit "true"; only the hidden point gets an attribute.
  EXPECT_EQ(saved.find("toBeDisplayed=\"true\""), std::string::npos);
  EXPECT_NE(saved.find("toBeDisplayed=\"false\""), std::string::npos);
  // Restoring from a node without the attribute shows the point again.
  korvel_test::XmlDocument plain(FixtureSkinXml(options));
  SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
  // The first point is still hidden at this moment, so the missing attribute must actively set it
  // back to displayed and not just leave the old state.
  skin->restore(plain.root());
  EXPECT_TRUE(skin->getSkinPoints()[0]->isToBeDisplayed());
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
