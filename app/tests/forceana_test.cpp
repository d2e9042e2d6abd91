// The force analysis window on the standard Man: the field checks with
// their bounds, a static strain time of 0 refused by the computation, a
// frequency the window takes and the force model refuses, no direction,
// and the value against the force model called directly.
#include "app/analysis/forceana.h"

#include <string>

#include <gtest/gtest.h>

#include "app/shell/manikincreate.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvdirselect.h"
#include "misc/tools/force_model.h"

namespace forceana_test {

class ForceAnaTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_UpdateForceAna(), 0);
    PressBox(1);
  }
  DM_ID F(const char* name) { return Id((std::string("W_KV_ForceAnalysis.") + name).c_str()); }
  void Set(const char* name, const char* text) { BdmSetString(F(name), DMA_content, 0, text); }
  std::string Result() { return BdmGetStringEx(F("GB_Analysis.ET_Result"), DMA_content, 0, 0); }
  std::string Shown() { return shown_.lines.empty() ? "" : shown_.lines[0]; }
  static std::string Message(long n) {
    const char* t = KV_GetStringFromISA(("TX_KV_ERR_" + std::to_string(n)).c_str());
    return t ? t : "";
  }
  void Direction(double x, double y, double z) {
    const double v[3] = {x, y, z};
    ASSERT_EQ(KV_DirSelectSetVector(F("GB_Analysis.GB_ForceDirection"), v), 0);
  }
};

TEST_F(ForceAnaTest, FieldChecksKeepTheirBounds) {
  struct Case {
    const char* field;
    const char* text;
    int (*check)();
    long message;  // 0: accepted
  } cases[] = {
      {"GB_Characteristic.ET_Age", "19.9", KV_ForceAnaValidateAge, 368},
      {"GB_Characteristic.ET_Age", "60.1", KV_ForceAnaValidateAge, 368},
      {"GB_Characteristic.ET_Age", "60", KV_ForceAnaValidateAge, 0},
      {"GB_Characteristic.ET_Age", "old", KV_ForceAnaValidateAge, 368},
      {"GB_JobKindStat.ET_JobStrainTime", "0.05", KV_ForceAnaValidateJobStrTime, 376},
      {"GB_JobKindStat.ET_JobStrainTime", "10", KV_ForceAnaValidateJobStrTime, 0},
      {"GB_JobKindDyn.ET_JobDuration", "481", KV_ForceAnaValidateJobDuration, 370},
      {"GB_JobKindDyn.ET_JobDuration", "1", KV_ForceAnaValidateJobDuration, 0},
      {"GB_JobKindDyn.ET_JobFrequency", "0.5", KV_ForceAnaValidateJobFrequency, 369},
      {"GB_JobKindDyn.ET_JobFrequency", "25000", KV_ForceAnaValidateJobFrequency, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    shown_.lines.clear();
    BdmSetBoolean(F(c.field), DMA_focus, 0, 0);
    Set(c.field, c.text);
    EXPECT_EQ(c.check(), c.message ? 1 : 0);
    EXPECT_EQ(Shown(), c.message ? Message(c.message) : "");
    if (c.message) {
      EXPECT_TRUE(BdmGetBoolean(F(c.field), DMA_focus, 0));
    }
  }
}

TEST_F(ForceAnaTest, TheComputationRefusesWhatTheWindowOrTheModelDoesNotTake) {
  Direction(1, 0, 0);
  // A static job's strain time must lie above 0.
  Set("GB_JobKindStat.ET_JobStrainTime", "0");
  EXPECT_EQ(KV_ComputeForceOrMoment(), 1);
  EXPECT_EQ(Shown(), Message(376));
  // A dynamic job with frequency 5 passes the window and not the model.
  Set("GB_JobKindStat.ET_JobStrainTime", "1");
  KV_SetMTItem(F("MT_JobKind"), 2);
  Set("GB_JobKindDyn.ET_JobFrequency", "5");
  EXPECT_EQ(KV_ForceAnaValidateJobFrequency(), 0);
  shown_.lines.clear();
  EXPECT_EQ(KV_ComputeForceOrMoment(), 1);
  EXPECT_EQ(Shown(), Message(369));
  EXPECT_EQ(Result(), "");
  // A force without a direction.
  KV_SetMTItem(F("MT_JobKind"), 1);
  ASSERT_EQ(KV_DirSelectClearVector(F("GB_Analysis.GB_ForceDirection")), 0);
  EXPECT_EQ(KV_ComputeForceOrMoment(), 1);
  EXPECT_EQ(Shown(), Message(43));
}

TEST_F(ForceAnaTest, TheValueIsTheForceModels) {
  Direction(0, 1, 0);
  Set("GB_Characteristic.ET_Age", "45.7");
  KV_SetMTItem(F("GB_Characteristic.MT_Fitness"), 4);
  KV_SetMTItem(F("GB_Characteristic.MT_ActiveHand"), 0);
  Set("GB_JobKindStat.ET_JobStrainTime", "2");
  ASSERT_EQ(KV_ComputeForceOrMoment(), 0) << Shown();
  const double gravity[3] = {0, 0, -1}, direction[3] = {0, 1, 0};
  tKraftErgebnis expected{};
  ASSERT_EQ(InitialisiereKraftmodul(man_), 0);
  // Man, whole years, fitness +1, the left hand; static: 10 × and 1 × strain.
  ASSERT_EQ(BerechneKraft(man_, 0, 45, 1, 0, gravity, KRAFT_TYPE_FORCE, direction, 0, 1, 20.0, 2.0,
                          1, &expected),
            0);
  char text[40];
  StrFromDoubleDP(text, sizeof text, expected.acceptable, 2);
  EXPECT_EQ(Result(), text);
  EXPECT_GT(expected.acceptable, 0);
  // A dynamic moment.
  KV_SetMTItem(F("MT_JobKind"), 2);
  KV_SetMTItem(F("MT_Analysis"), 2);
  Set("GB_JobKindDyn.ET_JobFrequency", "200");
  Set("GB_JobKindDyn.ET_JobDuration", "120");
  KV_SetMTItem(F("GB_JobKindDyn.MT_JobComplexity"), 2);
  ASSERT_EQ(KV_ComputeForceOrMoment(), 0) << Shown();
  ASSERT_EQ(BerechneKraft(man_, 0, 45, 1, 0, gravity, KRAFT_TYPE_MOMENT, direction, 1, 2, 120.0,
                          200.0, 2, &expected),
            0);
  StrFromDoubleDP(text, sizeof text, expected.acceptable, 2);
  EXPECT_EQ(Result(), text);
  // A posture change empties the result.
  BdmSetBoolean(Id("W_KV_ForceAnalysis"), DMA_visible, 0, 1);
  EXPECT_EQ(KV_ForceAnaClearResult(), 0);
  EXPECT_EQ(Result(), "");
}

// A child manikin closes the window with message 171.
TEST_F(ForceAnaTest, AChildClosesTheWindow) {
  tManDefinition definition{GENDER_CHILD, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_CHILD;
  typology.nation = NATION_USA;
  typology.childAge = 72;
  typology.accelerationYear = 2012;
  long child = 0;
  ASSERT_EQ(KV_CreateManikin("Child", &definition, &typology, "", &child), 0);
  BdmSetBoolean(Id("W_KV_ForceAnalysis"), DMA_visible, 0, 1);
  EXPECT_EQ(KV_UpdateForceAna(), 171);
  EXPECT_EQ(Shown(), Message(171));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_ForceAnalysis"), DMA_visible, 0));
}

}  // namespace forceana_test
