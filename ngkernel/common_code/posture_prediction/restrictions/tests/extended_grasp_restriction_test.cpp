// The extended grasp restriction on fixture grasp description files in a
// private installation, with the fixture hands: the file readers and the
// variant choice, parameters, building and filling the sub-restrictions,
// the stored form, and the hand shrink on the index finger.
#include "ngkernel/common_code/posture_prediction/restrictions/extended_grasp_restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "testsupport/fixture_hand.h"
#include "testsupport/kernel_installation.h"

namespace NSCommonCode {
namespace NSPosturePrediction {
// Reaches the private helpers that have their own rules.
struct ExtendedGraspTestAccess {
  // getParameterIDs() is private, so this struct works only as a friend of
  // ExtendedGraspRestriction; renaming it or moving it to another namespace breaks the access.
  static std::vector<int> ids(const std::string& s) {
    return ExtendedGraspRestriction::getParameterIDs(s);
  }
};
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::ModelFile;
using Ext = ExtendedGraspRestriction;

// Each fixture file starts with kHead and ends with kTail, which closes the root element that
// kHead opens; the content goes in between.
const std::string kHead =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";
const std::string kTail = "</KORVELModelNode>";

// The saved form of `object` as a member element ("M" + its class name).
std::string Member(const NSModelFoundation::Storable& object) {
  // Saving through the class itself keeps the fixtures in step with the real stored form. The
  // saved object is a base element "<B...", while a list of sub-restrictions holds members
  // "<M...", so only that letter has to change in the opening and closing tags.
  std::string xml = SaveToString(object, ModelFile::Plain);
  const std::string name = object.getClassNameForObject();
  const auto open = xml.find("<B" + name);
  const auto close = xml.rfind("</B" + name + ">");
  std::string element;
  // An object without child elements is saved self-closed, so there is no closing tag to find; the
  // element then ends at the first "/>" after its start, and the 2 keeps these two characters.
  if (close == std::string::npos) {
    element = xml.substr(open, xml.find("/>", open) + 2 - open);
  } else {
    // The closing tag is the name plus four characters, "</B" and ">". Counted from the end, its B
    // sits at size - name - 2: in "</BPoint>", 9 characters with a name of 5, that is index 2.
    element = xml.substr(open, close + name.size() + 4 - open);
    element.replace(element.size() - name.size() - 2, 1, "M");
  }
  element[1] = 'M';
  return element;
}

// `ids` holds parameter indexes joined by "+", or nothing when the restriction takes no parameter.
// Both hands are written side by side, and the grasp reads only the side of its own hand.
std::string Sub(const std::string& ids, const std::string& left, const std::string& right) {
  return "<MSubRestriction PARAMETERID=\"" + ids + "\"><MLeftHandRestriction>" + left +
         "</MLeftHandRestriction><MRightHandRestriction>" + right +
         "</MRightHandRestriction></MSubRestriction>";
}

// The position of an entry in `params` is the index that the setters and PARAMETERID use: in
// knob.def, 3 is the GEOMETRY entry. The label is made from the type, so parameters of the same
// type share one.
std::string Definition(const std::string& shrink, const std::vector<std::string>& params,
                       const std::string& variants, const std::string& type = "EXTENDEDGRASPTYPE") {
  std::string text =
      kHead + "<BGrasp TYPE=\"" + type + "\"><MShrinkInfo SHRINK=\"" + shrink + "\"/>";
  for (const std::string& p : params) {
    text += "<MParameterValue ID=\"" + p + "\" LABEL=\"L_" + p + "\"/>";
  }
  return text + variants + "</BGrasp>" + kTail;
}

// std::to_string writes six decimals, which is enough for the joint angles used here. An empty
// list gives a valid posture that sets no joint.
std::string PostureFile(const std::vector<std::pair<std::string, double>>& values) {
  std::string text = kHead + "<BPosture><BDOFBackup-double->";
  for (const auto& v : values) {
    text += "<MDOFInfo Name=\"" + v.first + "\" Value=\"" + std::to_string(v.second) + "\"/>";
  }
  return text + "<MAttrList/></BDOFBackup-double-></BPosture>" + kTail;
}

// The joint attributes count from 1, so two joints give DOFCOUNT="2" with DOF1 and DOF2.
// SKINPOINT1 and SKINPOINT2 name the two points whose distance the shrink adjusts.
std::string ShrinkEntry(const std::vector<std::string>& dofs, const std::string& a,
                        const std::string& b) {
  std::string text = "<MEntry DOFCOUNT=\"" + std::to_string(dofs.size()) + "\"";
  for (std::size_t k = 0; k < dofs.size(); ++k) {
    text += " DOF" + std::to_string(k + 1) + "=\"" + dofs[k] + "\"";
  }
  return text + " SKINPOINT1=\"" + a + "\" SKINPOINT2=\"" + b + "\"/>";
}

class ExtendedGraspTest : public ::testing::Test {
 protected:
  // The posture, grasp description and shrink paths all lead to dir_, so a test can replace any of
  // these files with one dir_.write(). Messages, model definitions and numerical parameters still
  // come from the source tree.
  ExtendedGraspTest()
      : installation_(ini_.write("korvelng.ini",
                                 "RUNTIME \"" + korvel_test::SourceDir() +
                                     "/runtime\"\n"
                                     "ERR_MSG \"$RUNTIME/msg\"\n"
                                     "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                     "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                     "GRASP_POSTURE_PATH \"" +
                                     dir_.path() + "\"\nEXTENDED_GRASP_FILE_PATH \"" + dir_.path() +
                                     "\"\nSHRINK_INFO_PATH \"" + dir_.path() + "\"\n")),
        manikin_(korvel_test::MakeFixtureHands()) {
    // The cache outlives a single test, so it is emptied here; otherwise parameters read under
    // another test's installation could be used.
    NSModelFoundation::NumericalParamFile::resetCache();
    // The geometry name stays empty on purpose: the build puts in the name given for the GEOMETRY
    // parameter.
    const TargetRestriction target_l("GHAL", "", false), target_r("GHAR", "", false);
    const DirectionRestriction dir_l("HAL", 2, Vector3d(0, 0, 1), 0),
        dir_r("HAR", 2, Vector3d(0, 0, 1), 0);
    const StiffDOFRestriction stiff_l("WristL-x", 0.1), stiff_r("WristR-x", 0.1);
    // "3+2" refers to the surface name at index 3 and the spare value at index 2 of knob.def.
    target_ = Sub("3+2", Member(target_l), Member(target_r));
    // "0+1" refers to the grip size and the grip axis. The axis (0, 0, 1) given above is a
    // placeholder that the build replaces with parameter 1.
    direction_ = Sub("0+1", Member(dir_l), Member(dir_r));
    // With no parameter index the stiff restriction keeps its own 0.1, which is the wrist angle
    // the binding test expects later.
    stiff_ = Sub("", Member(stiff_l), Member(stiff_r));
    stiff_with_id_ = Sub("1", Member(stiff_l), Member(stiff_r));

    // SHRINK points to shrink.def, which is not written here: shrinkGrasp() writes it with the
    // wanted mode, so that type can be used only after that call.
    dir_.write("ExtendedGraspTypes.info", kHead +
                                              "<BList TYPE=\"EXTENDEDGRASPTYPELIST\"><MTypeList>"
                                              "<MType ID=\"KNOB\" FILE=\"knob.def\"/>"
                                              "<MType ID=\"PLAIN\" FILE=\"plain.def\"/>"
                                              "<MType ID=\"KNOB\" FILE=\"other.def\"/>"
                                              "<MType ID=\"ANGLE\" FILE=\"angle.def\"/>"
                                              "<MType ID=\"NOVARIANT\" FILE=\"novariant.def\"/>"
                                              "<MType ID=\"TWOINSIDE\" FILE=\"two.def\"/>"
                                              "<MType ID=\"WRONGTYPE\" FILE=\"wrong.def\"/>"
                                              "<MType ID=\"SHRINK\" FILE=\"shrink.def\"/>"
                                              "</MTypeList></BList>" +
                                              kTail);
    // Grip size, grip axis, a spare value, the contact surface; three
    // variants from 0, 20 and 40 mm.
    dir_.write(
        "knob.def",
        Definition("YES", {"VALUE", "DIRECTION", "VALUE", "GEOMETRY"},
                   "<MGraspType GRASPTYPE=\"GRIP_WITH_TWO_FINGERS_A\" ACTIVATE=\"0\">" + stiff_ +
                       "</MGraspType>"
                       "<MGraspType GRASPTYPE=\"GRIP_WITH_HAND\" ACTIVATE=\"20\">" +
                       target_ + direction_ + stiff_ +
                       "</MGraspType>"
                       "<MGraspType GRASPTYPE=\"SURROUND_WITH_HAND\" ACTIVATE=\"40\">" +
                       direction_ + "</MGraspType>"));
    // The only variant starts at 10 and there is no VALUE parameter to compare with it; the copy
    // test shows that the variant is taken all the same.
    dir_.write("plain.def", Definition("yes", {},
                                       "<MGraspType GRASPTYPE=\"PRESS\" ACTIVATE=\"10\">" + stiff_ +
                                           "</MGraspType>"));
    dir_.write("angle.def", Definition("NO", {"VALUE", "ANGLE", "GEOMETRY"},
                                       "<MGraspType GRASPTYPE=\"PRESS\" ACTIVATE=\"0\"/>"));
    dir_.write("novariant.def", Definition("NO", {}, ""));
    // Only the left side holds two restrictions, so the error shows up only when the file is read
    // for the left hand.
    dir_.write("two.def",
               Definition("NO", {},
                          "<MGraspType GRASPTYPE=\"PRESS\" ACTIVATE=\"0\">"
                          "<MSubRestriction PARAMETERID=\"\"><MLeftHandRestriction>" +
                              Member(stiff_l) + Member(stiff_l) +
                              "</MLeftHandRestriction><MRightHandRestriction>" + Member(stiff_r) +
                              "</MRightHandRestriction></MSubRestriction></MGraspType>"));
    dir_.write("wrong.def", Definition("NO", {}, "", "EXTENDEDGRASPLIST"));
    // Hand postures: GRIP_WITH_HAND opens the index, SURROUND_WITH_HAND
    // closes it, GRIP_WITH_TWO_FINGERS_A puts its second joint at the
    // upper limit.
    dir_.write("RGP_GripWithHand.RDT", PostureFile({{"IndexR1-y", 0.0}, {"IndexR2-y", 0.0}}));
    dir_.write("LGP_GripWithHand.RDT", PostureFile({{"IndexL1-y", 0.0}, {"IndexL2-y", 0.0}}));
    dir_.write("RGP_SurroundWithHand.RDT", PostureFile({{"IndexR1-y", 1.5}, {"IndexR2-y", 1.7}}));
    dir_.write("RGP_GripWithTwoFingersA.RDT",
               PostureFile({{"IndexR1-y", 0.2}, {"IndexR2-y", 1.8}}));
    dir_.write("RGP_Press.RDT", PostureFile({}));
    // Both index joints may move, and the distance is measured between the same two points that
    // gripDistance() uses.
    writeShrinkList(ShrinkEntry({"IndexR1-y", "IndexR2-y"}, "GHAR", "GD1R"));
  }

