// Length and circumference measures on the fixture manikin: axes, the
// correction, perimeters of a square slice with and without projection,
// influencing degrees of freedom and the errors of missing points, slices
// and skins.
#include "ngkernel/common_code/anthropometry/body_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ngkernel/common_code/anthropometry/body_measure_admin_exception.h"
#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/mass/tests/mass_fixture.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace mass_testing;
using NSCommonCode::LengthBodyMeasure;
using NSCommonCode::NSSkin::SlicedSkin;
using NSKorvel::CircumferenceBodyMeasure;

// Values go into the attributes unescaped, so names must hold no quotes or markup. std::to_string
// writes six decimals, which keeps the addends used here (1.5, -2, 3.25) exact; a finer one would
// be rounded before the measure is read.
std::string LengthXml(const std::string& name, const std::string& p1, const std::string& p2,
                      const std::string& axis, double addend) {
  return "<MLengthBodyMeasure P1='" + p1 + "' P2='" + p2 + "' MeasureAxis='" + axis +
         "' CorrectionAddend='" + std::to_string(addend) +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MLengthBodyMeasure>";
}

// The slice may be given by its bare name or qualified by its skin's name, as in "Skin.Sq_1". The
// factor passes through std::to_string as well, so it too has six decimals.
std::string CircumferenceXml(const std::string& name, const std::string& slice,
                             const std::string& plane, double factor) {
  return "<MCircumferenceBodyMeasure Slice='" + slice + "' ProjectionPlane='" + plane +
         "' CorrectionFactor='" + std::to_string(factor) +
         "'><BBodyMeasureAdmin::BodyMeasure Name='" + name +
         "' Posture='standing'/></MCircumferenceBodyMeasure>";
}

// A skin of one slice on the trunk: a square of side 1 around its centre in
// the slice's y-z plane, every scale at 1 and no effects.
std::string SquareSkinXml() {
  // The degrees of freedom carry the prefix "Sq_1-", by which PerimeterOfASquareSlice recognises
  // them as belonging to this slice.
  std::string dofs;
  for (const char* d : {"posX", "negX", "posY", "negY", "posZ", "negZ"}) {
    dofs += std::string("<MDOF Name='Sq_1-") + d +
            "' Type='Anthro' Lower='0.05' Upper='20' Current='1'/>";
  }
  std::string points;
  // The corners run round the square, so each point and its successor span one side and the
  // perimeter is 4 * 1 = 4. Swapping two neighbouring corners would walk both diagonals and give 2
  // + 2 * sqrt(2), about 4.83.
  const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
  for (int k = 0; k < 4; ++k) {
    points += "<MSimpleSkinSlicePoint><BSkinSlicePoint><BSkinPoint><BBodyPoint x='0' y='" +
              std::to_string(corners[k][0]) + "' z='" + std::to_string(corners[k][1]) +
              "' Parent='Trunk'><BBodyObject Name='Sq_1_" + std::to_string(k + 1) +
              "'><MAttrList/></BBodyObject></BBodyPoint></BSkinPoint></BSkinSlicePoint>"
              "</MSimpleSkinSlicePoint>";
  }
  return "<SlicedSkin><BSkin><BAttachedObject Name='Skin'><MAttrList/></BAttachedObject></BSkin>"
         "<MSkinSlice BodyPart='Trunk'><BBodyObject Name='Sq_1'><MAttrList/></BBodyObject>"
         "<BModifiable>" +
         dofs +
         "</BModifiable><MSkinSliceCenter><BBodyPoint x='10' y='0' z='0' Parent='Trunk'>"
         "<BBodyObject Name='Sq_1_Centre'><MAttrList/></BBodyObject></BBodyPoint>"
         "</MSkinSliceCenter><MEffectingDOFs AutoScaleY='0'></MEffectingDOFs>" +
         points +
         "</MSkinSlice><MLines></MLines><MTriangles></MTriangles><MExplicitSymmetry>"
         "</MExplicitSymmetry><MSurfaces></MSurfaces></SlicedSkin>";
}

// Adds two things to the mass fixture: a skin created on demand, so that a test can also run
// without one, and measure admins built from XML written by the test.
class BodyMeasuresTest : public MassFixture {
 protected:
  // The guard names the manikin for which the registry creates objects, so it must be in scope
  // while create runs. Measures find the skin through the manikin afterwards; the reference
  // returned is only for looking at its slices.
  SlicedSkin& addSkin() {
    korvel_test::XmlDocument doc(SquareSkinXml());
    SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
    auto* skin = dynamic_cast<SlicedSkin*>(
        SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), ""));
    EXPECT_NE(skin, nullptr);
    return *skin;
  }
  // Each call overwrites kinds.def and builds a further admin from it. Earlier admins keep the
  // measures they have read, and their references stay valid when the vector grows because it
  // holds pointers.
  BodyMeasureAdmin& read(const std::string& members) {
    data_.write("kinds.def", ModelXml("<BBodyMeasureAdmin>" + members + "</BBodyMeasureAdmin>"));
    admins_.push_back(std::make_unique<BodyMeasureAdmin>(*manikin_, data_.file("kinds.def")));
    return *admins_.back();
  }
  // As members of the derived class these are destroyed before the members of the base fixtures,
  // so no admin outlives the manikin it was constructed with.
  std::vector<std::unique_ptr<BodyMeasureAdmin>> admins_;
};

