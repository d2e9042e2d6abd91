// Environment objects, their manager and the environment file.
#include "misc/autonom/EnvObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/str.h"
#include "geom/kgs.h"
#include "misc/autonom/EnvObjectManager.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

CEnvObjectManager& Filled(CEnvObjectManager& m) {
  auto* floor = new CBaseFloor("F1", "Plane");
  auto* button = new CBaseButton("B1", "Pt");
  button->setDirOfOp(CBase3D(1, 0, -1));
  auto* step = new CBaseRanks("S1", "Pt");
  step->setNormalizedStepArea(CBase3D(0, 0, 1));
  step->setDownCourse(CBase3D(0.5, -0.25, 0));
  step->setWideOfStepArea(1234.5678);
  step->setDepthOfStepArea(250);
  auto* seat = new CBaseSeat("Seat", "Circle");
  seat->setSitOnOffset(CBase3D(10, 20, 30));
  seat->setNormalizedSeatArea(CBase3D(0, 0, 1));
  seat->setNormalizedSitOnOrientation(CBase3D(1, 0, 0));
  seat->setBaseFloor("F1");
  auto* ladder = new CBaseLadder("L1", "Pt");
  ladder->setNormalizedCourseVector(CBase3D(0, 0.6, 0.8));
  ladder->setRanksTranslationFactor(300);
  ladder->setRanksCountNumber(7);
  ladder->setRank("S1");
  ladder->setStartBaseFloor("F2");
  ladder->setEndBaseFloor("F1");
  auto* stairs = new CBaseStairs("T1");
  stairs->setRank("");
  stairs->setStartBaseFloor("");
  stairs->setEndBaseFloor("");
  for (CEnvObject* o : std::vector<CEnvObject*>{floor, button, step, seat, ladder, stairs})
    EXPECT_EQ(m.registerEnvObject(o), EOM_OK);
  return m;
}

const char* const kFilledText =
    "TopoEntries Version 1 Revision 0\n"
    "NumberOfEntries 6\n"
    "Entry B1 button\nreference Pt\noperation 1 0 -1\n"
    "Entry F1 floor\nreference Plane\n"
    "Entry L1 ladder\nreference Pt\norientation 0 0.6 0.8\ndistance 300\nsize 7\nstep S1\n"
    "upperFloor F2\nlowerFloor F1\n"
    "Entry S1 step\nreference Pt\nnormal 0 0 1\norientation 0.5 -0.25 0\nwidth 1234.57\n"
    "depth 250\n"
    "Entry Seat seat\nreference Circle\noffset 10 20 30\nnormal 0 0 1\norientation 1 0 0\n"
    "base F1\n"
    "Entry T1 stairs\nreference <>\norientation 0 0 0\ndistance 0\nsize 0\nstep <>\n"
    "upperFloor <>\nlowerFloor <>\n";

TEST(EnvObjectFile, TheTextOfEveryKindAndItsRoundTrip) {
  korvel_test::TempDir dir;
  CEnvObjectManager m;
  Filled(m);
  const std::string a = dir.file("a.env"), b = dir.file("b.env");
  ASSERT_EQ(m.save(a), EOM_OK);
  EXPECT_EQ(korvel_test::TempDir::read(a), kFilledText);
  CEnvObjectManager n;
  ASSERT_EQ(n.load(a), EOM_OK);
  EXPECT_EQ(n.getNumEnvObjects(), 6u);
  ASSERT_EQ(n.save(b), EOM_OK);
  EXPECT_EQ(korvel_test::TempDir::read(b), kFilledText);
  // The links resolve within the manager that loaded them.
  auto* ladder = dynamic_cast<CBaseStepBasedObj*>(n.getEnvObject("L1"));
  ASSERT_NE(ladder, nullptr);
  EXPECT_EQ(ladder->getLowestRank(), n.getEnvObject("S1"));
  EXPECT_EQ(ladder->getEndBaseFloor(), n.getEnvObject("F1"));
  EXPECT_EQ(ladder->getStartBaseFloor(), nullptr);  // no F2
  auto* seat = dynamic_cast<CBaseSeat*>(n.getEnvObject("Seat"));
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(seat->getBaseFloor(), n.getEnvObject("F1"));
  EXPECT_DOUBLE_EQ(seat->getSitOnOffset().z, 30.0);
  // A name of another kind is no floor.
  seat->setBaseFloor("S1");
  EXPECT_EQ(seat->getBaseFloor(), nullptr);
}