  // The right hand's entries of every grasp mode of the fixtures.
  void writeShrinkList(const std::string& right_entries) {
    // `right_entries` goes in unchecked, so the error tests can pass none or too many. PRESS is
    // not listed, and the left side is the same in each mode. Each call replaces the whole list.
    std::string text = kHead + "<BShrink>";
    for (const char* mode : {"GRIP_WITH_HAND", "SURROUND_WITH_HAND", "GRIP_WITH_TWO_FINGERS_A"}) {
      text += std::string("<MMode GRASPTYPE=\"") + mode + "\"><MLeftHandData>" +
              ShrinkEntry({"IndexL1-y", "IndexL2-y"}, "GHAL", "GD1L") +
              "</MLeftHandData><MRightHandData>" + right_entries + "</MRightHandData></MMode>";
    }
    dir_.write("ShrinkInfoList.info", text + "</BShrink>" + kTail);
  }

  // A knob grasp of the right hand with every parameter set.
  std::unique_ptr<Ext> knob(double size) {
    auto r = std::make_unique<Ext>(1, "KNOB");
    r->updateManRef(manikin_.get());
    r->setTargetValue(0, size);
    r->setTargetVector(1, Vector3d(0, 3, 4));
    r->setTargetValue(2, 7.0);
    // Setting the geometry starts the build, so it has to come last: values set after it would
    // reach the sub-restrictions only at the next build. With a size of 25 the build picks the
    // variant from 20.
    r->setTargetGeometry(3, "Surface");
    return r;
  }

