// User-model files and the kernel: manikins created and adjusted from a
// file, joint limits, export and the round trip, and the function
// interface's results.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "base/str.h"
#include "misc/palomir/palomir_functions.h"
#include "misc/palomir/palomir_user_model.h"
#include "misc/tests/palomir_test_document.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

std::string Document(const std::string& anthropometric, const std::string& motor = "",
                     const std::string& vision = "", const std::string& gender = "male",
                     const std::string& age = "18-70") {
  return korvel_test::UserModelDocument(anthropometric, motor, vision, gender, age);
}

// Builds one joint element with one movement, the angle written with six decimals (60 becomes
// "60.000000"). A side wraps it in a group that carries leftRight; without a side the element
// stands alone.
std::string Movement(const std::string& joint, const std::string& movement, double angle,
                     const std::string& side = "") {
  const std::string element = "<" + joint + "><" + movement +
                              " measureUnits=\"degrees\" maxValue=\"" + std::to_string(angle) +
                              "\"/></" + joint + ">";
  return side.empty() ? element : "<g leftRight=\"" + side + "\">" + element + "</g>";
}

// Adds file writing, import and access to limits and measures to the kernel session. The helpers
// free what the kernel allocates, so the tests work with plain values.
class UserModelKernel : public kvs_test::KvsSession {
 protected:
  // With the default name each call replaces the previous file, so a returned path has to be
  // imported before the next Write if its content matters.
  std::string Write(const std::string& content, const std::string& name = "model.usi") {
    return temp_.write(name, content);
  }
  // Every body measure of the manikin by generic name (mm).
  static std::map<std::string, double> Measures(long id) {
    std::map<std::string, double> measures;
    tListObject object{};
    // A failure gives an empty map; a later at() then throws and fails the test instead of
    // comparing zeros.
    if (KVS_CalcBodyMeasures(id, BMD_ALL_MEASURES, &object.bodyMeasIds) != KVSERR_OK)
      return measures;
    for (int i = 0; i < object.bodyMeasIds.count; ++i) {
      char* name = nullptr;
      if (KVS_MapId2Name(id, MPM_BODYMEAS, object.bodyMeasIds.ids[i], OF_GENERIC, &name) ==
          KVSERR_OK) {
        // The map copies the name, so the kernel's string can be freed at once.
        measures[name] = object.bodyMeasIds.values[i];
        StrFreeF2(&name, __FILE__, __LINE__);
      }
    }
    DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
    return measures;
  }
  // Limits are indexed as dofLimits[axis][bound], with bound 0 for the lower and 1 for the upper
  // one. EXPECT is used because ASSERT cannot return from a function with a result.
  static t3DDof Limits(long id, const char* joint) {
    long jointId = 0;
    t3DDof limits{};
    EXPECT_EQ(KVS_MapName2Id(id, MPM_JOINT, joint, &jointId), KVSERR_OK) << joint;
    EXPECT_EQ(KVS_GetJointAngleLimits(id, jointId, &limits), KVSERR_OK) << joint;
    return limits;
  }
  // A failing ASSERT leaves just this helper; the calling test goes on.
  static void SetLimits(long id, const char* joint, long dof, double min, double max) {
    long jointId = 0;
    long outside = 0;
    ASSERT_EQ(KVS_MapName2Id(id, MPM_JOINT, joint, &jointId), KVSERR_OK);
    ASSERT_EQ(KVS_SetJointAngleLimits(id, jointId, dof, min, max, &outside), KVSERR_OK);
  }
  // Returns the manikin's id, or 0 when the import fails; the error code is passed out when the
  // caller asks for it. The joints flag decides whether the file's joint limits are applied.
  long Import(const std::string& file, bool joints = false, int* result = nullptr) {
    long id = 0;
    const int r = importPalomirUserModelFile(file.c_str(), joints, 0, nullptr, &id);
    if (result) *result = r;
    return r == 0 ? id : 0;
  }
};

