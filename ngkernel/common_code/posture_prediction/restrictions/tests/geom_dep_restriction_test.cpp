// The geometry-dependent restriction: target lookup and status, parameter
// degrees of freedom of parametrized targets, dispatch, persistence and the
// comparison of its keys.
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

// The geometry archive is one shared instance, so each test adds its own targets and works under
// the guard member. The manikin is declared last and therefore destroyed first.
class GeomDepTest : public ::testing::Test {
 protected:
  GeomDepTest() : manikin_(MakeManikin()) {}
  GeometryArchive& archive() { return GeometryArchive::getInstance(); }

  korvel_test::KernelInstallation installation_;
  ArchiveGuard guard_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(GeomDepTest, MissingTargetsMakeItGeometryInconsistent) {
  RecordingGeomDep r("Head", "Target");
  r.updateManRef(manikin_.get());
  r.updateGeomRef();
  // Status 3 stands for a bound body point with an unresolved target. In that state there are no
  // parameters, and asking for values throws instead of returning an empty result.
  EXPECT_EQ(r.getStatus(manikin_.get()), 3);
  EXPECT_EQ(r.getNumDOFs(), 0);
  EXPECT_EQ(r.getGeomObject(), nullptr);
  EXPECT_EQ(PPError([&] { r.getValues(); }),
            std::make_pair(50001L, std::string("GeomDepRestriction")));
  RecordingGeomDep nothing("Nobody", "Target");
  nothing.updateManRef(manikin_.get());
  nothing.updateGeomRef();
  // With neither body point nor target found, the body point side wins: the status is 4, not 3.
  EXPECT_EQ(nothing.getStatus(manikin_.get()), 4);
  EXPECT_EQ(nothing.getClassNameForObject(), "RecordingGeomDep");
}

// The set's archive listener binds the target: no call on the restriction.
TEST_F(GeomDepTest, ArchiveChangesReachTheRestrictionThroughItsSet) {
  RestrSet set;
  set.setManikin(manikin_.get());
  // The raw pointer is kept to watch the restriction after it is handed to the set; the test does
  // not delete it.
  auto* r = new RecordingGeomDep("Head", "Target");
  set.addRestriction(r);
  // Already 3 and not 4: the set has bound its manikin to the new restriction.
  EXPECT_EQ(r->getStatus(manikin_.get()), 3);
  archive().addGeometryObject(new Point("Target", Point3d(1, 2, 3)));
  EXPECT_EQ(r->getStatus(manikin_.get()), 0);
  EXPECT_EQ(r->getValues(), ValueVector{1.0});
  // Exactly one entry: binding the target and asking for the status evaluate nothing, and
  // getValues dispatches on the type of the target.
  EXPECT_EQ(r->calls, (std::vector<std::string>{"values:Point"}));
  // Deleting the target must also clear the restriction's pointer to it, or the pointer would
  // dangle.
  archive().deleteGeometryObject("Target");
  EXPECT_EQ(r->getStatus(manikin_.get()), 3);
  EXPECT_EQ(r->getGeomObject(), nullptr);
  set.detachManikin(manikin_.get());
}

TEST_F(GeomDepTest, ParametrizedTargetsGiveGeometryDegreesOfFreedom) {
  archive().addGeometryObject(new AnalyticSurface("Surf"));
  RecordingGeomDep r("Head", "Surf");
  r.updateManRef(manikin_.get());
  r.updateGeomRef();
  // An assertion, because the lines below index both parameters.
  ASSERT_EQ(r.getNumDOFs(), 2);
  // Names join body point, target, serial number and index. The serial is read from r since its
  // value is not fixed in advance.
  const std::string stem = "TA-Head-Surf-" + std::to_string(r.getSerial()) + "-";
  EXPECT_EQ(r.getDOFName(0), stem + "0");
  EXPECT_EQ(r.getDOFName(1), stem + "1");
  double lower = 0, upper = 0;
  r.getLimits(0, lower, upper);
  EXPECT_EQ(lower, 0.0);
  EXPECT_EQ(upper, 2.0);
  r.getLimits(1, lower, upper);
  EXPECT_EQ(lower, -1.0);
  EXPECT_EQ(upper, 1.0);
  EXPECT_EQ(r.getDOF(1).getType(), DegreeOfFreedom::kGeometry);

  r.setCurrentValue(0, 1.5);
  r.setCurrentValue(1, 5.0);  // clamped to 1
  // The surface maps (u, v) to (u, v, u*v). With v clamped to 1 the point is (1.5, 1, 1.5);
  // unclamped it would be (1.5, 5, 7.5). The derivatives are (1, 0, v) and (0, 1, u).
  EXPECT_EQ(r.evalTargetObject(), Point3d(1.5, 1.0, 1.5));
  EXPECT_EQ(r.evalTargetObjectDer(r.getDOF(0)), Vector3d(1, 0, 1.0));
  EXPECT_EQ(r.evalTargetObjectDer(r.getDOF(1)), Vector3d(0, 1, 1.5));
  // A joint variable of the manikin is not a parameter of the target, so its derivative is the
  // zero vector.
  const DegreeOfFreedom posture = manikin_->getInnerModel().findRef<DegreeOfFreedom>("LWS-x");
  EXPECT_EQ(r.evalTargetObjectDer(posture), Vector3d());

  // A plain target has no parameters.
  archive().addGeometryObject(new Point("Pt", Point3d()));
  // Changing the name resolves the new target at once, without updateGeomRef, and drops the two
  // parameters of the old one.
  r.setGeomObjName("Pt");
  EXPECT_EQ(r.getNumDOFs(), 0);
  EXPECT_EQ(r.getStatus(manikin_.get()), 0);
}

TEST_F(GeomDepTest, SavesItsTargetNameAndRestoresUnresolved) {
  archive().addGeometryObject(new Point("Pt", Point3d()));
  RecordingGeomDep r("InnerModel.Head", "Pt");
  // Bound and resolved first, so that the restore at the end has something to undo.
  r.updateManRef(manikin_.get());
  r.updateGeomRef();
  r.setTolerance(0.25);
  const std::string xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("<BGeomDepRestriction GeomObject=\"Pt\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<BBodyObjectDepRestriction-BodyPoint- BodyObjectName=\"InnerModel.Head\""),
            std::string::npos);
  std::string content = xml;
  ModelFile file(content, ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
  auto* back = dynamic_cast<RecordingGeomDep*>(created.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getGeomObjName(), "Pt");
  EXPECT_EQ(back->getBodyObjectName(), "InnerModel.Head");
  EXPECT_EQ(back->getTolerance(), 0.25);
  // Passing the manikin to getStatus does not bind it: a restored restriction stays at 4 until its
  // references are updated.
  EXPECT_EQ(back->getStatus(manikin_.get()), 4);

  // restore into a resolved restriction unresolves it.
  std::string again = xml;
  ModelFile reread(again, ModelFile::StringIO);
  r.restore(reread.getTopNode());
  // "Pt" is still in the archive; restoring reads only the name and does not look it up.
  EXPECT_EQ(r.getGeomObject(), nullptr);
  EXPECT_EQ(r.getStatus(manikin_.get()), 4);
}

TEST_F(GeomDepTest, ComparesBodyPointThenTarget) {
  // d has the smaller body point but the larger target, so comparing it with a shows that the body
  // point is decisive.
  RecordingGeomDep a("Head", "T1"), b("Head", "T1"), c("Head", "T2"), d("Arm", "T9");
  EXPECT_EQ(a.compare(b), 0);
  EXPECT_LT(a.compare(c), 0);
  EXPECT_GT(a.compare(d), 0);
  Restriction::LessRestrPointer less;
  // Equal keys still get a strict order in one direction only, so a container sorted this way can
  // hold both restrictions.
  EXPECT_TRUE(less(&a, &b));
  EXPECT_FALSE(less(&b, &a));
}

}  // namespace KORVEL_UNITY_ID
