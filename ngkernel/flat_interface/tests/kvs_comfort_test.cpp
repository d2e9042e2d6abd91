// Comfort through the flat interface: the comfort records, the models that
// support comfort values, filling from a discomfort file whose values are
// known and from the force-based evaluation (against the kernel's own
// region values), and the reference comfort of a manikin.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "ngkernel/common_code/ergonomics/discomfort.h"
#include "ngkernel/common_code/ergonomics/force_based_discomfort.h"
#include "ngkernel/flat_interface/kvs_discomf.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using kvs_test::KvsSession;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

constexpr double kDefault = 8.0;

Manikin Facade(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }

long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const InterfaceException& e) {
    return e.getErrorcode();
  }
  return 0;
}

// The eleven values of a record: the regions, then health, comfort and
// fatigue.
std::vector<double> Values(const tComfort& c) {
  std::vector<double> v(c.regions, c.regions + c.count);
  v.insert(v.end(), {c.health, c.comfort, c.fatigue});
  return v;
}

void SetModelName(long id, const std::string& name) {
  Facade(id).getObject()->getAttrList().addAttribute(
      new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPostureModel, name), true);
}

class KvsComfortTest : public KvsSession {
 protected:
  KvsComfortTest() : id_(Create("Driver")) { NSKorvel::Discomfort::resetInstance(); }
  ~KvsComfortTest() override { NSKorvel::Discomfort::resetInstance(); }
  long Joint(const char* name) { return KvsId::getId(Facade(id_).findJoint(name)); }

  const long id_;
};

TEST_F(KvsComfortTest, RecordsAreInitialisedFreedAndCopied) {
  const KvsDiscomf& d = KvsDiscomf::getInstance();
  EXPECT_EQ(KvsDiscomf::getDiscomfortDefaultValue(), kDefault);
  ASSERT_EQ(d.getRegions().size(), 8u);
  EXPECT_EQ(d.getRegions()[3], "Gesaesz");
  tComfort c;
  d.initDiscomfort(c, true, kDefault);
  ASSERT_EQ(c.count, 8);
  EXPECT_EQ(Values(c), std::vector<double>(11, kDefault));
  d.freeDiscomfort(c);
  EXPECT_EQ(c.regions, nullptr);
  d.freeDiscomfort(c);  // a second free does nothing
  d.initDiscomfort(c, false, 0.5);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.regions, nullptr);
  EXPECT_EQ(c.comfort, 0.5);

  // The manikin's reference: none before the first store; a record of
  // another count is refused and the stored values stay.
  KvsMan& man = KvsInterf::getInstance().getKvsManikin(id_);
  tComfort out;
  d.initDiscomfort(out, true, 0.0);
  EXPECT_FALSE(man.hasReferenceComfort());
  EXPECT_EQ(ErrorOf([&] { man.getReferenceComfort(out); }), 90029);
  tComfort in;
  d.initDiscomfort(in, true, 0.0);
  for (int i = 0; i < 8; ++i) in.regions[i] = i + 0.25;
  in.health = 1, in.comfort = 2, in.fatigue = 3;
  man.setReferenceComfort(in);
  tComfort other{3, in.regions, 7, 7, 7};
  EXPECT_EQ(ErrorOf([&] { man.setReferenceComfort(other); }), 90017);
  man.getReferenceComfort(out);
  EXPECT_EQ(Values(out), Values(in));
  EXPECT_NE(out.regions, in.regions);  // the destination keeps its own array
  tComfort shorter{3, out.regions, 0, 0, 0};
  EXPECT_EQ(ErrorOf([&] { man.getReferenceComfort(shorter); }), 90017);
  d.freeDiscomfort(in);
  d.freeDiscomfort(out);
}

