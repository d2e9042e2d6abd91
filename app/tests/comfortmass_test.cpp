// The comfort window's bars against the kernel's comfort record in both
// modes, the reference, the window hidden without manikin; the body mass
// window's totals and rows against the kernel's mass functions, each update
// keeping to its own columns.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/analysis/bodymass.h"
#include "app/analysis/guicomfort.h"
#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"
#include "base/memory.h"
#include "base/str.h"
#include "korvel_source_dir.h"
#include "ngkernel/common_code/ergonomics/discomfort.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_discomfort.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_mass.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

const char* const kRows[11] = {"Fatigue", "ComfortFeeling", "Nect",        "Shoulders",
                               "Back",    "Buttocks",       "LeftLeg",     "RightLeg",
                               "LeftArm", "RightArm",       "SpinalColumn"};
const char* Group(int i) {
  return i < 2 ? "GB_OverallComfort" : i < 10 ? "GB_BodyParts" : "GB_Health";
}

class ComfortMassTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_ComfortReset();
  }
  void TearDown() override {
    KV_ComfortReset();
    KV_ClearUpdateRegistry();
    env_.reset();
    NSModelFoundation::PathMap::reset();
    NSKorvel::Discomfort::resetInstance();
    WorkspaceSceneTest::TearDown();
  }
  // The manikin on the posture model "h30" with a discomfort file of our
  // own that rates some values by constants: the neck 2.5, the left arm
  // 5.25, comfort 1.5 and health 4.0; nothing rates the others.
  void RateSomeValues(double neck = 2.5) {
    ASSERT_EQ(KVS_SetPostureModel(man_, PM_H30), KVSERR_OK);
    const std::string dir = temp_.path() + "/discomfort";
    std::filesystem::create_directories(dir);
    auto function = [](const std::string& name, double value) {
      return "<MDiscomfort::BodyPartFunc ConstPart=\"" + std::to_string(value) +
             "\"><BDiscomfort::Func Name=\"" + name + "\"/></MDiscomfort::BodyPartFunc>";
    };
    std::ofstream(dir + "/h30.comf")
        << "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
           "<MDiscomfort>"
        << function("Nacken", neck) << function("Linker Arm", 5.25)
        << function("Bequemlichkeit", 1.5) << function("Gesundheit", 4.0)
        << "</MDiscomfort></KORVELModelNode>";
    std::ifstream in(std::string(KORVEL_SOURCE_DIR) + "/runtime/korvelng.ini");
    std::ostringstream ini;
    std::string line;
    while (std::getline(in, line))
      ini << (line.rfind("DISCOMFORT", 0) == 0 ? "DISCOMFORT \"" + dir + "\"" : line) << "\n";
    env_.reset();
    env_ = std::make_unique<korvel_test::ScopedEnv>("KORVELNG_INI_FILE",
                                                    temp_.write("korvelng.ini", ini.str()));
    NSModelFoundation::PathMap::reset();
    NSKorvel::Discomfort::resetInstance();
  }
  // The rows RateSomeValues rates, with their values.
  static bool Rated(int i) { return i == 1 || i == 2 || i == 8 || i == 10; }
  static std::string NoData() { return KV_GetStringFromISA("TX_KV_NoData"); }
  korvel_test::TempDir temp_;
  std::unique_ptr<korvel_test::ScopedEnv> env_;
  DM_ID Row(int i, const std::string& prefix, const std::string& suffix = "") {
    return Id((std::string("W_KV_Comfort.") + Group(i) + "." + prefix + kRows[i] + suffix).c_str());
  }
  // The kernel's eleven values in the window's order.
  void Kernel(double* v) {
    tComfort c{};
    long known = 0;
    ASSERT_EQ(KVS_CalcComfortKnown(man_, &c, &known), KVSERR_OK);
    ASSERT_EQ(c.count, 8);
    v[0] = c.fatigue;
    v[1] = c.comfort;
    for (int k = 0; k < 8; ++k) v[2 + k] = c.regions[k];
    v[10] = c.health;
    MemFreeF2(reinterpret_cast<void**>(&c.regions), __FILE__, __LINE__);
  }
  static std::string OneDecimal(double v, int d = 1) {
    char t[30];
    StrFromDoubleDP(t, sizeof t, v, d);
    return t;
  }
  int Width(DM_ID o) { return static_cast<int>(BdmGetInteger(o, DMA_width, 0)); }
  int X(DM_ID o) { return static_cast<int>(BdmGetInteger(o, DMA_xleft, 0)); }
  bool Visible(DM_ID o) { return BdmGetBoolean(o, DMA_visible, 0) != 0; }
  std::string Text(DM_ID o) {
    const char* t = BdmGetStringEx(o, DMA_text, 0, 0);
    return t ? t : "";
  }
};