TEST_F(UserModelKernel, ImportSetsMeasuresAndTheRightSideWins) {
  const long id = Import(Write(Document(
      "<stature measureUnits=\"m\" value=\"1.75\"/>"
      "<upperLimbAnthropometric leftRight=\"left\"><shoulderElbowLength measureUnits=\"cm\" "
      "value=\"33\"/></upperLimbAnthropometric>"
      "<upperLimbAnthropometric leftRight=\"right\"><shoulderElbowLength measureUnits=\"cm\" "
      "value=\"38\"/></upperLimbAnthropometric>",
      "", "", "male", "no such group")));
  ASSERT_GT(id, 0);
  // The kernel measures in mm: 1.75 m is 1750, and 38 cm is 380. It has one shoulder-elbow length
  // for both arms, so the left arm's 33 cm is overwritten by the right arm's value.
  const std::map<std::string, double> measures = Measures(id);
  EXPECT_NEAR(measures.at("KPH"), 1750.0, 0.01);
  EXPECT_NEAR(measures.at("LOAL"), 380.0, 0.01);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(id, &state), KVSERR_OK);
  // The state's shoe model is an allocated string that the caller has to free; the remaining
  // checks do not need it.
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  EXPECT_EQ(state.gender, GENDER_MAN);
  // An age group the importer does not know counts as all ages rather than failing the import.
  EXPECT_EQ(state.ageGroup, AGE_ALL);
  EXPECT_EQ(state.nation, NATION_GERMANY);
  long active = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_EQ(active, id);
}

TEST_F(UserModelKernel, AnActiveManikinOfTheSameSexIsAdjusted) {
  const std::string female =
      Write(Document("<stature measureUnits=\"cm\" value=\"163\"/>", "", "", "female", "30-49"));
  const long woman = Create("W", GENDER_WOMAN);
  ASSERT_GT(woman, 0);
  // The woman is active and of the file's sex, so the import changes her and returns her id: 163
  // cm becomes 1630 mm, and 30-49 the medium age group.
  EXPECT_EQ(Import(female), woman);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(woman, &state), KVSERR_OK);
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  EXPECT_EQ(state.ageGroup, AGE_MEDIUM);
  EXPECT_NEAR(Measures(woman).at("KPH"), 1630.0, 0.01);

  const long man = Create("M", GENDER_MAN);
  ASSERT_GT(man, 0);
  // Now a man is active. The importer makes a new manikin rather than going back to the earlier
  // woman, since just the active one is considered.
  const long created = Import(female);
  ASSERT_GT(created, 0);
  EXPECT_NE(created, man);
  EXPECT_NE(created, woman);
}

TEST_F(UserModelKernel, EveryJointLimitNameSetsItsBound) {
  // One man, adjusted by every import (the active manikin of the file's sex).
  const long man = Create("M", GENDER_MAN);
  ASSERT_GT(man, 0);
  // The importer's own table drives the loop, so a name added there is tested without a change
  // here. Limits pile up on the one man, which does no harm because each bound is checked right
  // after its import.
  for (const auto& entry : PalomirUserModel::jointLimitTable()) {
    const std::string& name = entry.first;
    const PalomirUserModel::DOFInfo& info = entry.second;
    // Joint names joined by underscores form a chain that shares a single limit.
    if (info.jointNames.find('_') != std::string::npos) continue;  // chains below
    // joint-movement[-side]
    const std::string::size_type first = name.find('-');
    const std::string::size_type second = name.find('-', first + 1);
    const std::string joint = name.substr(0, first);
    const std::string movement = name.substr(first + 1, second - first - 1);
    const std::string side = name.substr(second + 1);
    const double angle = 25.0;
    const long id = Import(Write(Document("", Movement(joint, movement, angle, side))), true);
    ASSERT_EQ(id, man) << name;
    // Turns the table's axis constant into an index for dofLimits.
    const int axis = info.dof == DOF_X ? 0 : info.dof == DOF_Y ? 1 : 2;
    const t3DDof limits = Limits(id, info.jointNames.c_str());
    // The comparison yields 1 for an upper bound and 0 for a lower one, which is the index needed.
    // The expected value comes from the conversion function, as the file's angle need not equal
    // the kernel's bound.
    EXPECT_NEAR(limits.dofLimits[axis][info.lowerUpper == PalomirUserModel::DOFInfo::UPPER],
                PalomirUserModel::calcKorvelBoundary(name, angle), 1e-9)
        << name;
  }
}