  // A shrinking grasp of the right hand with one variant of hand grasp mode
  // `mode`, built with the grip distance `d`.
  std::unique_ptr<Ext> shrinkGrasp(const std::string& mode, double d) {
    // The definition has to be on disk before the grasp is constructed, because the constructor
    // already reads it. A threshold of 0 makes this variant fit any distance used here.
    dir_.write("shrink.def", Definition("YES", {"VALUE", "GEOMETRY"},
                                        "<MGraspType GRASPTYPE=\"" + mode + "\" ACTIVATE=\"0\">" +
                                            stiff_ + "</MGraspType>"));
    auto r = std::make_unique<Ext>(1, "SHRINK");
    r->updateManRef(manikin_.get());
    r->setTargetValue(0, d);
    // This starts the build and leaves the shrink pending. "Surface" does not have to exist, as
    // the only sub-restriction is a stiff joint that uses no geometry.
    r->setTargetGeometry(1, "Surface");
    return r;
  }

  // Reads the present posture of the manikin, so the result changes as soon as a joint of the
  // index finger is set.
  double gripDistance() {
    return dist(manikin_->findRef<BodyPoint>("GHAR").getWorldCoordinates(),
                manikin_->findRef<BodyPoint>("GD1R").getWorldCoordinates());
  }
  std::vector<std::string> subClasses(const Ext& r) {
    std::vector<std::string> out;
    for (const auto& sub : r.getSubRestrictionEntries()) {
      out.push_back(sub.first->getClassNameForObject());
    }
    return out;
  }