// Which posture models support comfort values, the user-defined one by its
// base; beyond the fixed list, every probability-based model the
// installation ships discomfort definitions for (the standing model, the
// seat-height variants of H30), and none the installation has none for.
TEST_F(KvsComfortTest, ComfortIsValidForTheModelsThatSupportIt) {
  const long shoulder = Joint("GSR");
  const struct {
    long model;
    bool user;  // derive the user-defined model from it
    long valid;
  } rows[] = {
      {PM_CAR, false, 1}, {PM_VAN, false, 1},     {PM_FORCE, false, 1},    {PM_PASSENGER, false, 1},
      {PM_H30, false, 1}, {PM_CC0, false, 1},     {PM_STANDING, false, 1}, {PM_FORMULA_1, false, 0},
      {PM_H30, true, 1},  {PM_STANDING, true, 0}, {PM_CAR, true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.model << (row.user ? " user" : ""));
    if (KVS_SetPostureModel(id_, row.model) != KVSERR_OK) {
      SetModelName(id_, KvsEnum::mapPostureModel(row.model));  // a model not shipped
    }
    if (row.user) {
      ASSERT_EQ(KVS_SetOptimalAngle(id_, shoulder, DOF_X, 3), KVSERR_OK);
      long model = 0;
      ASSERT_EQ(KVS_GetPostureModel(id_, &model), KVSERR_OK);
      ASSERT_EQ(model, PM_USERDEF);
    }
    long valid = -1;
    ASSERT_EQ(KVS_IsComfortValid(id_, &valid), KVSERR_OK);
    EXPECT_EQ(valid, row.valid);
  }
  for (const auto& [name, shipped] :
       std::vector<std::pair<std::string, long>>{{"h30_250", 1}, {"h30_350", 1}, {"sthre", 0}}) {
    SetModelName(id_, name);
    long valid = -1;
    ASSERT_EQ(KVS_IsComfortValid(id_, &valid), KVSERR_OK);
    EXPECT_EQ(valid, shipped) << name;
  }
  SetModelName(id_, "");
  long valid = -1;
  EXPECT_EQ(KVS_IsComfortValid(id_, &valid), KVSERR_OK);
  EXPECT_EQ(valid, 0);
  EXPECT_EQ(KVS_IsComfortValid(id_, nullptr), KVSERR_NULL_POINTER);
  valid = -1;
  EXPECT_EQ(KVS_IsComfortValid(4711, &valid), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(valid, 0);
}

// A discomfort file naming some of the record's values with constant
// functions: those values are the constants, the others stay at 8.0.  The
// shipped files name none of them: every value 8.0.
TEST_F(KvsComfortTest, ProbabilityModelsFillTheValuesTheyName) {
  ASSERT_EQ(KVS_SetPostureModel(id_, PM_H30), KVSERR_OK);
  tComfort c;
  ASSERT_EQ(KVS_CalcComfort(id_, &c), KVSERR_OK);
  EXPECT_EQ(Values(c), std::vector<double>(11, kDefault));
  MemFreeF2(&c.regions, __FILE__, __LINE__);
  // None of those 8.0 values is known: nothing computed them.
  long known = -1;
  ASSERT_EQ(KVS_CalcComfortKnown(id_, &c, &known), KVSERR_OK);
  EXPECT_EQ(known, 0);
  EXPECT_EQ(Values(c), std::vector<double>(11, kDefault));
  MemFreeF2(&c.regions, __FILE__, __LINE__);
  EXPECT_EQ(KVS_CalcComfortKnown(id_, &c, nullptr), KVSERR_NULL_POINTER);

  // The installation with a discomfort directory of our own.
  const std::string dir = temp_.path() + "/discomfort";
  std::filesystem::create_directories(dir);
  auto function = [](const std::string& name, double value) {
    return "<MDiscomfort::BodyPartFunc ConstPart=\"" + std::to_string(value) +
           "\"><BDiscomfort::Func Name=\"" + name + "\"/></MDiscomfort::BodyPartFunc>";
  };
  std::ofstream(dir + "/h30.comf")
      << "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
         "<MDiscomfort>"
      << function("Nacken", 0.25) << function("Unrelated", 0.9) << function("Linker Arm", 2.5)
      << function("Bequemlichkeit", 1.5) << function("Gesundheit", 4.0)
      << "</MDiscomfort></KORVELModelNode>";
  std::ifstream in(korvel_test::SourceDir() + "/runtime/korvelng.ini");
  std::ostringstream ini;
  std::string line;
  while (std::getline(in, line)) {
    ini << (line.rfind("DISCOMFORT", 0) == 0 ? "DISCOMFORT \"" + dir + "\"" : line) << "\n";
  }
  const korvel_test::ScopedEnv env("KORVELNG_INI_FILE", temp_.write("korvelng.ini", ini.str()));
  NSModelFoundation::PathMap::reset();
  NSKorvel::Discomfort::resetInstance();

  ASSERT_EQ(KVS_CalcComfort(id_, &c), KVSERR_OK);
  std::vector<double> expected(11, kDefault);
  expected[0] = 0.25;  // Nacken
  expected[6] = 2.5;   // Linker Arm
  expected[8] = 4.0;   // health
  expected[9] = 1.5;   // comfort
  EXPECT_EQ(Values(c), expected);
  MemFreeF2(&c.regions, __FILE__, __LINE__);
  // Known are exactly the values the file names.
  ASSERT_EQ(KVS_CalcComfortKnown(id_, &c, &known), KVSERR_OK);
  EXPECT_EQ(Values(c), expected);
  EXPECT_EQ(known, KVS_COMFORT_KNOWN_REGION(0) | KVS_COMFORT_KNOWN_REGION(6) |
                       KVS_COMFORT_KNOWN_HEALTH | KVS_COMFORT_KNOWN_COMFORT);
  MemFreeF2(&c.regions, __FILE__, __LINE__);
  // A reference stored from them knows the same.
  ASSERT_EQ(KVS_SetReferenceComfort(id_), KVSERR_OK);
  long available = 0, referenceKnown = -1;
  ASSERT_EQ(KVS_GetReferenceComfortKnown(id_, &available, &c, &referenceKnown), KVSERR_OK);
  EXPECT_EQ(available, 1);
  EXPECT_EQ(referenceKnown, known);
  EXPECT_EQ(Values(c), expected);
  MemFreeF2(&c.regions, __FILE__, __LINE__);
  NSKorvel::Discomfort::resetInstance();
  NSModelFoundation::PathMap::reset();
}

// The values a record has no place for are listed by name, in byte-wise
// order, with their values and the reference's; the record's own names are
// not among them.  The shipped H30 definitions: the eight LUBA joint
// motions; the force-based model: none; no model: refused.
TEST_F(KvsComfortTest, FurtherValuesAreListedByNameWithTheirReference) {
  auto listed = [&](long id) {
    std::vector<std::pair<std::string, double>> out;
    long count = -1;
    EXPECT_EQ(KVS_GetComfortValueCount(id, &count), KVSERR_OK);
    for (long k = 0; k < count; ++k) {
      char* name = nullptr;
      double value = -1;
      EXPECT_EQ(KVS_CalcComfortValue(id, k, &name, &value), KVSERR_OK);
      out.emplace_back(name != nullptr ? name : "(null)", value);
      kvsFreeString(&name);
    }
    return out;
  };
  ASSERT_EQ(KVS_SetPostureModel(id_, PM_H30), KVSERR_OK);
  const auto shipped = listed(id_);
  ASSERT_EQ(shipped.size(), 8u);
  for (std::size_t k = 0; k < shipped.size(); ++k) {
    EXPECT_EQ(shipped[k].first.rfind("LUBA ", 0), 0u) << shipped[k].first;
    if (k > 0) EXPECT_LT(shipped[k - 1].first, shipped[k].first);
  }
  ASSERT_EQ(KVS_SetPostureModel(id_, PM_FORCE), KVSERR_OK);
  EXPECT_TRUE(listed(id_).empty());

  const std::string dir = temp_.path() + "/discomfort";
  std::filesystem::create_directories(dir);
  auto function = [](const std::string& name, double value) {
    return "<MDiscomfort::BodyPartFunc ConstPart=\"" + std::to_string(value) +
           "\"><BDiscomfort::Func Name=\"" + name + "\"/></MDiscomfort::BodyPartFunc>";
  };
  std::ofstream(dir + "/h30.comf")
      << "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
         "<MDiscomfort>"
      << function("Zeta", 3.0) << function("Nacken", 0.25) << function("Alpha", 1.5)
      << function("Bequemlichkeit", 2.0) << "</MDiscomfort></KORVELModelNode>";
  std::ifstream in(korvel_test::SourceDir() + "/runtime/korvelng.ini");
  std::ostringstream ini;
  std::string line;
  while (std::getline(in, line)) {
    ini << (line.rfind("DISCOMFORT", 0) == 0 ? "DISCOMFORT \"" + dir + "\"" : line) << "\n";
  }
  const korvel_test::ScopedEnv env("KORVELNG_INI_FILE", temp_.write("korvelng.ini", ini.str()));
  NSModelFoundation::PathMap::reset();
  NSKorvel::Discomfort::resetInstance();
  ASSERT_EQ(KVS_SetPostureModel(id_, PM_H30), KVSERR_OK);
  const std::vector<std::pair<std::string, double>> own{{"Alpha", 1.5}, {"Zeta", 3.0}};
  EXPECT_EQ(listed(id_), own);
  for (long index : {-1L, 2L}) {
    char* name = reinterpret_cast<char*>(1);
    double value = -1;
    EXPECT_EQ(KVS_CalcComfortValue(id_, index, &name, &value), KVSERR_INVALID_PARAMETER);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(value, 0);
  }

  // No reference yet; then one, kept by name; a record's name is not
  // among them.
  long available = -1;
  double value = -1;
  ASSERT_EQ(KVS_GetReferenceComfortValue(id_, "Zeta", &available, &value), KVSERR_OK);
  EXPECT_EQ(available, 0);
  ASSERT_EQ(KVS_SetReferenceComfort(id_), KVSERR_OK);
  for (const auto& [name, held, expected] : std::vector<std::tuple<const char*, long, double>>{
           {"Zeta", 1, 3.0}, {"Alpha", 1, 1.5}, {"Nacken", 0, 0}, {"Missing", 0, 0}}) {
    ASSERT_EQ(KVS_GetReferenceComfortValue(id_, name, &available, &value), KVSERR_OK);
    EXPECT_EQ(available, held) << name;
    EXPECT_EQ(value, expected) << name;
  }
  EXPECT_EQ(KVS_GetReferenceComfortValue(id_, nullptr, &available, &value), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetReferenceComfortValue(4711, "Zeta", &available, &value),
            KVSERR_NO_ACTIVE_MANIKIN);
  NSKorvel::Discomfort::resetInstance();
  NSModelFoundation::PathMap::reset();

  SetModelName(id_, "");
  long count = -1;
  EXPECT_EQ(KVS_GetComfortValueCount(id_, &count), KVSERR_INVALID_POSTURE_MODEL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(KVS_GetComfortValueCount(id_, nullptr), KVSERR_NULL_POINTER);
}

// The force-based model: each region 8 times the kernel's value, comfort
// the largest of them, health and fatigue 0.
TEST_F(KvsComfortTest, ForceBasedComfortIsEightTimesTheRegionLoads) {
  ASSERT_EQ(KVS_SetPostureModel(id_, PM_FORCE), KVSERR_OK);
  const t3DAngle bent{0, 60, 0};
  ASSERT_EQ(KVS_MoveJoint(id_, Joint("GSR"), &bent, AM_ABSOLUTE), KVSERR_OK);
  tComfort c;
  long known = -1;
  ASSERT_EQ(KVS_CalcComfortKnown(id_, &c, &known), KVSERR_OK);
  ASSERT_EQ(c.count, 8);
  // Health and fatigue the force-based model never computes.
  EXPECT_EQ(known & (KVS_COMFORT_KNOWN_HEALTH | KVS_COMFORT_KNOWN_FATIGUE), 0);
  EXPECT_NE(known & KVS_COMFORT_KNOWN_COMFORT, 0);
  const NSKorvel::ForceBasedDiscomfort kernel;
  const auto& man = *Facade(id_).getObject();
  double largest = 0;
  int rated = 0;
  for (int i = 0; i < 8; ++i) {
    const std::string& region = KvsDiscomf::getInstance().getRegions()[i];
    const auto* f = kernel.find(region);
    ASSERT_NE(f, nullptr) << region;
    double value = 0;
    try {
      value = f->getValue(man);
    } catch (const NSModelFoundation::BaseException&) {
      // No strength data for a joint of the region: not rated.
      EXPECT_EQ(c.regions[i], kDefault) << region;
      EXPECT_EQ(known & KVS_COMFORT_KNOWN_REGION(i), 0) << region;
      continue;
    }
    EXPECT_NE(known & KVS_COMFORT_KNOWN_REGION(i), 0) << region;
    ++rated;
    EXPECT_DOUBLE_EQ(c.regions[i], 8.0 * value) << region;
    largest = std::max(largest, c.regions[i]);
  }
  EXPECT_GE(rated, 2);  // both legs at least
  EXPECT_GT(largest, 0.0);
  EXPECT_EQ(c.comfort, largest);
  EXPECT_EQ(c.health, 0.0);
  EXPECT_EQ(c.fatigue, 0.0);
  MemFreeF2(&c.regions, __FILE__, __LINE__);
}

// The reference comfort: none before it is set; a second set replaces the
// first; without posture model the calls fail with 2121, the computed
// record holding its 8.0 values.
TEST_F(KvsComfortTest, ReferenceComfortIsStoredAndReplaced) {
  long available = -1;
  tComfort c{5, reinterpret_cast<double*>(&available), 1, 1, 1};
  ASSERT_EQ(KVS_GetReferenceComfort(id_, &available, &c), KVSERR_OK);
  EXPECT_EQ(available, 0);
  long known = -1;
  ASSERT_EQ(KVS_GetReferenceComfortKnown(id_, &available, &c, &known), KVSERR_OK);
  EXPECT_EQ(known, 0) << "no reference, nothing known";
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.regions, nullptr);
  EXPECT_EQ(c.comfort, 0.0);

  ASSERT_EQ(KVS_SetPostureModel(id_, PM_FORCE), KVSERR_OK);
  ASSERT_EQ(KVS_SetReferenceComfort(id_), KVSERR_OK);
  tComfort first;
  ASSERT_EQ(KVS_CalcComfort(id_, &first), KVSERR_OK);
  const t3DAngle bent{0, 40, 0};
  ASSERT_EQ(KVS_MoveJoint(id_, Joint("GHUL"), &bent, AM_ABSOLUTE), KVSERR_OK);
  tComfort second;
  ASSERT_EQ(KVS_CalcComfort(id_, &second), KVSERR_OK);
  ASSERT_NE(Values(first), Values(second));
  ASSERT_EQ(KVS_SetReferenceComfort(id_), KVSERR_OK);
  ASSERT_EQ(KVS_GetReferenceComfort(id_, &available, &c), KVSERR_OK);
  EXPECT_EQ(available, 1);
  const std::vector<double> stored = Values(second);
  EXPECT_EQ(Values(c), stored);
  for (tComfort* r : {&c, &first, &second}) MemFreeF2(&r->regions, __FILE__, __LINE__);

  SetModelName(id_, "");
  tComfort failed;
  EXPECT_EQ(KVS_CalcComfort(id_, &failed), KVSERR_INVALID_POSTURE_MODEL);
  EXPECT_EQ(Values(failed), std::vector<double>(11, kDefault));
  MemFreeF2(&failed.regions, __FILE__, __LINE__);
  EXPECT_EQ(KVS_SetReferenceComfort(id_), KVSERR_INVALID_POSTURE_MODEL);
  ASSERT_EQ(KVS_GetReferenceComfort(id_, &available, &c), KVSERR_OK);
  EXPECT_EQ(Values(c), stored);  // the failure kept the stored one
  MemFreeF2(&c.regions, __FILE__, __LINE__);
  SetModelName(id_, "stehsymm");  // a model name with no model behind it
  EXPECT_EQ(KVS_CalcComfort(id_, &failed), KVSERR_INVALID_POSTURE_MODEL);
  MemFreeF2(&failed.regions, __FILE__, __LINE__);

  EXPECT_EQ(KVS_CalcComfort(id_, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetReferenceComfort(id_, nullptr, &c), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetReferenceComfort(id_, &available, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcComfort(4711, &failed), KVSERR_NO_ACTIVE_MANIKIN);
  MemFreeF2(&failed.regions, __FILE__, __LINE__);
  EXPECT_EQ(KVS_SetReferenceComfort(4711), KVSERR_NO_ACTIVE_MANIKIN);
}

}  // namespace KORVEL_UNITY_ID
