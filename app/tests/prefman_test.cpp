#include "app/core/prefman.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvgraphadmin.h"
#include "app/tests/options_fixture.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmansel.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/gl/testing/kgl_testing.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

constexpr const char* kWire = "W_KV_PreferencesManikin.GB_OptionsWire.";
constexpr const char* kList = "W_KV_PreferencesManikin.GB_OptionsShaded.LB_Material";

// A manikin display record kept in the test: shown parts, part colours and
// per-index materials (null: the default colour).
struct FakeRecord {
  std::map<int, int> hidden;
  std::map<int, ColorMaterial*> partColour;
  std::vector<std::string> materials;
  std::vector<ColorMaterial*> own;
  int showCalls = 0;
  int updates = 0;
  ~FakeRecord() { clear(); }
  void clear() {
    for (auto& [part, c] : partColour) {
      if (c) CM_Destroy(&c);
    }
    for (ColorMaterial*& c : own)
      if (c) CM_Destroy(&c);
    partColour.clear();
    own.clear();
    materials.clear();
    hidden.clear();
  }
  void setMaterials(const std::vector<std::string>& names) {
    for (ColorMaterial*& c : own)
      if (c) CM_Destroy(&c);
    materials = names;
    own.assign(names.size(), nullptr);
  }
};
std::map<int, FakeRecord> g_records;

void Replace(ColorMaterial** slot, const ColorMaterial* c) {
  if (*slot) CM_Destroy(slot);
  if (c) CM_CreateFromCM(c, slot);
}

const tPrefmanDisplay kFake = {
    [](int g, int part, int hide) {
      ++g_records[g].showCalls;
      g_records[g].hidden[part] = hide;
      return 0;
    },
    [](int g, int part, int* hidden) {
      auto& h = g_records[g].hidden;
      *hidden = h.count(part) ? h[part] : 1;
      return 0;
    },
    [](int g, int part, const ColorMaterial* c) {
      Replace(&g_records[g].partColour[part], c);
      return 0;
    },
    [](int g, int part, const ColorMaterial** c) {
      auto& pc = g_records[g].partColour;
      *c = pc.count(part) ? pc[part] : nullptr;
      return 0;
    },
    [](int g, int index) -> const char* {
      auto& m = g_records[g].materials;
      return index >= 0 && index < static_cast<int>(m.size()) ? m[index].c_str() : nullptr;
    },
    [](int g, int index, const ColorMaterial** c, int* isDefault) {
      auto& o = g_records[g].own;
      if (index < 0 || index >= static_cast<int>(o.size())) return 46;
      *c = o[index] ? o[index] : CM_GetConstColor(CE_WHITE);
      *isDefault = o[index] ? 0 : 1;
      return 0;
    },
    [](int g, int index, const ColorMaterial* c) {
      auto& o = g_records[g].own;
      if (index >= 0 && index < static_cast<int>(o.size())) Replace(&o[index], c);
      return 0;
    },
    [](int, int* flags) {
      *flags = 3;
      return 0;
    },
    [](int, int) { return 0; },
    [](int g) {
      ++g_records[g].updates;
      return 0;
    },
};

// The red, green and blue of a colour as 0..255 values.
std::vector<int> Rgb(const ColorMaterial* c) {
  float r = -1, g = -1, b = -1;
  if (!c || CM_GetRGB(c, &r, &g, &b) != 0) return {};
  return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
          static_cast<int>(std::lround(b * 255))};
}

class PrefmanTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    KV_PrefmanSetDisplay(&kFake);
    ASSERT_EQ(KV_PrefmanInit(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(KV_PrefmanEnd(), 0);
    KV_PrefmanSetDisplay(nullptr);
    g_records.clear();
    KV_GraphAdminFree();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    cfg_detail::reset();
    std::remove(path_.c_str());
    OptionsTest::TearDown();
  }
  // The standard man of the shipped data as the active manikin, shown by the
  // display record `graph`.
  long CreateMan(int graph) {
    long id = -1;
    EXPECT_EQ(korvel_test::CreateTypologyManikin("prefman", &id), KVSERR_OK);
    EXPECT_EQ(KVS_SetActiveManikin(id), KVSERR_OK);
    Show(id, graph);
    return id;
  }
  void Show(long manikin, int graph) {
    tGAManikin m{static_cast<int>(manikin), graph};
    EXPECT_EQ(KV_GraphAdminInsertManikin(&m), 0);
  }
  // Loads a configuration file made of the sections given.
  int Load(const std::string& sections) {
    std::ofstream out(path_);
    out << "KORVEL_CONFIGURATION_FILE\nVERSION = 1 REVISION = 0 PUBLIC = 0\n" << sections;
    out.close();
    return CFG_LoadConfiguration(path_.c_str(), 0);
  }
  std::string Saved() {
    EXPECT_EQ(CFG_SaveConfiguration(path_.c_str(), 1), 0);
    std::ifstream in(path_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::vector<int> Material(const char* name) {
    const ColorMaterial* c = nullptr;
    if (KV_GetDefaultManikinMaterial(name, &c) != 0) return {-1};
    return Rgb(c);
  }
  std::vector<std::string> ListTexts() {
    std::vector<std::string> texts;
    const int n = BdmGetInteger(Id(kList), DMA_itemcount, 0);
    for (int k = 1; k <= n; ++k)
      texts.push_back(BdmGetStringEx(Id(kList), DMA_content, static_cast<DM_UInt>(k), 0));
    return texts;
  }
  std::string path_ = ::testing::TempDir() + "prefman_" + std::to_string(getpid()) + ".cfg";
  korvel_test::StandardBodyInstallation install_;
};

// The section readers: keys and forms, one case a line.
TEST_F(PrefmanTest, SectionReaders) {
  const struct {
    const char* body;
    int result;
    const char* material;  // a material whose colour the case sets
    std::vector<int> rgb;  // its colour ({-1}: no such material)
  } cases[] = {
      // Keys ignore case; CoordSys has no colour.
      {"SECTION \"MAN_WIRE_PREFS\" coordsys = ENABLED ENDSECTION", 0, nullptr, {}},
      {"SECTION \"MAN_WIRE_PREFS\" CoordSys = 1, 0, 0 ENDSECTION", 2, nullptr, {}},
      {"SECTION \"MAN_WIRE_PREFS\" Elbow = 1, 0, 0, ENABLED ENDSECTION", 2, nullptr, {}},
      {"SECTION \"MAN_WIRE_PREFS\" JointNormal = 1, 0, 0, DISABLED ContourPlot = 0, 1, 0 "
       "ENDSECTION",
       0,
       nullptr,
       {}},
      // The first colour fixes the form.
      {"SECTION \"MAN_WIRE_PREFS\" Skeleton = 1, 0, 0, ENABLED "
       "SkinLines = 0 1 0 1, 0 1 0 1, 0 0 0 1, 0 0 0 1, ENABLED ENDSECTION",
       2,
       nullptr,
       {}},
      {"SECTION \"MAN_WIRE_PREFS\" Skeleton = 1 0 0 1, 1 0 0 1, 0 0 0 1, 0 0 0 1, ENABLED "
       "SkinLines = 0, 1, 0 ENABLED ENDSECTION",
       2,
       nullptr,
       {}},
      // The older form: every key a material name, "MATERIAL" too.
      {"SECTION \"MAN_SHADE_PREFS\" STE = 1, 0, 0 MATERIAL = 0, 0, 1 ENDSECTION", 0, "MATERIAL",
       Rgb(CM_GetClosestOldGuiColor(0, 0, 1))},
      {"SECTION \"MAN_SHADE_PREFS\" STE = 1, 0, 0 ENDSECTION", 0, "STE",
       Rgb(CM_GetClosestOldGuiColor(1, 0, 0))},
      // Three numbers in place of a name are read over; the next key decides
      // the form anew.
      {"SECTION \"MAN_SHADE_PREFS\" MATERIAL = \"Hand\", 0 1 0 1, 0 1 0 1, 0 0 0 1, 0 0 0 1 "
       "MATERIAL = 1, 2, 3 Foot = 0 0 1 1, 0 0 1 1, 0 0 0 1, 0 0 0 1 ENDSECTION",
       0,
       "Foot",
       {0, 0, 255}},
      {"SECTION \"MAN_SHADE_PREFS\" MATERIAL = \"Hand\", 0 1 0 1, 0 1 0 1, 0 0 0 1, 0 0 0 1 "
       "Foot = 0 0 1 1, 0 0 1 1, 0 0 0 1, 0 0 0 1 ENDSECTION",
       2,
       "Foot",
       {-1}},
      {"SECTION \"MAN_SHADE_PREFS\" MATERIAL = \"Hand\", 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, "
       "0, 0, 1 ENDSECTION",
       0,
       "Hand",
       {0, 255, 0}},
      {"SECTION \"MAN_SHADE_PREFS\" Hand = 0, 1 ENDSECTION", 2, "Hand", {-1}},
  };
  for (const auto& c : cases) {
    KV_PrefmanEnd();
    EXPECT_EQ(Load(c.body), c.result) << c.body;
    if (c.material) {
      EXPECT_EQ(Material(c.material), c.rgb) << c.body;
    }
  }
}

// Materials offered: skipped names never listed, a name listed once, the
// colours of the display taken as user colours; the check boxes show what
// the display shows.
TEST_F(PrefmanTest, FillingTheWindow) {
  CreateMan(7);
  FakeRecord& rec = g_records[7];
  rec.setMaterials({"MatA", "STE", "MatB", "FG1L", "MatA"});
  CM_CreateFromRGB(1, 0, 0, &rec.own[2]);
  rec.hidden[KDS_MANIKIN_BONES] = 0;
  CM_CreateFromRGB(0, 0, 1, &rec.partColour[KDS_MANIKIN_SKELETON]);
  ASSERT_EQ(KV_PrefmanInitMask(), 0);
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"MatA", "MatB"}));
  EXPECT_EQ(Material("MatB"), (std::vector<int>{255, 0, 0}));
  EXPECT_TRUE(BdmGetBoolean(Id((std::string(kWire) + "CB_Bones").c_str()), DMA_active, 0));
  EXPECT_FALSE(BdmGetBoolean(Id((std::string(kWire) + "CB_Skeleton").c_str()), DMA_active, 0));
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(
      KV_PrefmanShownColour(Id((std::string(kWire) + "PB_SkeletonColor").c_str()), &r, &g, &b), 0);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 0, 255}));
  // The shade button: an entry beyond the list changes nothing.
  ASSERT_EQ(KV_PrefmanSetShadeMaterial(2), 0);
  ASSERT_EQ(
      KV_PrefmanShownColour(Id("W_KV_PreferencesManikin.GB_OptionsShaded.BI_Color"), &r, &g, &b),
      0);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(KV_PrefmanSetShadeMaterial(3), 1);
  EXPECT_EQ(KV_PrefmanSetShadeMaterial(-1), 1);
  ASSERT_EQ(
      KV_PrefmanShownColour(Id("W_KV_PreferencesManikin.GB_OptionsShaded.BI_Color"), &r, &g, &b),
      0);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 0}));
}