  // Members are initialised in this order and destroyed in reverse. The directories must come
  // first because installation_ uses both paths, and the manikin must come after the installation
  // it is created under.
  korvel_test::TempDir ini_;
  korvel_test::TempDir dir_;
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
  std::string target_, direction_, stiff_, stiff_with_id_;
};

// PPError() yields the error number and the name of the class that raised it. Numbers of this
// class start at 50000, so Code(34) stands for 50034.
const std::pair<long, std::string> Code(long n) { return {50000 + n, "ExtendedGraspRestriction"}; }

TEST_F(ExtendedGraspTest, ListsAndDefinitions) {
  // Only the list file is read here: the order and the duplicate are kept, and entries appear even
  // when their definition is refused later or does not exist yet.
  EXPECT_EQ(Ext::getAvailableGraspTypes(),
            (std::vector<std::string>{"KNOB", "PLAIN", "KNOB", "ANGLE", "NOVARIANT", "TWOINSIDE",
                                      "WRONGTYPE", "SHRINK"}));
  // The first of two entries with the same ID.
  const auto info = Ext::getParameterInfo("KNOB");
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[1], std::make_pair(Ext::Direction, std::string("L_DIRECTION")));
  EXPECT_EQ(info[3], std::make_pair(Ext::Geometry, std::string("L_GEOMETRY")));
  // An unknown parameter type is left out here, refused when building.
  const auto angle = Ext::getParameterInfo("ANGLE");
  // The file declares VALUE, ANGLE and GEOMETRY. With ANGLE left out, GEOMETRY moves from index 2
  // to 1, so positions in this result match the setter indexes only when all types are known.
  ASSERT_EQ(angle.size(), 2u);
  EXPECT_EQ(angle[1].first, Ext::Geometry);
  EXPECT_EQ(PPError([] { Ext(0, "ANGLE"); }), Code(2));
  EXPECT_EQ(PPError([] { Ext(0, "NOSUCH"); }), Code(34));
  EXPECT_EQ(PPError([] { Ext::getParameterInfo("NOSUCH"); }), Code(34));
  EXPECT_EQ(PPError([] { Ext(0, "WRONGTYPE"); }), Code(41));
  // The same call succeeded above, so the failure also shows that the list is read again on each
  // call and not kept from the first.
  dir_.write("ExtendedGraspTypes.info",
             kHead + "<BList TYPE=\"EXTENDEDGRASPTYPE\"><MTypeList/></BList>" + kTail);
  EXPECT_EQ(PPError([] { Ext::getAvailableGraspTypes(); }), Code(42));
}

TEST_F(ExtendedGraspTest, VariantChoiceAndSides) {
  // (value, hand grasp mode, sub-restriction classes) for variants from 0,
  // 20 and 40.
  const struct {
    // The variant with the highest threshold not above the value is taken: 25 gives the one from
    // 20, and 40 already gives the one from 40. A value below all thresholds, such as -1, falls
    // back to the first variant.
    double value;
    const char* mode;
    std::vector<std::string> classes;
  } cases[] = {
      {-1, "GRIP_WITH_TWO_FINGERS_A", {"StiffDOFRestriction"}},
      {25, "GRIP_WITH_HAND", {"TargetRestriction", "DirectionRestriction", "StiffDOFRestriction"}},
      {40, "SURROUND_WITH_HAND", {"DirectionRestriction"}},
  };
  for (const auto& c : cases) {
    Ext r(1, "KNOB");
    ModelFile file(dir_.path() + "/knob.def");
    // Called directly, this creates the chosen variant without any parameter being set. The flag
    // selects the side of the file, true for the left hand.
    r.createRestrictionsFromFile(file.getTopNode(), false, c.value);
    EXPECT_EQ(r.getShrinkGraspType(), c.mode) << c.value;
    EXPECT_EQ(subClasses(r), c.classes) << c.value;
  }
  // The side of the hand: the left hand's target binds GHAL.
  Ext left(0, "KNOB");
  ModelFile file(dir_.path() + "/knob.def");
  left.createRestrictionsFromFile(file.getTopNode(), true, 25);
  EXPECT_EQ(dynamic_cast<TargetRestriction*>(left.getSubRestrictionEntries()[0].first)
                ->getBodyObjectName(),
            "GHAL");
  // The index text is stored next to the sub-restriction as written in the file; it is split
  // later, when parameters are filled in.
  EXPECT_EQ(left.getSubRestrictionEntries()[0].second, "3+2");

  // No variant: 18; two restrictions in a side: 19.
  Ext none(0, "NOVARIANT");
  ModelFile empty(dir_.path() + "/novariant.def");
  EXPECT_EQ(PPError([&] { none.createRestrictionsFromFile(empty.getTopNode(), true, 0); }),
            Code(18));
  Ext two(0, "TWOINSIDE");
  ModelFile doubled(dir_.path() + "/two.def");
  EXPECT_EQ(PPError([&] { two.createRestrictionsFromFile(doubled.getTopNode(), true, 0); }),
            Code(19));
  // A grasp type without parameters builds on copying; "yes" is no shrink.
  Ext plain(1, "PLAIN");
  // Construction alone never builds. With no GEOMETRY parameter no setter can start the build
  // either, which leaves copying to do it.
  EXPECT_TRUE(plain.getSubRestrictionEntries().empty());
  std::unique_ptr<Ext> copy(plain.clone());
  EXPECT_EQ(subClasses(*copy), std::vector<std::string>{"StiffDOFRestriction"});
  EXPECT_FALSE(copy->isShrinkPending());
}

TEST_F(ExtendedGraspTest, ParameterAccessAndIds) {
  const struct {
    const char* text;
    std::vector<int> ids;
  } id_cases[] = {{"2", {2}}, {"0+3", {0, 3}}, {"", {}}, {"1++2", {1, 2}}, {"x", {0}}};
  // Empty pieces between separators are dropped, so "1++2" gives two indexes. Text that is not a
  // number reads as 0, so it ends up naming the first parameter.
  for (const auto& c : id_cases) {
    EXPECT_EQ(ExtendedGraspTestAccess::ids(c.text), c.ids) << c.text;
  }

  Ext r(1, "KNOB");
  // Getters: empty map before range, range before type, type before entry.
  EXPECT_EQ(PPError([&] { r.getTargetValue(9); }), Code(45));
  EXPECT_EQ(PPError([&] { r.getTargetVector(1); }), Code(45));
  EXPECT_EQ(PPError([&] { r.getTargetGeometry(3); }), Code(45));
  // Valid indexes are 0 to 3. Setters check the range first (32) and then the declared type (33):
  // index 1 is a DIRECTION and takes no value.
  EXPECT_EQ(PPError([&] { r.setTargetValue(4, 1); }), Code(32));
  EXPECT_EQ(PPError([&] { r.setTargetValue(-1, 1); }), Code(32));
  EXPECT_EQ(PPError([&] { r.setTargetValue(1, 1); }), Code(33));
  EXPECT_EQ(PPError([&] { r.setTargetVector(0, Vector3d(1, 0, 0)); }), Code(33));
  EXPECT_EQ(PPError([&] { r.setTargetGeometry(2, "G"); }), Code(33));
  Counter counter;
  r.addListener(&counter, Restriction::kRestrictionModified);
  r.setTargetValue(0, 25);
  r.setTargetValue(0, 30);  // replaces the first value
  EXPECT_EQ(counter.count, 2);
  // The counter was declared after r and is destroyed before it, so it is removed here to leave r
  // no pointer to a dead listener.
  r.removeListener(&counter);
  EXPECT_EQ(r.getTargetValue(0), 30);
  EXPECT_EQ(PPError([&] { r.getTargetValue(7); }), Code(32));
  EXPECT_EQ(PPError([&] { r.getTargetValue(1); }), Code(33));
  // Index 2 is a VALUE and the value map is no longer empty, but this entry was never set; that
  // case has its own code.
  EXPECT_EQ(PPError([&] { r.getTargetValue(2); }), Code(46));
  r.setTargetVector(1, Vector3d(0, 3, 4));
  r.setTargetValue(2, 7);
  // Three of the four parameters are set and still nothing is built, because the geometry is
  // missing.
  EXPECT_TRUE(r.getSubRestrictionEntries().empty());
  r.setTargetGeometry(3, "Surface");
  EXPECT_EQ(r.getTargetGeometry(3), "Surface");
  EXPECT_EQ(subClasses(r).size(), 3u);  // the 30 mm variant
  // Values set afterwards change no sub-restriction until the next build.
  r.setTargetVector(1, Vector3d(1, 0, 0));
  const auto* direction =
      dynamic_cast<DirectionRestriction*>(r.getSubRestrictionEntries()[1].first);
  ASSERT_NE(direction, nullptr);
  // 0.6 is 3/5 from the earlier vector (0, 3, 4); the vector set after the build would give 0.
  EXPECT_NEAR(direction->getDirection().y(), 0.6, 1e-12);
}

TEST_F(ExtendedGraspTest, SubRestrictionsAreFilledAndBound) {
  std::unique_ptr<Ext> r = knob(25);
  // The target "Surface" does not exist yet: bound to the manikin, not to
  // the geometry.
  EXPECT_EQ(r->getStatus(manikin_.get()), 3);
  // The archive is shared by the whole process, so the object must be deleted again at the end of
  // the check. Adding it does not bind it; updateGeomRef() looks the name up.
  GeometryArchive::getInstance().addGeometryObject(new Point("Surface", Point3d(0, 0, -30)));
  r->updateGeomRef();
  EXPECT_EQ(r->getStatus(manikin_.get()), 0);
  ASSERT_EQ(subClasses(*r).size(), 3u);
  const auto& subs = r->getSubRestrictionEntries();
  EXPECT_EQ(dynamic_cast<TargetRestriction*>(subs[0].first)->getGeomObjName(), "Surface");
  EXPECT_EQ(dynamic_cast<TargetRestriction*>(subs[0].first)->getBodyObjectName(), "GHAR");
  const Vector3d d = dynamic_cast<DirectionRestriction*>(subs[1].first)->getDirection();
  EXPECT_NEAR(d.x(), 0.0, 1e-12);
  EXPECT_NEAR(d.y(), 0.6, 1e-12);  // normalised
  EXPECT_NEAR(d.z(), 0.8, 1e-12);
  // The stiff restriction adds no values. It takes part through the fixed joints instead, which is
  // why WristR-x appears in getFixedDOFs().
  EXPECT_EQ(r->getNumOfValues(), subs[0].first->getNumOfValues() + subs[1].first->getNumOfValues());
  EXPECT_EQ(r->getFixedDOFs(), DOFSet{DOF(*manikin_, "WristR-x")});
  r->applyFixedDOFs();
  EXPECT_DOUBLE_EQ(DOF(*manikin_, "WristR-x").getCurrentValue(), 0.1);
  EXPECT_TRUE(r->getInfluencingDOFs().count(DOF(*manikin_, "WristR-z")));
  EXPECT_TRUE(r->isRelevantForLowerHalf());  // the stiff DOF restriction always is
  // Status, values and fixed joints can be queried without running the shrink; only isFulfilled()
  // does that.
  EXPECT_TRUE(r->isShrinkPending());
  // The grasp refers to "Surface" through its target, so it goes before the geometry is deleted.
  r.reset();
  GeometryArchive::getInstance().deleteGeometryObject("Surface");

  // A new restriction has nothing to take part with.
  Ext fresh(1, "KNOB");
  fresh.updateManRef(manikin_.get());
  // The manikin is set, yet with no sub-restriction built the grasp counts as not bound. It also
  // reports itself fulfilled, having nothing to violate.
  EXPECT_EQ(fresh.getStatus(manikin_.get()), 2);
  EXPECT_FALSE(fresh.isRelevantForLowerHalf());
  EXPECT_TRUE(fresh.isFulfilled());
  EXPECT_EQ(fresh.getNumOfValues(), 0);
}

TEST_F(ExtendedGraspTest, BuildErrorsLeaveTheRestrictionOutOfThePrediction) {
  // (contents of the 25 mm variant, expected code)
  const struct {
    // Indexes 0 to 3 are VALUE, DIRECTION, VALUE, GEOMETRY. A target needs at least one index (27)
    // and a geometry among them (28); 9 and -1 lie outside the range (32); a stiff joint accepts
    // no parameter (38).
    std::string variant;
    long code;
  } cases[] = {
      {Sub("+", "<MTargetRestriction/>", Member(TargetRestriction("GHAR", "", false))), 27},
      {Sub("0+2", "", Member(TargetRestriction("GHAR", "", false))), 28},
      {Sub("9", "", Member(TargetRestriction("GHAR", "", false))), 32},
      {Sub("-1", "", Member(TargetRestriction("GHAR", "", false))), 32},
      {Sub("2", "", Member(StiffDOFRestriction("WristR-x", 0))), 38},
  };
  for (const auto& c : cases) {
    // Both variants begin with the same valid stiff restriction. In the second it is built before
    // the faulty entry is reached, so there is something left to find after the error.
    dir_.write("knob.def", Definition("NO", {"VALUE", "DIRECTION", "VALUE", "GEOMETRY"},
                                      "<MGraspType GRASPTYPE=\"PRESS\" ACTIVATE=\"0\">" + stiff_ +
                                          "</MGraspType>"
                                          "<MGraspType GRASPTYPE=\"PRESS\" ACTIVATE=\"20\">" +
                                          stiff_ + c.variant + "</MGraspType>"));
    Ext r(1, "KNOB");
    r.updateManRef(manikin_.get());
    r.setTargetValue(0, 25);
    r.setTargetVector(1, Vector3d(0, 0, 1));
    r.setTargetValue(2, 1);
    // First the small variant: built and consistent.
    r.setTargetValue(0, 5);
    r.setTargetGeometry(3, "G");
    ASSERT_EQ(r.getStatus(manikin_.get()), 0) << c.variant;
    // Setting a value does not rebuild, so this line cannot fail; the error comes from the next
    // geometry setter, even though the name is unchanged.
    r.setTargetValue(0, 25);
    EXPECT_EQ(PPError([&] { r.setTargetGeometry(3, "G"); }), Code(c.code)) << c.variant;
    // The status was 0 after the first build, so a failed rebuild also withdraws a grasp that had
    // been working.
    EXPECT_EQ(r.getStatus(manikin_.get()), 2) << c.variant;  // out of the prediction
    EXPECT_FALSE(r.getSubRestrictionEntries().empty());      // the ones built so far stay
  }
  // Without the value of parameter 0 a shrinking grasp cannot choose.
  dir_.write("knob.def",
             Definition("YES", {"GEOMETRY"}, "<MGraspType GRASPTYPE=\"PRESS\" ACTIVATE=\"0\"/>"));
  // Parameter 0 is a GEOMETRY here, so there is no grip size to compare with the thresholds or to
  // shrink to.
  Ext r(1, "KNOB");
  EXPECT_EQ(PPError([&] { r.setTargetGeometry(0, "G"); }), Code(26));
}

TEST_F(ExtendedGraspTest, StoredFormCopyAndOrder) {
  std::unique_ptr<Ext> r = knob(25);
  const std::string xml = SaveToString(*r, ModelFile::Plain);
  EXPECT_NE(xml.find("HandType=\"RIGHT_HAND\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("GraspType=\"KNOB\""), std::string::npos);
  EXPECT_NE(xml.find("<MGeometryMap><MEntry "), std::string::npos) << xml;
  EXPECT_NE(xml.find("Data=\"Surface\""), std::string::npos) << xml;
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<Ext> back = RoundTrip<Ext>(*r, method);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getHandType(), 1);
    EXPECT_EQ(back->getTargetValue(0), 25);
    EXPECT_EQ(back->getTargetValue(2), 7);
    // The vector is stored as it was set: 4, not the normalised 0.8 that the direction restriction
    // receives.
    EXPECT_NEAR(back->getTargetVector(1).z(), 4, 1e-12);
    EXPECT_EQ(back->getTargetGeometry(3), "Surface");
    EXPECT_EQ(subClasses(*back), subClasses(*r));
    EXPECT_TRUE(back->isShrinkPending());
    EXPECT_EQ(back->getShrinkGraspType(), "GRIP_WITH_HAND");
  }
  std::unique_ptr<Ext> copy(r->clone());
  EXPECT_EQ(subClasses(*copy), subClasses(*r));
  // Copies own separate sub-restrictions, so either grasp can be destroyed or rebuilt without
  // touching the other.
  EXPECT_NE(copy->getSubRestrictionEntries()[0].first, r->getSubRestrictionEntries()[0].first);
  // The copy stays bound to the manikin, and as "Surface" is not in the archive in this test, only
  // the geometry is missing.
  EXPECT_EQ(copy->getStatus(manikin_.get()), 3);
  EXPECT_TRUE(copy->isShrinkPending());

  std::string bad = xml;
  bad.replace(bad.find("RIGHT_HAND"), 10, "THIRD_HAND");
  ModelFile file(bad, ModelFile::StringIO);
  EXPECT_EQ(PPError([&] { r->restore(file.getTopNode()); }), Code(6));

  // The order goes by hand, then by grasp type name, then by creation. The left hand comes first,
  // KNOB precedes PLAIN, and the two equal grasps stay distinct because k_right was created first.
  Ext b_left(0, "KNOB"), a_right(1, "PLAIN"), k_right(1, "KNOB"), k_right2(1, "KNOB");
  std::set<const Restriction*, Restriction::LessRestrPointer> set{&k_right2, &a_right, &k_right,
                                                                  &b_left};
  EXPECT_EQ(std::vector<const Restriction*>(set.begin(), set.end()),
            (std::vector<const Restriction*>{&b_left, &k_right, &k_right2, &a_right}));
}