TEST(EnvObjectFile, LoadingCases) {
  const std::string head = "TopoEntries Version 1 Revision 0\nNumberOfEntries ";
  const struct {
    const char* name;
    std::string text;
    EnvObjMgrError result;
    std::vector<std::string> names;
  } cases[] = {
      {"empty registry", head + "0\n", EOM_OK, {}},
      {"count beyond the entries", head + "5\nEntry A floor\nreference <>\n", EOM_OK, {"A"}},
      {"huge count", head + "18446744073709551615\nEntry A floor\nreference x\n", EOM_OK, {"A"}},
      {"count below the entries",
       head + "1\nEntry A floor\nreference x\nEntry B floor\nreference x\n",
       EOM_OK,
       {"A"}},
      {"kind unknown",
       head + "3\nEntry A floor\nreference x\nEntry B unknown\nreference x\n",
       EOM_UNKNOWN_KIND,
       {"old"}},
      {"kind not in the table",
       head + "1\nEntry B Floor\nreference x\n",
       EOM_UNKNOWN_KIND,
       {"old"}},
      {"repeated name",
       head + "3\nEntry A floor\nreference x\nEntry A step\nreference y\n"
              "normal 0 0 1\norientation 1 0 0\nwidth 1\ndepth 2\nEntry C floor\nreference z\n",
       EOM_OK,
       {"A", "C"}},
      // A file that fails to load leaves the registry as it was.
      {"bad value",
       head + "3\nEntry A floor\nreference x\nEntry B button\nreference x\n"
              "operation 1 zero 0\nEntry C floor\nreference z\n",
       EOM_OBJECT_NOT_LOADED,
       {"old"}},
      {"bad count", head + "many\n", EOM_OBJECT_NOT_LOADED, {"old"}},
      {"truncated entry",
       head + "2\nEntry A floor\nreference x\nEntry B\n",
       EOM_OBJECT_NOT_LOADED,
       {"old"}},
      {"truncated values",
       head + "1\nEntry S step\nreference x\nnormal 0 0 1\n",
       EOM_OBJECT_NOT_LOADED,
       {"old"}},
      {"empty file", "", EOM_BAD_HEADER, {"old"}},
      {"other version",
       "TopoEntries Version 2 Revision 0\nNumberOfEntries 0\n",
       EOM_BAD_HEADER,
       {"old"}},
  };
  korvel_test::TempDir dir;
  for (const auto& c : cases) {
    CEnvObjectManager m;
    m.registerEnvObject(new CBaseFloor("old"));
    EXPECT_EQ(m.load(dir.write("f.env", c.text)), c.result) << c.name;
    std::vector<std::string> names;
    for (const auto& entry : m) names.push_back(entry.first);
    EXPECT_EQ(names, c.names) << c.name;
  }
  CEnvObjectManager m;
  m.registerEnvObject(new CBaseFloor("old"));
  EXPECT_EQ(m.load(dir.file("missing.env")), EOM_FILE_NOT_OPENED);
  EXPECT_NE(m.getEnvObject("old"), nullptr);
  // The repeated name keeps the first object.
  ASSERT_EQ(m.load(dir.write("f.env", cases[6].text)), EOM_OK);
  EXPECT_EQ(m.getEnvObject("A")->getType(), EOT_FLOOR);
  EXPECT_EQ(m.getEnvObject("A")->getReferenceName(), "x");
}

TEST(EnvObjectFile, NamesThatWouldNotReadBackFailTheSaveAndKeepThePreviousFile) {
  korvel_test::TempDir dir;
  const std::string path = dir.write("keep.env", "previous");
  const struct {
    const char* name;
    CEnvObject* object;
  } cases[] = {
      {"blank in the name", new CBaseFloor("two words")},
      {"tab in the reference", new CBaseFloor("F", "a\tb")},
      {"blank in a base floor",
       [] {
         auto* s = new CBaseSeat("S");
         s->setBaseFloor("a b");
         return static_cast<CEnvObject*>(s);
       }()},
      // A ladder whose names were never set has empty names.
      {"unset ladder names", new CBaseLadder("L")},
      // Its kind would make a seat that reads seat lines it never wrote.
      {"plain object of a seat kind", new CEnvObject("A0", EOT_SEAT, "")},
      {"kind without a class", new CEnvObject("U", EOT_UNKNOWN, "x")},
  };
  for (const auto& c : cases) {
    CEnvObjectManager m;
    ASSERT_EQ(m.registerEnvObject(c.object), EOM_OK) << c.name;
    EXPECT_EQ(m.save(path), EOM_OBJECT_NOT_SAVED) << c.name;
    EXPECT_EQ(korvel_test::TempDir::read(path), "previous") << c.name;
  }
  CEnvObjectManager m;
  EXPECT_EQ(m.save(dir.file("no/such/dir.env")), EOM_FILE_NOT_OPENED);
  // A seat made by kind and saved at once writes "base <>".
  m.registerEnvObject(m.createEnvObject("S", EOT_SEAT));
  ASSERT_EQ(m.save(path), EOM_OK);
  EXPECT_NE(korvel_test::TempDir::read(path).find("reference <>\noffset 0 0 0\n"),
            std::string::npos);
  EXPECT_NE(korvel_test::TempDir::read(path).find("base <>\n"), std::string::npos);
  // A plain object of the floor kind writes what a floor reads.
  m.registerEnvObject(new CEnvObject("P", EOT_FLOOR, "x"));
  ASSERT_EQ(m.save(path), EOM_OK);
  CEnvObjectManager n;
  ASSERT_EQ(n.load(path), EOM_OK);
  EXPECT_EQ(n.getNumEnvObjects(), 2u);
}