// Error numbers are reported with the offset of their exception class added; this is number 9 of
// the common code, expected when a point or a slice cannot be found.
constexpr long kCommonCode9 = NSCommonCode::CommonCodeException::kNumberOffset + 9;

// Returns 0 when f ends normally. Catching the common base lets one helper serve exception classes
// with different number ranges; an exception of another type passes through and fails the test.
long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return 0;
}

TEST_F(BodyMeasuresTest, LengthAlongAxesWithTheAddend) {
  BodyMeasureAdmin& admin =
      read(LengthXml("D", "LAnkle", "Head", "none", 1.5) +
           LengthXml("X", "LAnkle", "Head", "x", 0) + LengthXml("Y", "LAnkle", "Head", "y", 0) +
           LengthXml("Z", "LAnkle", "Head", "z", -2) + LengthXml("Bad", "LAnkle", "Head", "X", 0));
  setWorkingPosture();
  Posture keep(*manikin_, false);
  const double d = admin.getBodyMeasureValue("D", false);
  const Vector3d diff =
      manikin_->getWorldCoordinates("Head") - manikin_->getWorldCoordinates("LAnkle");
  // The addend is applied to the finished length, not to a coordinate.
  EXPECT_NEAR(d, diff.length() + 1.5, 1e-12);
  EXPECT_NEAR(admin.getBodyMeasureValue("X", false), std::fabs(diff.x()), 1e-12);
  EXPECT_NEAR(admin.getBodyMeasureValue("Y", false), std::fabs(diff.y()), 1e-12);
  // The absolute value is taken before the addend: a z difference of -150 with addend -2 gives
  // 148, not 152.
  EXPECT_NEAR(admin.getBodyMeasureValue("Z", false), std::fabs(diff.z()) - 2, 1e-12);
  // Values are compared exactly: "X" is the distance.
  EXPECT_NEAR(admin.getBodyMeasureValue("Bad", false), diff.length(), 1e-12);
  // The same point twice along an axis is the addend alone.
  BodyMeasureAdmin& same = read(LengthXml("S", "Head", "Head", "z", 3.25));
  // Exact comparison is possible because the length is 0 and 3.25 has an exact binary form.
  EXPECT_EQ(same.getBodyMeasureValue("S", true), 3.25);

  const auto* length = dynamic_cast<const LengthBodyMeasure*>(admin.findBodyMeasure("Z"));
  ASSERT_NE(length, nullptr);
  // The axis is stored as a number, and "z" is 3.
  EXPECT_EQ(length->getMeasureAxis(), 3);
  // The caller owns the clone. It must keep the concrete class as well as the attributes, which
  // the casts below rely on.
  std::unique_ptr<BodyMeasureAdmin::BodyMeasure> copy(length->clone());
  EXPECT_EQ(copy->getClassNameForObject(), "LengthBodyMeasure");
  EXPECT_EQ(dynamic_cast<LengthBodyMeasure&>(*copy).getCorrectionAddend(), -2);
  EXPECT_EQ(dynamic_cast<LengthBodyMeasure&>(*copy).getPoint2Name(), "Head");
}

TEST_F(BodyMeasuresTest, LengthWithAMissingPoint) {
  // Reading accepts a point name that the manikin does not know; the error appears only when the
  // measure is used.
  BodyMeasureAdmin& admin = read(LengthXml("M", "LAnkle", "Nowhere", "none", 0));
  const BodyMeasureAdmin::BodyMeasure& m = *admin.findBodyMeasure("M");
  // isValid answers false for the missing point, while the two calls below throw, each with a
  // number of its own.
  EXPECT_FALSE(m.isValid());
  EXPECT_EQ(ErrorOf([&] { m.getValue(true); }), kCommonCode9);
  EXPECT_EQ(ErrorOf([&] { m.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry); }), 20003);
  // Saving and restoring a measure are not supported.
  korvel_test::XmlDocument doc("<x/>");
  EXPECT_EQ(ErrorOf([&] { const_cast<BodyMeasureAdmin::BodyMeasure&>(m).restore(doc.root()); }),
            110003);
}

TEST_F(BodyMeasuresTest, LengthInfluencedByTheThighScaling) {
  BodyMeasureAdmin& admin = read(LengthXml("K", "LAnkle", "Head", "none", 0));
  // The vectors must be equal, so this also proves that no other anthropometric degree of freedom
  // is reported. A new one in the fixture that moves the left ankle against the head would have to
  // be listed here.
  EXPECT_EQ(admin.getInfluencingDOFsForMeasure("K", DegreeOfFreedom::kAnthropometry),
            std::vector<std::string>{"LThigh-sz"});
}