// The wire preferences reach a display record once; the shading from the
// file at every call.  A second record gets the wire preferences once too.
TEST_F(PrefmanTest, ConfigurationAppliedOncePerRecord) {
  ASSERT_EQ(Load("SECTION \"MAN_WIRE_PREFS\" Skeleton = 1, 0, 0, ENABLED Bones = DISABLED "
                 "ENDSECTION SECTION \"MAN_SHADE_PREFS\" "
                 "MATERIAL = \"MatA\", 0 1 0 1, 0 1 0 1, 0 0 0 1, 0 0 0 1 ENDSECTION"),
            0);
  const long man = CreateMan(7);
  g_records[7].setMaterials({"MatA", "MatB", "MatA"});
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  EXPECT_EQ(g_records[7].hidden[KDS_MANIKIN_SKELETON], 0);
  EXPECT_EQ(g_records[7].hidden[KDS_MANIKIN_BONES], 1);
  EXPECT_EQ(Rgb(g_records[7].partColour[KDS_MANIKIN_SKELETON]), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(Rgb(g_records[7].own[2]), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(g_records[7].own[1], nullptr);
  // The user hides the skeleton and resets a material: the next call keeps
  // the skeleton hidden but colours the material again.
  g_records[7].hidden[KDS_MANIKIN_SKELETON] = 1;
  CM_Destroy(&g_records[7].own[0]);
  const int calls = g_records[7].showCalls;
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  EXPECT_EQ(g_records[7].showCalls, calls);
  EXPECT_EQ(g_records[7].hidden[KDS_MANIKIN_SKELETON], 1);
  EXPECT_EQ(Rgb(g_records[7].own[0]), (std::vector<int>{0, 255, 0}));
  // A material with its own colour changes only with force.
  CM_CreateFromRGB(0, 0, 1, &g_records[7].own[0]);
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  EXPECT_EQ(Rgb(g_records[7].own[0]), (std::vector<int>{0, 0, 255}));
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(1), 0);
  EXPECT_EQ(Rgb(g_records[7].own[0]), (std::vector<int>{0, 255, 0}));
  // Another record of the manikin.
  KV_GraphAdminDeleteManikin(7);
  Show(man, 8);
  g_records[8].setMaterials({"MatA"});
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  EXPECT_EQ(g_records[8].hidden[KDS_MANIKIN_SKELETON], 0);
  EXPECT_EQ(g_records[8].showCalls, calls);
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  EXPECT_EQ(g_records[8].showCalls, calls);
  // A record deleted and made again is configured anew.
  KV_PrefmanDeleteKDSManikin(8);
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  EXPECT_EQ(g_records[8].showCalls, 2 * calls);
}

// 21 indices of one material: 20 are recorded and coloured, the 21st is
// left alone; the array by index holds the recorded ones.
TEST_F(PrefmanTest, MoreIndicesThanARecordHolds) {
  ASSERT_EQ(Load("SECTION \"MAN_SHADE_PREFS\" "
                 "MATERIAL = \"MatA\", 0 1 0 1, 0 1 0 1, 0 0 0 1, 0 0 0 1 "
                 "MATERIAL = \"MatB\", 1 0 0 1, 1 0 0 1, 0 0 0 1, 0 0 0 1 ENDSECTION"),
            0);
  CreateMan(7);
  std::vector<std::string> names(21, "MatA");
  names.insert(names.begin() + 3, "MatB");
  names.push_back("MatC");
  g_records[7].setMaterials(names);
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  int count = 0;
  const int* indices = nullptr;
  ASSERT_EQ(KV_PrefmanMaterialIndices("MatA", &count, &indices), 0);
  EXPECT_EQ(count, 20);
  EXPECT_EQ(indices[19], 20);
  EXPECT_EQ(Rgb(g_records[7].own[20]), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(g_records[7].own[21], nullptr);  // the 21st "MatA"
  EXPECT_EQ(Rgb(g_records[7].own[3]), (std::vector<int>{255, 0, 0}));

  int n = 0;
  const ColorMaterial** array = nullptr;
  ASSERT_EQ(KV_GetManikinMaterials(&n, &array), 0);
  ASSERT_EQ(n, 21);
  EXPECT_EQ(Rgb(array[0]), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(Rgb(array[3]), (std::vector<int>{255, 0, 0}));
  MemFreeF2(&array, __FILE__, __LINE__);
}

// Without records, the collection fills the window first; with no
// materials at all the result is empty.
TEST_F(PrefmanTest, MaterialsArrayWithoutConfiguration) {
  int n = -1;
  const ColorMaterial** array = nullptr;
  EXPECT_EQ(KV_GetManikinMaterials(&n, &array), 0);  // no active manikin
  EXPECT_EQ(n, 0);
  CreateMan(7);
  EXPECT_EQ(KV_GetManikinMaterials(&n, &array), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(array, nullptr);
  g_records[7].setMaterials({"MatA", "MatB"});
  CM_CreateFromRGB(0, 0, 1, &g_records[7].own[1]);
  ASSERT_EQ(KV_GetManikinMaterials(&n, &array), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Rgb(array[1]), (std::vector<int>{0, 0, 255}));
  MemFreeF2(&array, __FILE__, __LINE__);
}

// The window applied: switches and colours of the rows, user colours of
// the materials; the sections written from the window.
TEST_F(PrefmanTest, ApplyAndWrite) {
  EXPECT_EQ(KV_PrefmanOk(), 10);
  CreateMan(7);
  g_records[7].setMaterials({"MatA", "MatB"});
  ASSERT_EQ(KV_PrefmanInitMask(), 0);
  Saved();  // the first write shows the configured states
  BdmSetBoolean(Id((std::string(kWire) + "CB_CoordSys").c_str()), DMA_active, 0, 1);
  ColorMaterial* red = nullptr;
  CM_CreateFromRGB(1, 0, 0, &red);
  ASSERT_EQ(KV_PrefmanNewMaterialCreated("MatB", red), 0);  // exists: unchanged
  EXPECT_EQ(Material("MatB"), (std::vector<int>{255, 255, 255}));
  ASSERT_EQ(KV_PrefmanNewMaterialCreated("MatX", red), 0);
  EXPECT_EQ(Material("MatX"), (std::vector<int>{255, 0, 0}));
  CM_Destroy(&red);
  ASSERT_EQ(KV_PrefmanOk(), 0);
  EXPECT_EQ(g_records[7].hidden[KDS_MANIKIN_COORDSYS], 0);
  EXPECT_EQ(g_records[7].hidden[KDS_MANIKIN_BONES], 1);
  EXPECT_GE(g_records[7].updates, 1);

  const std::string text = Saved();
  EXPECT_NE(text.find("CoordSys = ENABLED\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Bones = DISABLED\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ContourPlot = 0.000000 0.000000 0.000000 1.000000, "
                      "1.000000 1.000000 1.000000 1.000000, "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("MATERIAL = \"MatX\", 0."), std::string::npos) << text;
  EXPECT_NE(text.find("PRESENTATION_SKIN_MAN = \"\"\n"), std::string::npos) << text;
  // Read back into a fresh module.
  KV_PrefmanEnd();
  ASSERT_EQ(CFG_LoadConfiguration(path_.c_str(), 0), 0);
  EXPECT_EQ(Material("MatX"), (std::vector<int>{255, 0, 0}));
}

TEST(PrefManSet, InsertFindRemove) {
  tPrefManSet* set = nullptr;
  EXPECT_EQ(KV_IsInPrefManSet(set, 3), 0);
  EXPECT_EQ(KV_AddToPrefManSet(&set, 3), 1);
  EXPECT_EQ(KV_AddToPrefManSet(&set, 3), 0);
  EXPECT_EQ(KV_IsInPrefManSet(set, 3), 1);
  EXPECT_EQ(KV_DeleteFromPrefManSet(set, 4), 0);
  EXPECT_EQ(KV_DeleteFromPrefManSet(set, 3), 1);
  EXPECT_EQ(KV_IsInPrefManSet(set, 3), 0);
  EXPECT_EQ(KV_DeletePrefManSet(&set), 1);
  EXPECT_EQ(set, nullptr);
  for (const char* name : {"STE", "SEH", "BRK", "FG1R", "FG3L"})
    EXPECT_EQ(KV_IsPrefManSkippedMaterial(name), 1) << name;
  for (const char* name : {"ste", "FG4L", "Hand", ""})
    EXPECT_EQ(KV_IsPrefManSkippedMaterial(name), 0) << name;
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

KDS_Manikin g_record = nullptr;

// The preferences on a display record of the display itself, found by the
// look-up the display module installs.
TEST_F(PrefmanTest, OnTheDisplaysRecord) {
  korvel_test::UseSoftwareRendering();
  ASSERT_EQ(KDS_Init(0), 0);
  KV_PrefmanSetDisplay(nullptr);
  KV_PrefmanSetRecordLookup([](int graph) { return graph == 7 ? g_record : nullptr; });
  const long man = CreateMan(7);
  ASSERT_EQ(KDS_Manikin_Create(man, &g_record), 0);
  ASSERT_EQ(Load("SECTION \"MAN_WIRE_PREFS\" Skeleton = 1, 0, 0, ENABLED Bones = DISABLED "
                 "CoordSys = ENABLED ENDSECTION"),
            0);
  ASSERT_EQ(KV_PrefmanUpdateFromConfig(0), 0);
  int32_t hidden = -1;
  ASSERT_EQ(KDS_Manikin_GetShowPart(g_record, KDS_MANIKIN_SKELETON, &hidden), 0);
  EXPECT_EQ(hidden, 0);
  ASSERT_EQ(KDS_Manikin_GetShowPart(g_record, KDS_MANIKIN_COORDSYS, &hidden), 0);
  EXPECT_EQ(hidden, 0);
  ASSERT_EQ(KDS_Manikin_GetShowPart(g_record, KDS_MANIKIN_SKIN_POINTS, &hidden), 0);
  EXPECT_EQ(hidden, 1);
  const ColorMaterial* c = nullptr;
  ASSERT_EQ(KDS_Manikin_GetColourMaterial(g_record, KDS_MANIKIN_SKELETON, &c), 0);
  EXPECT_EQ(Rgb(c), (std::vector<int>{255, 0, 0}));
  // The window shows the record's switches.
  ASSERT_EQ(KV_PrefmanInitMask(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id((std::string(kWire) + "CB_Skeleton").c_str()), DMA_active, 0));
  EXPECT_FALSE(BdmGetBoolean(Id((std::string(kWire) + "CB_Bones").c_str()), DMA_active, 0));
  KV_PrefmanSetRecordLookup(nullptr);
  EXPECT_EQ(KDS_Manikin_Delete(&g_record), 0);
  EXPECT_EQ(KDS_End(), 0);
}

}  // namespace KORVEL_UNITY_ID
