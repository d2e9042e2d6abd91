// The restriction facades over restrictions of the standard Man: every
// getter answers what the kernel restriction holds, the setters change the
// kernel restriction, kernel failures arrive converted, and narrowing tests
// the restriction's kind.
#include "ngkernel/interface/restrictions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::IDirectionRestriction;
using NSKorvel::NSInterface::IExtendedGraspRestriction;
using NSKorvel::NSInterface::IFixedPointRestriction;
using NSKorvel::NSInterface::IForceCouplingDefinition;
using NSKorvel::NSInterface::IForceCouplingRestriction;
using NSKorvel::NSInterface::IGraspRestriction;
using NSKorvel::NSInterface::ILimitSurfaceRestriction;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPelvisRotationRestriction;
using NSKorvel::NSInterface::IPelvisTranslationRestriction;
using NSKorvel::NSInterface::IRestriction;
using NSKorvel::NSInterface::IStiffJointRestriction;
using NSKorvel::NSInterface::ITargetRestriction;
using NSKorvel::NSInterface::ITorsoAngleRestriction;
using NSModelFoundation::NumericalParamFile;
namespace pp = NSCommonCode::NSPosturePrediction;

using interface_test::ErrorOf;

// The kernel restrictions in these tests are mostly local variables, and each handle over them is
// built with false as its second argument, which leaves ownership with the test. An owning handle
// would delete an object on the stack.
class RestrictionFacadeTest : public ::testing::Test {
 protected:
  // The name of the Man's first element of kind T.
  template <class T>
  std::string First() {
    // Names are looked up in the inner model, so no test depends on how the model definition
    // spells them. T must be a kind of element the Man contains, since the name is read through
    // the iterator straight afterwards.
    auto it = man_.getInnerModel().begin<T>();
    EXPECT_NE(it, man_.getInnerModel().end<T>());
    return it->getName();
  }

  // Declared before man_ because members are constructed in this order and destroyed in reverse:
  // the installation is in place before the Man is built and outlasts him.
  korvel_test::StandardBodyInstallation installation_;
  KorvelManikin man_{"Adam", "Man"};
};