TEST_F(ExtendedGraspTest, ShrinkClosesTheFingerToTheGripDistance) {
  // Distances the index reaches, from postures of the fixture finger.
  std::vector<double> reachable;
  // The targets are measured on the finger itself, so each can be reached within its limits. The
  // angles lie between the open posture (0, 0) and the closed one (1.5, 1.7).
  for (auto [q1, q2] : {std::pair{0.3, 0.4}, std::pair{0.9, 1.1}, std::pair{1.3, 1.6}}) {
    DOF(*manikin_, "IndexR1-y").setCurrentValue(q1);
    DOF(*manikin_, "IndexR2-y").setCurrentValue(q2);
    reachable.push_back(gripDistance());
  }
  for (double d : reachable) {
    // Starting from both ends makes the search work in both directions: from the open hand it must
    // close the finger, from the closed hand it must open it.
    for (const char* start : {"GRIP_WITH_HAND", "SURROUND_WITH_HAND"}) {  // open, closed
      std::unique_ptr<Ext> r = shrinkGrasp(start, d);
      ASSERT_TRUE(r->isShrinkPending());
      // isFulfilled() changes the manikin while a shrink is pending: it applies the hand posture,
      // moves the listed joints until the distance fits, and then clears the flag.
      EXPECT_TRUE(r->isFulfilled());
      EXPECT_FALSE(r->isShrinkPending());
      EXPECT_NEAR(gripDistance(), d, 0.1) << d << " from " << start;
    }
  }
  // Already at the distance: only the hand posture changes.
  DOF(*manikin_, "IndexR1-y").setCurrentValue(0);
  DOF(*manikin_, "IndexR2-y").setCurrentValue(0);
  const double open = gripDistance();
  // The extra 0.05 is within the 0.1 that the checks above allow, so no search step is needed.
  // Exact zeros afterwards show that the posture replaced the 0.7 and nothing moved the joints
  // again.
  std::unique_ptr<Ext> r = shrinkGrasp("GRIP_WITH_HAND", open + 0.05);
  DOF(*manikin_, "IndexR1-y").setCurrentValue(0.7);
  r->isFulfilled();
  EXPECT_EQ(DOF(*manikin_, "IndexR1-y").getCurrentValue(), 0.0);
  EXPECT_EQ(DOF(*manikin_, "IndexR2-y").getCurrentValue(), 0.0);
  // The shrink runs once per build.
  DOF(*manikin_, "IndexR1-y").setCurrentValue(0.7);
  r->isFulfilled();
  EXPECT_EQ(DOF(*manikin_, "IndexR1-y").getCurrentValue(), 0.7);

  // Out of reach: the search ends (at most three reductions) as near as
  // the limits allow.
  std::unique_ptr<Ext> far = shrinkGrasp("GRIP_WITH_HAND", 1.0);
  far->isFulfilled();
  // The distance stays more than 0.1 away from the wanted 1.0, yet no error is raised and the
  // shrink counts as done, so later calls do not try again.
  EXPECT_GT(gripDistance(), 1.1);
  EXPECT_FALSE(far->isShrinkPending());
}

