// Rows of skin surfaces given by skin slices: the order of their points,
// the errors of the element, and the skin's surfaces in copies.
#include "ngkernel/common_code/skin/sliced_skin_surf_iso_line.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"
#include "testsupport/model_error.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::FixtureSkinOptions;
using NSModelFoundation::BPBasedSurfDescr;
using NSModelFoundation::ObjectNameMapper;
using NSModelFoundation::SurfDescr;
using namespace skin_testing;

// The point numbers of the row read from `attributes` over slice BEC_1.
std::vector<int> Row(BasicManikin& manikin, const std::string& attributes) {
  // The slice name is fixed to BEC_1, so a case about another slice has to build its own element.
  korvel_test::XmlDocument doc("<MSlicedSkinSurfIsoLine Name=\"BEC_1\" " + attributes + "/>");
  ObjectNameMapper mapper(manikin);
  // The mapper is static state of the iso line class and here points at a local of this function.
  // It has to be cleared on both ways out, normal and throwing, or the class would keep a pointer
  // to a destroyed mapper.
  BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(&mapper);
  std::unique_ptr<NSModelFoundation::Storable> line;
  try {
    line.reset(SaveRestoreRegistry::getInstance().create("SlicedSkinSurfIsoLine", doc.root(), ""));
  } catch (...) {
    BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(nullptr);
    throw;
  }
  BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(nullptr);
  std::vector<int> numbers;
  for (const auto* point : static_cast<SlicedSkinSurfIsoLine&>(*line).getPoints()) {
    const std::string& name = dynamic_cast<const SkinSlicePoint&>(*point).getName();
    // The number is the text behind the last underscore: "BEC_1_4" gives 4.
    numbers.push_back(std::stoi(name.substr(name.rfind('_') + 1)));
  }
  return numbers;
}

FixtureSkinOptions Pelvis(int points) {
  FixtureSkinOptions options;
  options.parts = {"BEC"};
  options.stations = 1;
  options.points = points;
  options.iso_surface = false;
  return options;
}