// Mode 1: a bar of 25 pixels per unit from x = 150 in the negative colour
// per row, rows 3h apart in steps of 3h/2; mode 2 shows differences from
// the reference, 12.5 pixels per unit about x = 250.  A value that nothing
// rates reads "no data" and has no bar, in both modes; so does every
// difference before a reference is set.
TEST_F(ComfortMassTest, BarsInBothModes) {
  RateSomeValues();
  double v[11];
  Kernel(v);
  const double rated[11] = {0, 1.5, 2.5, 0, 0, 0, 0, 0, 5.25, 0, 4.0};
  for (int i = 0; i < 11; ++i) {
    if (Rated(i)) {
      ASSERT_DOUBLE_EQ(v[i], rated[i]) << kRows[i];
    }
  }
  ASSERT_EQ(KV_InitComfort(), 0);
  EXPECT_TRUE(Visible(Id("W_KV_Comfort")));
  int h = 0, w = 0;
  comfortFontMetrics(&h, &w);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(w, 6);
  const DM_ID neg = Id("KV_Comfort_Neg_Color"), pos = Id("KV_Comfort_Pos_Color");
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(kRows[i]);
    const DM_ID bar = Row(i, "BI_");
    EXPECT_EQ(KV_ComfortCurrentKnown(i), Rated(i));
    const int width = Rated(i) ? static_cast<int>(std::floor(25 * v[i] + 0.5)) : 0;
    EXPECT_EQ(Visible(bar), width > 0);
    EXPECT_EQ(Width(bar), width > 0 ? width : 1);
    EXPECT_EQ(X(bar), 150);
    EXPECT_EQ(BdmGetColorIdx(bar, DMA_bgc, 0, 0), neg);
    const int y = i == 0 || i == 10 ? 3 * h
                  : i == 1          ? 3 * h + 3 * h / 2
                                    : 3 * h + (i - 2) * (3 * h / 2);
    EXPECT_EQ(BdmGetInteger(bar, DMA_ytop, 0), y);
    EXPECT_EQ(Text(Row(i, "ST_", "Val")), Rated(i) ? OneDecimal(v[i]) : NoData());
    EXPECT_FALSE(Visible(Row(i, "BI_", "Ref")));
    EXPECT_FALSE(Visible(Row(i, "ST_", "RefVal")));
  }
  EXPECT_EQ(Text(Id("W_KV_Comfort.GB_BodyParts.ST_Scale8")), "8");
  EXPECT_FALSE(Visible(Id("W_KV_Comfort.GB_OverallComfort.ST_Reference"))) << "no reference column shown";
  BdmSetInteger(Id("W_KV_Comfort.MT_Activate"), DMA_activeitem, 0, 2);
  ASSERT_EQ(KV_InitComfort(), 0);
  EXPECT_EQ(Text(Id("W_KV_Comfort.GB_BodyParts.ST_Scale0")), "-8");
  EXPECT_FALSE(Visible(Id("W_KV_Comfort.CB_Reference")));
  EXPECT_TRUE(Visible(Id("W_KV_Comfort.GB_OverallComfort.ST_Difference")));
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(kRows[i]);
    EXPECT_FALSE(Visible(Row(i, "BI_"))) << "no reference, no difference";
    EXPECT_EQ(Text(Row(i, "ST_", "Val")), NoData());
    EXPECT_EQ(Text(Row(i, "ST_", "RefVal")), Rated(i) ? OneDecimal(v[i]) : NoData());
  }
  // After the reference every known difference is 0 and every bar hidden.
  ASSERT_EQ(KV_ComfortSetReference(), 0);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(KV_ComfortReference(i), v[i]);
    EXPECT_FALSE(Visible(Row(i, "BI_")));
    EXPECT_EQ(Text(Row(i, "ST_", "Val")), Rated(i) ? "0.0" : NoData());
  }
  long available = 0;
  tComfort ref{};
  ASSERT_EQ(KVS_GetReferenceComfort(man_, &available, &ref), KVSERR_OK);
  EXPECT_EQ(available, 1);
  MemFreeF2(reinterpret_cast<void**>(&ref.regions), __FILE__, __LINE__);
  // Back in mode 1 with the reference shown: the reference bars a row lower.
  BdmSetInteger(Id("W_KV_Comfort.MT_Activate"), DMA_activeitem, 0, 1);
  BdmSetBoolean(Id("W_KV_Comfort.CB_Reference"), DMA_active, 0, 1);
  ASSERT_EQ(KV_InitComfort(), 0);
  EXPECT_TRUE(Visible(Id("W_KV_Comfort.GB_OverallComfort.ST_Reference")));
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(kRows[i]);
    const int width = Rated(i) ? static_cast<int>(std::floor(25 * v[i] + 0.5)) : 0;
    const DM_ID ref = Row(i, "BI_", "Ref");
    EXPECT_EQ(Visible(ref), width > 0);
    EXPECT_EQ(BdmGetInteger(ref, DMA_ytop, 0), BdmGetInteger(Row(i, "BI_"), DMA_ytop, 0) + 5);
    EXPECT_EQ(BdmGetColorIdx(ref, DMA_bgc, 0, 0), pos);
    EXPECT_TRUE(Visible(Row(i, "ST_", "RefVal")));
    EXPECT_EQ(Text(Row(i, "ST_", "RefVal")), Rated(i) ? OneDecimal(v[i]) : NoData());
  }
  // The neck rated 4.0 now: in mode 2 its difference +1.5, a bar of 19
  // pixels to the right of x = 250 in the positive colour.
  RateSomeValues(4.0);
  BdmSetInteger(Id("W_KV_Comfort.MT_Activate"), DMA_activeitem, 0, 2);
  ASSERT_EQ(KV_InitComfort(), 0);
  const DM_ID neck = Row(2, "BI_");
  EXPECT_EQ(Text(Row(2, "ST_", "Val")), "1.5");
  EXPECT_TRUE(Visible(neck));
  EXPECT_EQ(Width(neck), 19);
  EXPECT_EQ(X(neck), 250);
  EXPECT_EQ(BdmGetColorIdx(neck, DMA_bgc, 0, 0), pos);
}