// Each block fills a kernel restriction directly, puts a const facade over it and compares the
// two. Where addresses are compared, the getter must hand back a reference to the kernel's own
// member; an equal copy would fail.
TEST_F(RestrictionFacadeTest, EveryGetterAnswersWhatTheKernelRestrictionHolds) {
  const std::string part = First<NSModelFoundation::SimpleBodyPart>();
  const std::string joint = First<NSModelFoundation::Joint>();
  const std::string point = First<NSModelFoundation::BodyPoint>();

  // The direction goes in with length 2 and is expected back as (0, 0, 1), so the getter has to
  // deliver the normalised vector and not the constructor argument.
  pp::DirectionRestriction direction(part, 1, Vector3d(0, 0, 2), 1);
  direction.setTolerance(0.125);
  direction.setDispersion(3.5);
  direction.setConditionString("ManikinID() = \"Adam\"");
  const IDirectionRestriction d(&direction, false);
  EXPECT_EQ(d.getTolerance(), 0.125);
  EXPECT_EQ(d.getDispersion(), 3.5);
  // A temporary copy of the const handle is itself not const, so this call works whether or not
  // the getter is const. It also shows that a copied handle still answers with the restriction's
  // data.
  EXPECT_EQ(IDirectionRestriction(d).getConditionString(), "ManikinID() = \"Adam\"");
  EXPECT_EQ(IDirectionRestriction(d).getDirection(), Vector3d(0, 0, 1));
  EXPECT_EQ(&d.getBodyObjectName(), &direction.getBodyObjectName());
  EXPECT_EQ(d.getBodyObjectName(), part);

  pp::FixedPointRestriction fixed(point, Point3d(10, 20, 30));
  // Set to true here, while the stiff joint below is left as constructed and expected to answer
  // false, so both answers of toBeUpdated are covered.
  fixed.setToBeUpdated(true);
  const IFixedPointRestriction f(&fixed, false);
  EXPECT_EQ(&f.getFixedPoint(), &fixed.getFixedPoint());
  EXPECT_TRUE(f.toBeUpdated());
  EXPECT_EQ(&f.getBodyObjectName(), &fixed.getBodyObjectName());

  pp::ForceCouplingRestriction coupled(point, "Floor", pp::ForceCouplingDefinition(2, true));
  const IForceCouplingRestriction c(&coupled, false);
  EXPECT_EQ(c.getGeomObjName(), "Floor");
  EXPECT_EQ(&c.getBodyPointName(), &coupled.getBodyPointName());
  EXPECT_EQ(c.getBodyPointName(), point);

  pp::GraspRestriction grasp(1, NSCommonCode::HandPosture::GraspFirmly);
  const IGraspRestriction g(&grasp, false);
  EXPECT_EQ(&g.getBodyObjectName(), &grasp.getBodyObjectName());

  pp::LimitSurfaceRestriction limit(point, "Wall", Vector3d(0, 3, 4), 2.5);
  const ILimitSurfaceRestriction l(&limit, false);
  EXPECT_EQ(l.getMinDist(), 2.5);
  // Compared with the kernel's own answer instead of a literal, so this line does not settle
  // whether (0, 3, 4), of length 5, is kept or normalised.
  EXPECT_EQ(ILimitSurfaceRestriction(l).getDir(), limit.getDir());
  EXPECT_EQ(&l.getGeomObjName(), &limit.getGeomObjName());
  EXPECT_EQ(&l.getBodyObjectName(), &limit.getBodyObjectName());

  pp::StiffJointRestriction stiff(joint, {0.5, -0.25, 1.0});
  const IStiffJointRestriction s(&stiff, false);
  EXPECT_EQ(&s.getJointValues(), &stiff.getJointValues());
  EXPECT_FALSE(s.toBeUpdated());
  EXPECT_EQ(&s.getBodyObjectName(), &stiff.getBodyObjectName());

  pp::TorsoAngleRestriction torso(12.5);
  const ITorsoAngleRestriction t(&torso, false);
  EXPECT_EQ(t.getTorsoAngle(), 12.5);

  pp::TargetRestriction target(point, "Knob", true);
  const ITargetRestriction tr(&target, false);
  // The true comes from the constructor's last argument; the setter has a test of its own further
  // down.
  EXPECT_TRUE(tr.getTangentialRestriction());
  EXPECT_EQ(&tr.getGeomObjName(), &target.getGeomObjName());
  EXPECT_EQ(&tr.getBodyObjectName(), &target.getBodyObjectName());

  // The definitions of the four kinds of coupling force.
  const pp::ForceCouplingDefinition kinds[] = {
      pp::ForceCouplingDefinition(Vector3d(0, 0, -1), 80.0), pp::ForceCouplingDefinition(1),
      pp::ForceCouplingDefinition(2, true), pp::ForceCouplingDefinition(1, Vector3d(1, 0, 0))};
  // All four getters are asked for every kind, including data the kind was not constructed with.
  // The facade has to pass on whatever the kernel answers there too.
  for (const pp::ForceCouplingDefinition& kind : kinds) {
    // The facade gets a modifiable copy, while the expected values are read from the untouched
    // original.
    pp::ForceCouplingDefinition copy = kind;
    IForceCouplingDefinition facade(&copy, false);
    SCOPED_TRACE(kind.getForceCouplingTypeName());
    EXPECT_EQ(facade.getConstForceDirection(), kind.getConstForceDirection());
    EXPECT_EQ(facade.getConstForceValue(), kind.getConstForceValue());
    EXPECT_EQ(facade.getVarForceDirection(), kind.getVarForceDirection());
    EXPECT_EQ(facade.getInvertDirection(), kind.getInvertDirection());
  }
}