// Every chain name alone: the limit is split over the chain's joints in
// proportion to their bounds before.
TEST_F(UserModelKernel, EveryChainNameSplitsItsLimit) {
  const long man = Create("M", GENDER_MAN);
  ASSERT_GT(man, 0);
  for (const auto& entry : PalomirUserModel::jointLimitTable()) {
    const std::string& name = entry.first;
    const PalomirUserModel::DOFInfo& info = entry.second;
    if (info.jointNames.find('_') == std::string::npos) continue;
    const std::string::size_type dash = name.find('-');
    const int axis = info.dof == DOF_X ? 0 : info.dof == DOF_Y ? 1 : 2;
    const int bound = info.lowerUpper == PalomirUserModel::DOFInfo::UPPER ? 1 : 0;
    std::vector<std::string> joints;
    std::stringstream split(info.jointNames);
    for (std::string joint; std::getline(split, joint, '_');) joints.push_back(joint);
    // The bounds must be read before the import, which overwrites them, and anew for each name,
    // since earlier names may have changed the same joints.
    std::vector<double> before;
    double sum = 0.0;
    for (const std::string& joint : joints) {
      before.push_back(Limits(man, joint.c_str()).dofLimits[axis][bound]);
      sum += before.back();
    }
    const double angle = 35.0;
    ASSERT_EQ(
        Import(Write(Document("", Movement(name.substr(0, dash), name.substr(dash + 1), angle))),
               true),
        man)
        << name;
    const double b = PalomirUserModel::calcKorvelBoundary(name, angle);
    for (std::size_t i = 0; i < joints.size(); ++i) {
      // Each joint gets the share it had of the old sum: with 20 and 40 before and 60 to split, 60
      // * 20 / 60 = 20 and 60 * 40 / 60 = 40. A sum of 0 would divide by zero, so the limit is
      // then split evenly.
      const double expected = sum != 0.0 ? b * before[i] / sum : b / joints.size();
      EXPECT_NEAR(Limits(man, joints[i].c_str()).dofLimits[axis][bound], expected, 1e-9)
          << name << " " << joints[i];
    }
  }
}

TEST_F(UserModelKernel, ChainsShareTheLimitInProportion) {
  const long id = Create("M", GENDER_MAN);
  ASSERT_GT(id, 0);
  const std::string neck = Write(Document("", Movement("neck", "flexion", 60.0)));
  // The old bounds already add up to 60, so the import has to leave them as they are.
  SetLimits(id, "GHH", DOF_Z, -30.0, 20.0);
  SetLimits(id, "GKH", DOF_Z, -30.0, 40.0);
  ASSERT_EQ(Import(neck, true), id);
  EXPECT_NEAR(Limits(id, "GHH").dofLimits[2][1], 20.0, 1e-9);
  EXPECT_NEAR(Limits(id, "GKH").dofLimits[2][1], 40.0, 1e-9);
  // The sum is now 30, so both bounds double: 60 * 10 / 30 = 20 and 60 * 20 / 30 = 40.
  SetLimits(id, "GHH", DOF_Z, -30.0, 10.0);
  SetLimits(id, "GKH", DOF_Z, -30.0, 20.0);
  ASSERT_EQ(Import(neck, true), id);
  EXPECT_NEAR(Limits(id, "GHH").dofLimits[2][1], 20.0, 1e-9);
  EXPECT_NEAR(Limits(id, "GKH").dofLimits[2][1], 40.0, 1e-9);
  // Bounds that sum to 0: equal shares, never infinite limits.
  SetLimits(id, "GHH", DOF_Z, -30.0, 0.0);
  SetLimits(id, "GKH", DOF_Z, -30.0, 0.0);
  ASSERT_EQ(Import(neck, true), id);
  EXPECT_NEAR(Limits(id, "GHH").dofLimits[2][1], 30.0, 1e-9);
  EXPECT_NEAR(Limits(id, "GKH").dofLimits[2][1], 30.0, 1e-9);

  // A minimum that rises above the maximum takes the maximum with it.
  SetLimits(id, "GSL", DOF_Y, -100.0, 40.0);
  ASSERT_EQ(Import(Write(Document("", Movement("shoulder", "abduction", 150.0, "left"))), true),
            id);
  EXPECT_NEAR(Limits(id, "GSL").dofLimits[1][0], 60.0, 1e-9);
  EXPECT_NEAR(Limits(id, "GSL").dofLimits[1][1], 60.0, 1e-9);
}

