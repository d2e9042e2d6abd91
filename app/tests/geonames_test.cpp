// The geometry names window and the package reference line: renaming with
// undo and redo, the store refusing, the rename protection with its bypass,
// the highlight following the shown object; the line's vertices for the
// package angle and its protections.
#include "app/geometry/geonames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/geometry/ppdsta.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/geostat.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

class GeoNamesTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_SAVED, "scene"), 0);
  }
  void TearDown() override {
    KV_CancelNameGeoObjects();
    KV_RenameSwitchBypassFlag(0);
    KV_PackageSetProvider(nullptr);
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  static int GeoStat() {
    int s = 0;
    KV_GetGeoStat(&s);
    return s;
  }
  static int Mode(unsigned long id) {
    int mode = -1;
    KV_GetHighlight_Element(id, &mode);
    return mode;
  }
  static void Protect(unsigned long id, int key) {
    PM_Property* set = nullptr;
    ASSERT_EQ(PM_PropertyNew(&set), 0);
    ASSERT_EQ(PM_PropertyAdd(set, key), 0);
    ASSERT_EQ(PM_ManagerRegisterPropByIndex(id, set), 0);
    PM_PropertyFree(&set);
  }
  static int Rename(const std::string& from, const std::string& to) {
    std::string a = from, b = to;
    return KV_RenameGeoObject(&a[0], &b[0]);
  }
  std::string Text(const char* field) {
    return BdmGetString(Id((std::string("W_KV_GeometryNames.GB_GeoName.") + field).c_str()),
                        DMA_content, 0);
  }
};

// Typed names are trimmed (the new one upper-cased), every rename one undo
// step whose undo and redo alternate, and the window shows the new name.
TEST_F(GeoNamesTest, RenameUndoRedo) {
  const unsigned long p = MakePoint("RN_A", 1);
  std::string oldName = "  RN_A ";
  std::string newName = " rn b  ";
  ASSERT_EQ(KV_RenameGeoObject(&oldName[0], &newName[0]), 0);
  EXPECT_EQ(oldName.c_str(), std::string("RN_A"));
  EXPECT_EQ(newName.c_str(), std::string("RNB"));
  EXPECT_EQ(NameOf(p), "RNB");
  EXPECT_EQ(GeoStat(), KV_GEOSTAT_MODIFIED);
  EXPECT_EQ(Text("ET_OldName"), "RNB");
  EXPECT_EQ(Text("ET_NewName"), "");
  ASSERT_EQ(KV_UndoCount(), 1);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(KV_Undo(1), 0);
    EXPECT_EQ(NameOf(p), "RN_A");
    EXPECT_EQ(KV_RedoCount(), 1);
    ASSERT_EQ(KV_Redo(1), 0);
    EXPECT_EQ(NameOf(p), "RNB");
    EXPECT_EQ(KV_UndoCount(), 1);
  }
}

// Cases that change nothing: equal names, the store refusing (the data
// stays marked unsaved), empty and invalid names, unknown objects.
TEST_F(GeoNamesTest, RefusedRenames) {
  const unsigned long p = MakePoint("RN_C", 1);
  MakePoint("RN_D", 2);
  PressBox(1);
  struct Case {
    const char* from;
    const char* to;
    int rc;
    int boxes;
    int stat;
  } cases[] = {
      {"RN_C", " rn_c ", 0, 0, KV_GEOSTAT_SAVED},
      {"RN_C", "RN_D", 131, 1, KV_GEOSTAT_MODIFIED},
      {"  ", "X", 133, 1, KV_GEOSTAT_SAVED},
      {"RN_C", "   ", 134, 1, KV_GEOSTAT_SAVED},
      {"RN_C", "A\xC3\xA4", 156, 1, KV_GEOSTAT_SAVED},
      {"NO_SUCH", "X", 132, 1, KV_GEOSTAT_SAVED},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_SAVED, "scene"), 0);
    const int boxes = modals_;
    EXPECT_EQ(Rename(c.from, c.to), c.rc) << c.from << " -> " << c.to;
    EXPECT_EQ(modals_ - boxes, c.boxes) << c.to;
    EXPECT_EQ(GeoStat(), c.stat) << c.to;
    EXPECT_EQ(NameOf(p), "RN_C");
  }
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_RenameGeoObject(nullptr, nullptr), 3);
}

// A protected object keeps its name (one information message while the
// window is open) unless the bypass flag is set.
TEST_F(GeoNamesTest, ProtectionAndBypass) {
  const unsigned long p = MakePoint("RN_E", 1);
  Protect(p, 3);
  ASSERT_EQ(KV_NameGeoObjectInit(), 0);
  PressBox(1);
  const int boxes = modals_;
  EXPECT_EQ(Rename("RN_E", "RN_F"), 0);
  EXPECT_EQ(Rename("RN_E", "RN_G"), 0);
  EXPECT_EQ(modals_ - boxes, 1);
  EXPECT_EQ(NameOf(p), "RN_E");
  EXPECT_EQ(KV_UndoCount(), 0);
  KV_RenameSwitchBypassFlag(1);
  EXPECT_EQ(Rename("RN_E", "RN_F"), 0);
  EXPECT_EQ(NameOf(p), "RN_F");
}