// The reverse of the getter test: values go in through the facade and are mostly read back from
// the kernel object, so a setter that only changed the handle would be noticed.
TEST_F(RestrictionFacadeTest, SettersChangeTheKernelRestriction) {
  const std::string part = First<NSModelFoundation::SimpleBodyPart>();
  const std::string point = First<NSModelFoundation::BodyPoint>();

  // The direction is stored normalised.
  pp::DirectionRestriction direction(part, 0, Vector3d(1, 0, 0), 0);
  IDirectionRestriction d(&direction, false);
  // The vector has length 5, so it becomes (0, 0.6, 0.8). Zero stays exact under the division,
  // whereas 0.6 and 0.8 have no exact double and are compared with a tolerance.
  d.updateDirection(Vector3d(0, 3, 4));
  const Vector3d updated = d.getDirection();
  EXPECT_EQ(updated, direction.getDirection());
  EXPECT_EQ(updated.x(), 0.0);
  EXPECT_NEAR(updated.y(), 0.6, 1e-15);
  EXPECT_NEAR(updated.z(), 0.8, 1e-15);

  // A changed tolerance goes back to the parameter file's default.
  const double default_tolerance = NumericalParamFile::Double("bw:DirectionRestriction.Tolerance");
  // Adding 2.0 to the default gives a different tolerance whatever the parameter file says. The
  // assertion after it makes sure the reset has something to undo.
  direction.setTolerance(default_tolerance + 2.0);
  ASSERT_FALSE(direction.isToleranceDefault());
  d.setDefaultTolerance();
  EXPECT_EQ(d.getTolerance(), default_tolerance);
  EXPECT_TRUE(direction.isToleranceDefault());

  // Switched off and then on again, so a setter that ignored its argument would fail one of the
  // two checks.
  d.setActive(false);
  EXPECT_FALSE(direction.isActive());
  d.setActive(true);
  EXPECT_TRUE(direction.isActive());
  d.setDispersion(-4.0);  // not checked
  EXPECT_EQ(direction.getDispersion(), -4.0);

  // An unchanged condition text keeps its parsed form and the result cached
  // for the Man; a changed one is parsed and evaluated afresh.
  const std::string condition = "ManikinID() = \"Adam\"";
  d.setConditionString(condition);
  bool holds = false;
  std::string error;
  ASSERT_TRUE(direction.evaluateCondition(&man_, holds, error)) << error;
  EXPECT_TRUE(holds);
  // After the renaming the condition is false if evaluated afresh. The true expected next can
  // therefore only be the cached result, which shows that setting the same text again did not
  // discard it.
  man_.setName("Bob");
  d.setConditionString(condition);
  ASSERT_TRUE(direction.evaluateCondition(&man_, holds, error)) << error;
  EXPECT_TRUE(holds);
  // The trailing space changes the text but not its meaning. That is enough to drop the cached
  // true, and the fresh evaluation sees "Bob" and gives false.
  d.setConditionString(condition + " ");
  ASSERT_TRUE(direction.evaluateCondition(&man_, holds, error)) << error;
  EXPECT_FALSE(holds);

  pp::FixedPointRestriction fixed(point, Point3d(0, 0, 0));
  IFixedPointRestriction f(&fixed, false);
  f.updateSpacePoint(Point3d(1, 2, 3));
  f.setToBeUpdated(true);
  EXPECT_EQ(fixed.getFixedPoint(), Point3d(1, 2, 3));
  EXPECT_TRUE(fixed.toBeUpdated());

  pp::StiffJointRestriction stiff(First<NSModelFoundation::Joint>(), {0.0});
  IStiffJointRestriction s(&stiff, false);
  // The update replaces the whole list, here one value by two, so the new list need not have the
  // old one's length.
  s.updateJointValues({0.1, 0.2});
  s.setToBeUpdated(true);
  EXPECT_EQ(stiff.getJointValues(), (std::vector<double>{0.1, 0.2}));
  EXPECT_TRUE(stiff.toBeUpdated());

  pp::TorsoAngleRestriction torso(10.0);
  ITorsoAngleRestriction t(&torso, false);
  t.updateTorsoAngle(-20.0);
  t.setToBeUpdated(true);
  EXPECT_EQ(torso.getTorsoAngle(), -20.0);
  EXPECT_TRUE(t.toBeUpdated());
}