TEST_F(UserModelKernel, ExportKeepsWhatItDoesNotWriteAndReadsBack) {
  const long id = Create("M", GENDER_MAN);
  ASSERT_GT(id, 0);
  const std::string target = temp_.file("out.usi");
  // An unknown manikin fails before any file is written.
  EXPECT_EQ(exportPalomirUserModelFile(id + 100, target.c_str()), 1);
  std::ifstream none(target);
  EXPECT_FALSE(none.good());

  ASSERT_EQ(exportPalomirUserModelFile(id, target.c_str()), 0);
  const std::map<std::string, double> measures = Measures(id);
  double mass = 0.0;
  ASSERT_EQ(KVS_CalcBodyMass(id, &mass), KVSERR_OK);
  // python reads the file; every value is the kernel's measure in cm, the
  // weight in kg.
  const std::string check = temp_.write("check.py", R"(
import sys, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
cap = root.find('capabilityModel')
assert cap.find('general/gender').text == 'male', 'gender'
assert cap.find('general/ageGroup').text == '18-70', 'age'
date = root.find('head/version').get('modifDate')
assert len(date.split('/')) == 3, date
out = open(sys.argv[2], 'w')
for child in cap.find('anthropometric'):
    if child.get('leftRight'):
        for p in child:
            out.write('%s-%s-%s %s %s\n' % (child.tag, child.get('leftRight'), p.tag, p.get('measureUnits'), p.get('value')))
    else:
        out.write('%s %s %s\n' % (child.tag, child.get('measureUnits'), child.get('value')))
)");
  const std::string values = temp_.file("values.txt");
  ASSERT_EQ(korvel_test::RunTool({korvel_test::FindTool("python3"), check, target, values}), 0);
  std::ifstream in(values);
  std::map<std::string, std::pair<std::string, double>> written;
  for (std::string name, unit, value; in >> name >> unit >> value;)
    written[name] = {unit, std::stod(value)};
  // The map would merge repeated names, so the count also shows that the 31 names differ.
  ASSERT_EQ(written.size(), 31u);
  EXPECT_EQ(written.at("weight").first, "kg");
  EXPECT_NEAR(written.at("weight").second, mass, 1e-6);
  EXPECT_EQ(written.at("stature").first, "cm");
  EXPECT_NEAR(written.at("stature").second, measures.at("KPH") / 10.0, 1e-6);
  // The kernel has a single foot length, which the export writes for both sides.
  EXPECT_NEAR(written.at("lowerLimbAnthropometric-left-footLength").second,
              measures.at("LFUL") / 10.0, 1e-6);
  EXPECT_NEAR(written.at("lowerLimbAnthropometric-right-footLength").second,
              measures.at("LFUL") / 10.0, 1e-6);

  // A second export into the same file keeps its other sections.
  std::string text = korvel_test::TempDir::read(target);
  // The fresh export leaves the motor section empty. Its element is 8 characters long, the length
  // replaced below.
  const std::string::size_type at = text.find("<motor/>");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 8,
               "<motor><neck><flexion measureUnits=\"degrees\" maxValue=\"45\"/></neck></motor>");
  temp_.write("out.usi", text);
  ASSERT_EQ(exportPalomirUserModelFile(id, target.c_str()), 0);
  // An existing file is updated in place: the neck limit put in by hand would be lost if the
  // export began with an empty document.
  EXPECT_NE(korvel_test::TempDir::read(target).find("maxValue=\"45\""), std::string::npos);

  // Importing the file gives a manikin of the same measures as setting the
  // values directly.
  const long copy = Import(target);
  ASSERT_GT(copy, 0);
  const std::map<std::string, double> again = Measures(copy);
  for (const char* name : {"KPH", "STL", "TU", "LOAL", "LFUL", "UOSU", "LKOT"})
    EXPECT_NEAR(again.at(name), measures.at(name), 0.01) << name;
}