TEST(SlicedSkinIsoLineTest, RowsFollowThePointNumbers) {
  // Points stored out of order: the row follows the numbers.
  std::string xml = korvel_test::FixtureSkinXml(Pelvis(6));
  const auto first = xml.find("<MSimpleSkinSlicePoint>");
  const auto second = xml.find("<MSimpleSkinSlicePoint>", first + 1);
  // Inserting first keeps `first` and `second` valid, because the insertion lies behind both.
  // After the erase the element order is 2, 3, 4, 5, 6, 1.
  xml.insert(xml.find("</MSkinSlice>"), xml.substr(first, second - first));
  xml.erase(first, second - first);
  auto manikin = MakeManikin();
  SlicedSkin* skin = ReadSkin(*manikin, xml);
  ASSERT_EQ(skin->findSlice("BEC_1")->getPoints()[0]->getName(), "BEC_1_1");  // sorted anyway
  // A descending row is the ascending one reversed as a whole, so its start point comes last: from
  // 4 upwards is 4 5 6 1 2 3, and reversed 3 2 1 6 5 4. With six points a FirstPoint of 7 wraps to
  // 1, and any nonzero "Ascending", such as 7, counts as true.
  struct Case {
    const char* attributes;
    std::vector<int> row;
  } cases[] = {
      {"Ascending=\"1\"", {1, 2, 3, 4, 5, 6}},
      {"Ascending=\"1\" FirstPoint=\"4\"", {4, 5, 6, 1, 2, 3}},
      {"Ascending=\"0\" FirstPoint=\"4\"", {3, 2, 1, 6, 5, 4}},
      {"Ascending=\"7\" FirstPoint=\"7\"", {1, 2, 3, 4, 5, 6}},
      {"Ascending=\"0\"", {6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Row(*manikin, c.attributes), c.row) << c.attributes;
}

TEST(SlicedSkinIsoLineTest, MalformedRowsAreRefused) {
  auto manikin = MakeManikin();
  EXPECT_EQ(AnyErrorOf([&] { Row(*manikin, "Ascending=\"1\""); }), 60017);  // no skin yet
  SlicedSkin* skin = ReadSkin(*manikin, korvel_test::FixtureSkinXml(Pelvis(5)));
  ASSERT_NE(skin, nullptr);
  // Five points here: 0 lies below the range and 7 is two past the end. One past the end is
  // accepted, as the six-point case with FirstPoint 7 shows.
  for (const char* attributes :
       {"Ascending=\"1\" FirstPoint=\"0\"", "Ascending=\"1\" FirstPoint=\"7\""}) {
    EXPECT_EQ(AnyErrorOf([&] { Row(*manikin, attributes); }), 60017) << attributes;
  }
  EXPECT_EQ(AnyErrorOf([&] { Row(*manikin, "FirstPoint=\"2\""); }), 33);  // "Ascending" required
  korvel_test::XmlDocument doc("<MSlicedSkinSurfIsoLine Name=\"BEC_9\" Ascending=\"1\"/>");
  // This mapper stays installed until the explicit reset below, which is reached because
  // AnyErrorOf catches the error instead of letting it leave the test.
  ObjectNameMapper mapper(*manikin);
  BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(&mapper);
  EXPECT_EQ(AnyErrorOf([&] {
              delete SaveRestoreRegistry::getInstance().create("SlicedSkinSurfIsoLine", doc.root(),
                                                               "");
            }),
            60017);
  BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(nullptr);

  // Numbers that are not 1..n: repeated, or beyond n.
  for (const char* rename : {"BEC_1_3", "BEC_1_9"}) {
    std::string xml = korvel_test::FixtureSkinXml(Pelvis(5));
    // The 14 characters are the whole attribute, Name="BEC_1_2". The ring then holds 1, 3, 3, 4, 5
    // or 1, 3, 4, 5, 9.
    xml.replace(xml.find("Name=\"BEC_1_2\""), 14, std::string("Name=\"") + rename + "\"");
    auto other = MakeManikin("Other");
    ReadSkin(*other, xml);
    // Only the row is expected to fail. The skin itself is read outside the check, so it must
    // accept such numbers.
    EXPECT_EQ(AnyErrorOf([&] { Row(*other, "Ascending=\"1\""); }), 60017) << rename;
  }
}

TEST(SlicedSkinIsoLineTest, SurfacesOfTheSkinComeWithCopies) {
  FixtureSkinOptions options;
  options.parts = {"LThigh", "BEC"};
  SkinFixture f(options);
  ASSERT_EQ(f.skin->getSurfDescrs().size(), 1u);
  const SurfDescr& surface = *f.skin->getSurfDescrs()[0];
  EXPECT_EQ(f.manikin->findManSurf("Skin.LThighSurface"), &surface);
  std::unique_ptr<BasicManikin> copy(f.manikin->clone());
  auto* skin = copy->find<SlicedSkin>("");
  ASSERT_EQ(skin->getSurfDescrs().size(), 1u);
  const SurfDescr& copied = *skin->getSurfDescrs()[0];
  EXPECT_EQ(copy->findManSurf("Skin.LThighSurface"), &copied);
  EXPECT_EQ(copied.getCtrlPoints(), surface.getCtrlPoints());
  // The copy follows its own manikin.
  PostureDOFs(*copy)[6].setCurrentValue(0.4);
  // The same angle is set first on the copy and then on the source manikin. The control points
  // must differ in between, which shows that neither surface follows the other's manikin, and
  // agree exactly at the end.
  EXPECT_NE(copied.getCtrlPoints(), surface.getCtrlPoints());
  PostureDOFs(*f.manikin)[6].setCurrentValue(0.4);
  EXPECT_EQ(copied.getCtrlPoints(), surface.getCtrlPoints());
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