TEST_F(RestrictionFacadeTest, PelvisTargetsAndFixedMarks) {
  pp::PelvisRotationRestriction rotation(0, false, 0, false, 0, false);
  pp::PelvisTranslationRestriction translation(0, false, 0, false, 0, false);
  IPelvisRotationRestriction r(&rotation, false);
  IPelvisTranslationRestriction t(&translation, false);
  struct Case {
    bool fix_x, fix_y, fix_z;
  };
  // The two cases are complements, so every axis is seen both fixed and free. They run on the same
  // two restrictions, so the second case also shows that an update clears a mark the first one
  // set.
  for (const Case& c : {Case{true, false, true}, Case{false, true, false}}) {
    SCOPED_TRACE(c.fix_y);
    r.updateRotation(1.5, c.fix_x, -2.5, c.fix_y, 3.5, c.fix_z);
    t.updateTranslation(100, c.fix_x, 200, c.fix_y, -300, c.fix_z);
    double x = 0, y = 0, z = 0;
    // The marks start as the opposite of what is expected, so an isFixed that left one of its
    // arguments unwritten would fail.
    bool fx = !c.fix_x, fy = !c.fix_y, fz = !c.fix_z;
    r.getRotation(x, y, z);
    r.isFixed(fx, fy, fz);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({1.5, -2.5, 3.5}));
    EXPECT_EQ(std::vector<bool>({fx, fy, fz}), std::vector<bool>({c.fix_x, c.fix_y, c.fix_z}));
    fx = !c.fix_x, fy = !c.fix_y, fz = !c.fix_z;
    // At this point x, y and z still hold the rotation 1.5, -2.5, 3.5, none of which equals the
    // expected translation, so stale values cannot pass.
    t.getTranslation(x, y, z);
    t.isFixed(fx, fy, fz);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({100, 200, -300}));
    EXPECT_EQ(std::vector<bool>({fx, fy, fz}), std::vector<bool>({c.fix_x, c.fix_y, c.fix_z}));
  }
  r.setToBeUpdated(true);
  t.setToBeUpdated(true);
  EXPECT_TRUE(rotation.toBeUpdated());
  EXPECT_TRUE(translation.toBeUpdated());
  EXPECT_TRUE(r.toBeUpdated());
}

TEST_F(RestrictionFacadeTest, LimitSurfaceDirectionsAndTheFixedDirectionsCalcDir) {
  const std::string point = First<NSModelFoundation::BodyPoint>();
  // A restored direction keeps its length: a short one reads as the marker
  // (0.001, 0.001, 0.001).
  struct Case {
    double stored_z;
    Vector3d expected;
  };
  // The two lengths lie on either side of the limit for the marker: 0.0005 is replaced by it,
  // 0.002 is returned unchanged.
  for (const Case& c :
       {Case{0.0005, Vector3d(0.001, 0.001, 0.001)}, Case{0.002, Vector3d(0, 0, 0.002)}}) {
    SCOPED_TRACE(c.stored_z);
    // std::to_string writes six decimals, enough for both lengths: they appear as 0.000500 and
    // 0.002000. A case needing more digits would be rounded before it reached restore.
    korvel_test::XmlDocument node("<MLimitSurfaceRestriction Dir-X=\"0\" Dir-Y=\"0\" Dir-Z=\"" +
                                  std::to_string(c.stored_z) +
                                  "\" MinDist=\"1\"><BGeomDepRestriction GeomObject=\"Floor\">"
                                  "<BBodyObjectDepRestriction-BodyPoint- BodyObjectName=\"" +
                                  point +
                                  "\"><BRestriction State=\"1\" Condition=\"\" Dispersion=\"0\"/>"
                                  "</BBodyObjectDepRestriction-BodyPoint-></BGeomDepRestriction>"
                                  "</MLimitSurfaceRestriction>");
    // Constructed with another direction and a distance of 0, so the values read below, such as
    // the MinDist of 1, must come from the restored node.
    pp::LimitSurfaceRestriction limit(point, "Floor", Vector3d(1, 0, 0), 0.0);
    limit.restore(node.root());
    ILimitSurfaceRestriction l(&limit, false);
    EXPECT_EQ(l.getDir(), c.expected);
    EXPECT_EQ(l.getMinDist(), 1.0);
    EXPECT_EQ(ErrorOf([&] { l.calcDir(); }), 50003);
  }
}