TEST(EnvObjectManager, RegistryOperations) {
  CEnvObjectManager m;
  EXPECT_EQ(m.registerEnvObject(nullptr), EOM_NULL_OBJECT);
  CBaseFloor unnamed("");
  EXPECT_EQ(m.registerEnvObject(&unnamed), EOM_EMPTY_NAME);
  CEnvObject* b = m.createEnvObject("b", EOT_BUTTON);
  CEnvObject* a = m.createEnvObject("a", EOT_STEP);
  ASSERT_EQ(m.registerEnvObject(b), EOM_OK);
  ASSERT_EQ(m.registerEnvObject(a), EOM_OK);
  CBaseFloor same("a");
  EXPECT_EQ(m.registerEnvObject(&same), EOM_NAME_EXISTS);
  EXPECT_EQ(a->getReferenceName(), "<>");
  std::vector<CEnvObject*> objects;
  m.getEnvObjectVec(&objects);
  EXPECT_EQ(objects, (std::vector<CEnvObject*>{a, b}));
  m.getEnvObjectVec(nullptr);
  EXPECT_EQ(m.getEnvObject("a"), a);
  EXPECT_EQ(m.getEnvObject(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(m.getEnvObject(""), nullptr);
  EXPECT_EQ(m.getEnvObject(7), nullptr);
  m.deregisterEnvObject(static_cast<const char*>(nullptr));
  m.deregisterEnvObject("");
  m.deregisterEnvObject("a");
  EXPECT_FALSE(m.envObjectExists("a"));
  // Removed and cleared objects stay valid and may come back.
  EXPECT_EQ(a->getName(), "a");
  m.clear();
  EXPECT_EQ(m.getNumEnvObjects(), 0u);
  EXPECT_EQ(b->getType(), EOT_BUTTON);
  EXPECT_EQ(m.registerEnvObject(a), EOM_OK);
  for (int kind : {0, 7, -1}) EXPECT_EQ(CreateEnvObject("x", kind), nullptr) << kind;
  const char* const kinds[] = {"unknown", "floor", "ladder", "seat", "stairs", "step", "button"};
  for (int k = 0; k <= 6; ++k) {
    EXPECT_EQ(CEnvObjectManager::mapType(k), kinds[k]);
    EXPECT_EQ(CEnvObjectManager::mapType(std::string(kinds[k])), k);
  }
  EXPECT_EQ(CEnvObjectManager::mapType(9), "unknown");
  EXPECT_EQ(CEnvObjectManager::mapType(std::string("FLOOR")), EOT_UNKNOWN);
  EXPECT_EQ(CEnvObjectManager::getInstance(), CEnvObjectManager::getInstance());
}

// Positions come from the store geometry that the reference names.
class EnvObjectGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(set_point(Make(GT_POINT, "Pt"), 1, 2, 3), 0);
    ASSERT_EQ(set_Plane(Make(GT_PLANE, "Plane"), 0, 0, 1, 4, 5, 12), 0);
    ASSERT_EQ(
        set_Arc(Make(GT_CIRCLE, "Circle"), 7, 8, 9, 50, 1, 0, 0, 0, 0, 1, 0, 6.283185307179586), 0);
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }

  static unsigned long Make(long type, const char* name) {
    long changed;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_CreateGeoObjectEntry(type, name, 0, 0, 0, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
};

TEST_F(EnvObjectGeometry, EachKindTakesItsOwnGeometry) {
  struct Expect {
    double x, y, z;
  };
  const struct {
    const char* reference;
    Expect floor, button, step, seat;
  } cases[] = {
      {"Pt", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"Plane", {4, 5, 12}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"Circle", {7, 8, 9}, {7, 8, 9}, {0, 0, 0}, {7, 8, 9}},
      {"nothing", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    CBaseFloor floor("f", c.reference);
    CBaseButton button("b", c.reference);
    CBaseRanks step("s", c.reference);
    CBaseSeat seat("t", c.reference);
    const std::pair<CEnvObject*, Expect> checks[] = {
        {&floor, c.floor}, {&button, c.button}, {&step, c.step}, {&seat, c.seat}};
    for (const auto& check : checks) {
      const CBase3D p = check.first->getTranslation();
      EXPECT_NEAR(p.x, check.second.x, 1e-9) << c.reference << ' ' << check.first->getName();
      EXPECT_NEAR(p.y, check.second.y, 1e-9) << c.reference << ' ' << check.first->getName();
      EXPECT_NEAR(p.z, check.second.z, 1e-9) << c.reference << ' ' << check.first->getName();
    }
    EXPECT_NEAR(floor.getFloorLevel(), c.floor.z, 1e-9) << c.reference;
  }
  // A ladder stands where its lowest step is.
  CEnvObjectManager m;
  auto* step = new CBaseRanks("S", "Pt");
  auto* ladder = new CBaseLadder("L", "Plane");
  m.registerEnvObject(step);
  m.registerEnvObject(ladder);
  EXPECT_EQ(ladder->getTranslation().z, 0.0);
  ladder->setRank("S");
  EXPECT_NEAR(ladder->getTranslation().z, 3.0, 1e-9);
}

}  // namespace KORVEL_UNITY_ID