TEST_F(BodyMeasuresTest, PerimeterOfASquareSlice) {
  SlicedSkin& skin = addSkin();
  BodyMeasureAdmin& admin = read(
      CircumferenceXml("N", "Sq_1", "none", 1) + CircumferenceXml("XY", "Sq_1", "xy", 1) +
      CircumferenceXml("YZ", "Sq_1", "yz", 1) + CircumferenceXml("XZ", "Sq_1", "xz", 1) +
      CircumferenceXml("F0", "Skin.Sq_1", "none", 0) + CircumferenceXml("F2", "Sq_1", "none", 2));
  EXPECT_NEAR(admin.getBodyMeasureValue("N", false), 4, 1e-12);
  // The factor multiplies the perimeter, so 0 gives exactly 0 and 2 gives 4 * 2 = 8. F0 also shows
  // that the qualified slice name is accepted.
  EXPECT_EQ(admin.getBodyMeasureValue("F0", true), 0);
  EXPECT_NEAR(admin.getBodyMeasureValue("F2", true), 8, 1e-12);
  // Projections: the world differences with one component dropped.
  const auto& points = skin.findSlice("Sq_1")->getPoints();
  // Each plane is paired with the index of the component it loses: xy drops z (2), yz drops x (0)
  // and xz drops y (1).
  const std::pair<std::string, int> planes[] = {{"XY", 2}, {"YZ", 0}, {"XZ", 1}};
  for (const auto& [name, dropped] : planes) {
    SCOPED_TRACE(name);
    const double value = admin.getBodyMeasureValue(name, false);
    double expected = 0;
    // The index wraps from the last point to the first, which closes the polygon; without that
    // side the unprojected sum would be 3.
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Vector3d d =
          points[(i + 1) % 4]->getWorldCoordinates() - points[i]->getWorldCoordinates();
      double c[3] = {d.x(), d.y(), d.z()};
      c[dropped] = 0;
      expected += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    EXPECT_NEAR(value, expected, 1e-12);
  }
  // A projection never lengthens the perimeter.
  EXPECT_LE(admin.getBodyMeasureValue("XY", true), 4 + 1e-12);

  // The slice's own anthropometry degrees of freedom are the candidates.
  const auto* c = dynamic_cast<const CircumferenceBodyMeasure*>(admin.findBodyMeasure("N"));
  ASSERT_NE(c, nullptr);
  const NSModelFoundation::DOFSet dofs = c->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  // Without this check an empty set would pass the loop below unnoticed.
  EXPECT_FALSE(dofs.empty());
  // rfind with position 0 can match only at the start, so a result of 0 means that the name begins
  // with the prefix.
  for (const DegreeOfFreedom& dof : dofs) EXPECT_EQ(dof.getName().rfind("Sq_1-", 0), 0u);
}

TEST_F(BodyMeasuresTest, CircumferenceErrors) {
  BodyMeasureAdmin& admin = read(CircumferenceXml("U", "Unknown", "none", 1));
  const BodyMeasureAdmin::BodyMeasure& m = *admin.findBodyMeasure("U");
  // Without a skin: error 1 from both.
  EXPECT_EQ(ErrorOf([&] { m.isValid(); }), 120001);
  EXPECT_EQ(ErrorOf([&] { m.getValue(true); }), 120001);
  // The measure object stays the same. It looks for the skin at each call, so adding one now turns
  // the exception from isValid into a plain false.
  addSkin();
  EXPECT_FALSE(m.isValid());
  EXPECT_EQ(ErrorOf([&] { m.getValue(true); }), kCommonCode9);
  // With a skin present but the slice unknown, the degrees of freedom fail with a different number
  // from the value.
  EXPECT_EQ(ErrorOf([&] { m.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry); }), 120002);
}

// The length measure lacks CorrectionAddend and the circumference measure lacks ProjectionPlane;
// everything else in them is complete.
TEST_F(BodyMeasuresTest, EveryAttributeIsRequired) {
  for (const char* xml :
       {"<MLengthBodyMeasure P1='a' P2='b' MeasureAxis='x'><BBodyMeasureAdmin::BodyMeasure "
        "Name='L' Posture='standing'/></MLengthBodyMeasure>",
        "<MCircumferenceBodyMeasure Slice='a' CorrectionFactor='1'><BBodyMeasureAdmin::"
        "BodyMeasure Name='L' Posture='standing'/></MCircumferenceBodyMeasure>"}) {
    SCOPED_TRACE(xml);
    // The exception leaves the admin's constructor before push_back runs, so nothing is added to
    // admins_. Only the fact of an error is checked, not its number.
    EXPECT_NE(ErrorOf([&] { read(xml); }), 0);
  }
}

}  // namespace KORVEL_UNITY_ID