TEST_F(RestrictionFacadeTest, TangentialSettingNeedsAGeometryObject) {
  const std::string point = First<NSModelFoundation::BodyPoint>();
  pp::ForceCouplingRestriction without(point, "", pp::ForceCouplingDefinition(1));
  IForceCouplingRestriction w(&without, false);
  // With an empty geometry name the request is dropped without an error, and the setting still
  // reads false.
  w.setTangentialRestriction(true);
  EXPECT_FALSE(w.getTangentialRestriction());
  EXPECT_EQ(w.getGeomObjName(), "");

  pp::ForceCouplingRestriction with(point, "Floor", pp::ForceCouplingDefinition(1));
  IForceCouplingRestriction c(&with, false);
  c.setTangentialRestriction(true);
  EXPECT_TRUE(c.getTangentialRestriction());
  EXPECT_TRUE(with.getTangentialRestriction());

  pp::TargetRestriction target(point, "Knob", false);
  ITargetRestriction t(&target, false);
  t.setTangentialRestriction(true);
  EXPECT_TRUE(target.getTangentialRestriction());
  t.setTangentialRestriction(false);
  EXPECT_FALSE(t.getTangentialRestriction());
}

TEST_F(RestrictionFacadeTest, NarrowingAndDestroy) {
  const std::string part = First<NSModelFoundation::SimpleBodyPart>();
  // Allocated with new because destroy deletes it at the end of the test; the handles are all
  // non-owning, so nothing else does.
  auto* direction = new pp::DirectionRestriction(part, 2, Vector3d(0, 1, 0), 0);
  const IRestriction any(direction, false);
  EXPECT_EQ(IDirectionRestriction(any).getObject(), direction);
  // Narrowing to the wrong kind does not throw. The handle's own level becomes invalid while its
  // IRestriction level still refers to the direction restriction, so the two isValid calls differ.
  const IFixedPointRestriction wrong(any);
  EXPECT_FALSE(wrong.isValid());
  EXPECT_TRUE(wrong.IRestriction::isValid());
  EXPECT_FALSE(ITorsoAngleRestriction(any).isValid());

  // destroy deletes the kernel restriction (the leak checker sees one left
  // behind); afterwards neither level hands out the deleted object.
  IDirectionRestriction d(direction, false);
  IRestriction& as_base = d;
  // Called through the base reference to show that the derived level is emptied as well. The
  // handles any and wrong were built on the same object and are not asked again after this.
  as_base.destroy();
  EXPECT_FALSE(d.IRestriction::isValid());
  EXPECT_FALSE(d.isValid());
  EXPECT_EQ(d.getObject(), nullptr);
  EXPECT_FALSE(IDirectionRestriction(as_base).isValid());
}