TEST_F(ExtendedGraspTest, ShrinkErrorsKeepItPending) {
  std::string six;
  for (int i = 0; i < 6; ++i) six += ShrinkEntry({"IndexR1-y"}, "GHAR", "GD1R");
  // (right-hand entries, hand grasp mode, expected code)
  const struct {
    // No entry and six entries both give 36. An unknown joint gives 22 and an unknown skin point
    // 23, even when the rest of the entry is valid.
    std::string entries;
    const char* mode;
    long code;
  } cases[] = {
      // The second index joint starts at its upper limit.
      {ShrinkEntry({"IndexR2-y"}, "GHAR", "GD1R"), "GRIP_WITH_TWO_FINGERS_A", 39},
      {six, "GRIP_WITH_HAND", 36},
      {"", "GRIP_WITH_HAND", 36},
      {ShrinkEntry({"IndexR1-y", "NoSuch-y"}, "GHAR", "GD1R"), "GRIP_WITH_HAND", 22},
      {ShrinkEntry({"IndexR1-y"}, "GHAR", "Nowhere"), "GRIP_WITH_HAND", 23},
  };
  for (const auto& c : cases) {
    writeShrinkList(c.entries);
    // The wanted 1.0 is out of the finger's reach, so the start posture can never satisfy it and
    // the shrink cannot finish early without using the entries.
    std::unique_ptr<Ext> r = shrinkGrasp(c.mode, 1.0);
    EXPECT_EQ(PPError([&] { r->isFulfilled(); }), Code(c.code)) << c.entries;
    EXPECT_TRUE(r->isShrinkPending());
  }
  // A grasp mode the shrink list lacks: 37; without a manikin: 1; an
  // unknown hand grasp mode is the grasp restriction's name error.
  dir_.write("ShrinkInfoList.info", kHead + "<BShrink/>" + kTail);
  std::unique_ptr<Ext> r = shrinkGrasp("GRIP_WITH_HAND", 5);
  EXPECT_EQ(PPError([&] { r->isFulfilled(); }), Code(37));
  // After the failed attempt the shrink is still pending, so the next call runs it again and now
  // stops at the missing manikin.
  r->updateManRef(nullptr);
  EXPECT_EQ(PPError([&] { r->isFulfilled(); }), Code(1));
  EXPECT_TRUE(r->isShrinkPending());
  // The build accepts an unknown mode name; it fails only when the shrink asks for the hand
  // posture. The error then carries the class name GraspRestriction, so Code() cannot be used
  // here.
  std::unique_ptr<Ext> odd = shrinkGrasp("GRIP_WITH_FOOT", 5);
  EXPECT_EQ(PPError([&] { odd->isFulfilled(); }),
            std::make_pair(50006L, std::string("GraspRestriction")));
}

}  // namespace KORVEL_UNITY_ID