// Without a manikin the window is hidden with message 10; a measuring
// function gives the metrics.
TEST_F(ComfortMassTest, NoManikinAndFontMeasure) {
  ASSERT_EQ(KV_InitComfort(), 0);
  KV_ComfortSetFontMeasure([](const char*, const char* sample, int* h, int* extent) {
    *h = 20;
    *extent = 8 * static_cast<int>(std::string(sample).size());
    return 0;
  });
  int h = 0, w = 0;
  comfortFontMetrics(&h, &w);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(w, 8);
  ASSERT_EQ(KV_InitComfort(), 0);
  EXPECT_EQ(BdmGetInteger(Id("W_KV_Comfort.GB_Health.BI_SpinalColumn"), DMA_ytop, 0), 60);
  KV_ComfortSetFontMeasure(nullptr);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  modals_ = 0;
  EXPECT_EQ(KV_InitComfort(), 10);
  EXPECT_EQ(modals_, 1);
  EXPECT_FALSE(Visible(Id("W_KV_Comfort")));
  EXPECT_EQ(KV_ComfortSetReference(), 10);
}

// Body mass: the totals as the kernel gives them, one row per element with
// mass data, each update keeping to its columns.
TEST_F(ComfortMassTest, BodyMass) {
  const DM_ID t = Id("W_KV_BodyMassAnalysis.TF_BodyMassList");
  ASSERT_EQ(KV_BodyMassUpdElemCol(), 0);
  tNameList names{};
  ASSERT_EQ(KVS_GetElementNames(man_, &names), KVSERR_OK);
  int withMass = 0;
  for (int i = 0; i < names.count; ++i) {
    long found = 0;
    double m = 0;
    if (KVS_CalcMassAndCOG(man_, KVS_MASS_ONLY, names.names[i], &found, &m, nullptr) == KVSERR_OK &&
        found)
      ++withMass;
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
  ASSERT_GT(withMass, 0);
  EXPECT_EQ(BdmGetInteger(t, DMA_rowcount, 0), withMass + 1);
  auto cell = [&](int r, int c) {
    const char* s = BdmGetStringIdx(t, DMA_content, r, c);
    return std::string(s ? s : "");
  };
  auto content = [&](const char* e) {
    const char* s =
        BdmGetString(Id((std::string("W_KV_BodyMassAnalysis.") + e).c_str()), DMA_content, 0);
    return std::string(s ? s : "");
  };
  ASSERT_EQ(KV_BodyMassUpdGravCols(), 0);
  t3DPoint cog{};
  ASSERT_EQ(KVS_CalcCOG(man_, &cog), KVSERR_OK);
  char text[30];
  StrFromDoubleDP(text, sizeof text, cog.x, 1);
  EXPECT_EQ(content("ET_CoordCOGX"), text);
  EXPECT_EQ(content("ET_TotalMass"), "") << "the mass stays";
  EXPECT_EQ(cell(2, 3), "");
  EXPECT_NE(cell(2, 4), "");
  ASSERT_EQ(KV_BodyMassUpdMassCol(), 0);
  double mass = 0;
  ASSERT_EQ(KVS_CalcBodyMass(man_, &mass), KVSERR_OK);
  StrFromDoubleDP(text, sizeof text, mass, 3);
  EXPECT_EQ(content("ET_TotalMass"), text);
  long found = 0;
  double m = 0;
  ASSERT_EQ(KVS_CalcMassAndCOG(man_, KVS_MASS_ONLY, cell(2, 1).c_str(), &found, &m, nullptr),
            KVSERR_OK);
  StrFromDoubleDP(text, sizeof text, m, 3);
  EXPECT_EQ(cell(2, 3), text);
  EXPECT_NE(cell(2, 2), "");
  // An element the list names without mass data shows the blank text.
  BdmSetStringIdx(t, DMA_content, 2, 1, "NO_ELEMENT");
  ASSERT_EQ(KV_BodyMassUpdMassCol(), 0);
  EXPECT_EQ(cell(2, 3), "-");
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(KV_BodyMassUpdElemCol(), 1);
  EXPECT_EQ(BdmGetInteger(t, DMA_rowcount, 0), 2);
  EXPECT_EQ(content("ET_TotalMass"), "");
  EXPECT_EQ(cell(2, 1), "");
}

}  // namespace KORVEL_UNITY_ID