// One grasp type "CUP" in a private installation: a value, a direction, a
// second value and a geometry.
class ExtendedGraspFacadeTest : public ::testing::Test {
 protected:
  ExtendedGraspFacadeTest()
      : installation_(ini_.write("korvelng.ini",
                                 "RUNTIME \"" + korvel_test::SourceDir() +
                                     "/runtime\"\n"
                                     "ERR_MSG \"$RUNTIME/msg\"\n"
                                     "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                     "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                     "GRASP_POSTURE_PATH \"" +
                                     dir_.path() + "\"\nEXTENDED_GRASP_FILE_PATH \"" + dir_.path() +
                                     "\"\nSHRINK_INFO_PATH \"" + dir_.path() + "\"\n")) {
    // Drops parameters cached under an earlier installation, so that they are read through this
    // one. The destructor does the same for the tests that follow.
    NumericalParamFile::resetCache();
    const std::string head =
        "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";
    const std::string tail = "</KORVELModelNode>";
    dir_.write("ExtendedGraspTypes.info", head +
                                              "<BList TYPE=\"EXTENDEDGRASPTYPELIST\"><MTypeList>"
                                              "<MType ID=\"CUP\" FILE=\"cup.def\"/>"
                                              "</MTypeList></BList>" +
                                              tail);
    std::string cup = head + "<BGrasp TYPE=\"EXTENDEDGRASPTYPE\"><MShrinkInfo SHRINK=\"NO\"/>";
    // The order of this list fixes the indices the test uses: 0 and 2 are values, 1 is a
    // direction, 3 is a geometry.
    for (const char* kind : {"VALUE", "DIRECTION", "VALUE", "GEOMETRY"}) {
      cup += std::string("<MParameterValue ID=\"") + kind + "\" LABEL=\"L_" + kind + "\"/>";
    }
    dir_.write("cup.def", cup + "<MGraspType GRASPTYPE=\"PRESS\" ACTIVATE=\"0\"/></BGrasp>" + tail);
  }
  ~ExtendedGraspFacadeTest() override { NumericalParamFile::resetCache(); }

  // Both directories must stay declared before installation_, whose initialiser writes the ini
  // file into one and puts the path of the other into its text.
  korvel_test::TempDir ini_;
  korvel_test::TempDir dir_;
  korvel_test::KernelInstallation installation_;
};

TEST_F(ExtendedGraspFacadeTest, ParametersByIndexAndKind) {
  pp::ExtendedGraspRestriction cup(1, "CUP");
  IExtendedGraspRestriction g(&cup, false);
  // Each failure arrives converted, and nothing is stored by a refused set.
  const struct {
    const char* what;
    std::function<void()> call;
    int error;
  } failures[] = {
      {"no value at all yet", [&] { g.getTargetValue(0); }, 50045},
      {"no geometry at all yet", [&] { g.getTargetGeometry(3); }, 50045},
      {"index past the list", [&] { g.setTargetValue(4, 1.0); }, 50032},
      {"negative index", [&] { g.setTargetGeometry(-1, "G"); }, 50032},
      {"a direction set as value", [&] { g.setTargetValue(1, 1.0); }, 50033},
      {"a value set as direction", [&] { g.setTargetVector(0, Vector3d(1, 0, 0)); }, 50033},
      {"a value set as geometry", [&] { g.setTargetGeometry(2, "G"); }, 50033},
  };
  // Runs before any target is set, because the first two rows expect 50045 from a restriction that
  // holds none. With four parameters, index 4 is the first one past the list.
  for (const auto& f : failures) EXPECT_EQ(ErrorOf(f.call), f.error) << f.what;

  g.setTargetValue(0, 25.0);
  g.setTargetVector(1, Vector3d(0, 3, 4));
  g.setTargetGeometry(3, "Handle");
  EXPECT_EQ(g.getTargetValue(0), 25.0);
  EXPECT_EQ(g.getTargetVector(1), cup.getTargetVector(1));
  EXPECT_EQ(g.getTargetGeometry(3), "Handle");
  // Parameter 0 has a value by now, so the code is 50046 and no longer the 50045 of an entirely
  // empty restriction.
  EXPECT_EQ(ErrorOf([&] { g.getTargetValue(2); }), 50046);  // that value has no target yet
  EXPECT_EQ(ErrorOf([&] { g.getTargetVector(0); }), 50033);
}

}  // namespace KORVEL_UNITY_ID