// Showing an object fills type and top group and moves the highlight;
// stopping removes it.
TEST_F(GeoNamesTest, ShownObjectIsHighlighted) {
  const unsigned long top = MakeGroup("RN_TOP");
  const unsigned long inner = MakeGroup("RN_IN", top);
  const unsigned long a = MakePoint("RN_H", 1);
  const unsigned long b = MakePoint("RN_I", 2);
  ASSERT_EQ(KGS_AddToGroup(a, inner), 0);
  ASSERT_EQ(KV_NameGeoObjectInit(), 0);
  std::string name = " rn_h";
  ASSERT_EQ(KV_InsertGeoNameInfo(&name[0]), 0);
  EXPECT_EQ(Text("ET_OldName"), "RN_H");
  EXPECT_EQ(Text("ET_GeoStructName"), "RN_TOP");
  EXPECT_FALSE(Text("ET_GeoType").empty());
  EXPECT_EQ(Mode(a), 0);
  name = "RN_I";
  ASSERT_EQ(KV_InsertGeoNameInfo(&name[0]), 0);
  EXPECT_EQ(Text("ET_GeoStructName"), "");
  EXPECT_EQ(Mode(a), 1);
  EXPECT_EQ(Mode(b), 0);
  PressBox(1);
  name = "NOPE";
  EXPECT_EQ(KV_InsertGeoNameInfo(&name[0]), 132);
  EXPECT_EQ(KV_InsertGeoNameInfo(nullptr), 23);
  // The window's own fields: the typed new name applied to the shown one.
  name = "RN_I";
  ASSERT_EQ(KV_InsertGeoNameInfo(&name[0]), 0);
  Type(Id("W_KV_GeometryNames.GB_GeoName.ET_NewName"), "rn_j", false);
  ASSERT_EQ(KV_NameGeoApply(), 0);
  EXPECT_EQ(NameOf(b), "RN_J");
  ASSERT_EQ(KV_StopSelectGeoObjects(), 0);
  EXPECT_EQ(Mode(b), 1);
}

// The package line through SGRP from the package double.
struct Package {
  static double angle;
  static int Point(const char* name, t3DPoint* p) {
    if (std::string(name) != "SGRP") return 1;
    *p = t3DPoint{100, 20, 300};
    return 0;
  }
  static int Angle(const char* name, double* a) {
    if (std::string(name) != "STR") return 1;
    *a = angle;
    return 0;
  }
  static int Length(const char* name, double* l) {
    const std::string n = name;
    if (n != "STL" && n != "TEAS") return 1;
    *l = n == "STL" ? 500 : 120;
    return 0;
  }
};
double Package::angle = 0;

TEST_F(GeoNamesTest, PackageLine) {
  EXPECT_EQ(KV_PackageAdjCreateLinePPDSTA(), 1) << "no package values";
  EXPECT_EQ(IdOf("PPDSTA"), 0u);
  const KV_PackageProvider provider{Package::Point, Package::Angle, Package::Length, nullptr,
                                    nullptr};
  KV_PackageSetProvider(&provider);
  struct Case {
    double angle;
    t3DPoint first, second;
  } cases[] = {
      {0, {100 - 380, 20, 300}, {100 + 120, 20, 300}},
      {90, {100, 20, 300 + 380}, {100, 20, 300 - 120}},
  };
  for (const Case& c : cases) {
    Package::angle = c.angle;
    ASSERT_EQ(KV_PackageAdjCreateLinePPDSTA(), 0);
    const unsigned long id = IdOf("PPDSTA");
    ASSERT_NE(id, 0u);
    ScopedGeoObject line;
    ASSERT_EQ(KGS_GetData(GT_POLYLINE, id, &line.r), 0);
    ASSERT_EQ(line.r.data.polyline.numOfPoints, 2);
    const t3DPoint* v = line.r.data.polyline.points;
    for (int k = 0; k < 2; ++k) {
      const t3DPoint& want = k ? c.second : c.first;
      EXPECT_NEAR(v[k].x, want.x, 1e-9) << c.angle << " vertex " << k;
      EXPECT_NEAR(v[k].y, want.y, 1e-9);
      EXPECT_NEAR(v[k].z, want.z, 1e-9);
    }
    for (int key : {1, 2, 3, 4, 10, 11, 12}) {
      int set = 0;
      EXPECT_EQ(PM_ManagerIsPropertySetByIndex(id, key, &set), 0);
      EXPECT_EQ(set, 1) << key;
    }
    int set = 1;
    PM_ManagerIsPropertySetByIndex(id, 9, &set);
    EXPECT_EQ(set, 0);
  }
  // The line keeps its name: the rename protection holds.
  PressBox(1);
  EXPECT_EQ(Rename("PPDSTA", "OTHER"), 0);
  EXPECT_NE(IdOf("PPDSTA"), 0u);
}

}  // namespace KORVEL_UNITY_ID