TEST_F(UserModelKernel, ExportWritesStatureInCentimetres) {
  const long id = Create("M", GENDER_MAN);
  ASSERT_GT(id, 0);
  long kph = 0;
  ASSERT_EQ(KVS_MapName2Id(id, MPM_BODYMEAS, "KPH", &kph), KVSERR_OK);
  tListObject object{};
  object.bodyMeasIds.count = 1;
  // The arrays come from the library's allocator because DestroyListObjectCont releases them
  // below.
  object.bodyMeasIds.ids = static_cast<long*>(MemAllocF2(sizeof(long), __FILE__, __LINE__));
  object.bodyMeasIds.values = static_cast<double*>(MemAllocF2(sizeof(double), __FILE__, __LINE__));
  object.bodyMeasIds.ids[0] = kph;
  object.bodyMeasIds.values[0] = 1754.0;
  ASSERT_EQ(KVS_SetMeasures(id, &object.bodyMeasIds), KVSERR_OK);
  DestroyListObjectCont(&object, LT_BODYMEAS_W_IDS);
  const std::string target = temp_.file("stature.usi");
  ASSERT_EQ(exportPalomirUserModelFile(id, target.c_str()), 0);
  // 1754 mm is 175.4 cm, written with six decimals. A missing conversion would show as
  // 1754.000000.
  EXPECT_NE(korvel_test::TempDir::read(target).find("value=\"175.400000\""), std::string::npos);
}

TEST_F(UserModelKernel, ResultsOfTheFunctionInterface) {
  long id = -5;
  int result = 0;
  // The import function gives 4 for an empty gender, 5 for one it does not know and 3 for a file
  // that cannot be read.
  EXPECT_EQ(Import(Write(Document("", "", "", "")), false, &result), 0);
  EXPECT_EQ(result, 4);
  EXPECT_EQ(Import(Write(Document("", "", "", "unisex")), false, &result), 0);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(Import(temp_.file("missing.usi"), false, &result), 0);
  EXPECT_EQ(result, 3);

  double parameters[9];
  // The PALOMIR functions have a numbering of their own: 3 is a null argument, 4 a missing file, 5
  // an eye without acuity and 6 an empty gender.
  EXPECT_EQ(PALOMIR_CreateManikinFromPalomirUserModelFile(nullptr, 0, 0, &id), 3);
  EXPECT_EQ(PALOMIR_CreateManikinFromPalomirUserModelFile("x", 0, 0, nullptr), 3);
  EXPECT_EQ(
      PALOMIR_CreateManikinFromPalomirUserModelFile(temp_.file("missing.usi").c_str(), 0, 1, &id),
      4);
  ASSERT_EQ(PALOMIR_GetVisionFieldParameters(parameters), 0);
  // No vision data has been imported successfully up to here; the failed call above leaves 2.5 as
  // the first parameter.
  EXPECT_EQ(parameters[0], 2.5);
  EXPECT_EQ(PALOMIR_CreateManikinFromPalomirUserModelFile(Write(Document("", "", "", "")).c_str(),
                                                          0, 0, &id),
            6);
  EXPECT_EQ(PALOMIR_CreateManikinFromPalomirUserModelFile(Write(Document("", "", "<eye/>")).c_str(),
                                                          0, 1, &id),
            5);
  const std::string eyes =
      "<eye><visualAcuity>0.4</visualAcuity></eye><eye><visualAcuity>0.6</visualAcuity></eye>";
  ASSERT_EQ(PALOMIR_CreateManikinFromPalomirUserModelFile(Write(Document("", "", eyes)).c_str(), 0,
                                                          1, &id),
            0);
  EXPECT_GT(id, 0);
  ASSERT_EQ(PALOMIR_GetVisionFieldParameters(parameters), 0);
  // The mean acuity of 0.4 and 0.6 is 0.5, and 1 / 0.5 = 2.0.
  EXPECT_DOUBLE_EQ(parameters[0], 2.0);
  const std::string weak = "<eye><visualAcuity>0.05</visualAcuity></eye>";
  ASSERT_EQ(PALOMIR_CreateManikinFromPalomirUserModelFile(Write(Document("", "", weak)).c_str(), 0,
                                                          1, &id),
            0);
  ASSERT_EQ(PALOMIR_GetVisionFieldParameters(parameters), 0);
  // For an acuity of 0.05 the reciprocal would be 20; the parameter is set to -1 instead.
  EXPECT_EQ(parameters[0], -1.0);
}

}  // namespace KORVEL_UNITY_ID
