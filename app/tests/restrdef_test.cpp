// The restriction tables' kernel side on the standard Man and the shared
// scene: every table kind defines and deletes its restriction as the
// kernel's own lists show it, the kernel's refusals give their messages,
// target geometry is handed over and withdrawn, and the surface normal a
// limit surface takes from its geometry.
#include "app/posture/restrdef.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/posture/restrutil.h"
#include "app/shell/datasetcmd.h"
#include "app/tests/restriction_fixture.h"
#include "geom/evalbyid.h"

namespace KORVEL_UNITY_ID {

// The kernel's restriction lists, released when they go.
struct List {
  // Starts zeroed, so if the kernel call fills nothing the reading loops see a count of 0 and the
  // destructor gets an empty list. The struct releases the entries when it goes, so a copy of a
  // filled List would release the same entries twice; keep it as a local or a member.
  tRestrictionList list{};
  ~List() {
    tListObject object{};
    object.restrictions = list;
    DestroyListObjectCont(&object, LT_RESTRICTIONS);
  }
  // The kernel's entries are untyped, so the caller picks the record type and it must fit the call
  // that filled the list: tTargetRestri for Task::targets, tFixRestri for Task::fixes. The index
  // is not checked; callers stay below list.count. The reference is valid only as long as the
  // List.
  template <class R>
  const R& at(int i) const {
    return static_cast<const R*>(list.entries)[i];
  }
};
// A snapshot of the manikin's restrictions taken when it is built. It does not follow later
// changes, so the checks build a new Task after each define or delete. Skin-surface, orientation
// and force-coupling restrictions are read through inquiries of their own.
struct Task {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  List joints, fixes, targets, limits;
  // One kernel call fills all six parts. The check is an EXPECT because a constructor cannot
  // contain gtest's fatal assertions; after a failure the members are still zeroed and can be
  // read.
  explicit Task(long man) {
    EXPECT_EQ(KVS_GetRestrictions(man, &pelvis, &joints.list, &grips, &fixes.list, &targets.list,
                                  &limits.list),
              KVSERR_OK);
  }
};

// Kernel results a fake define hands back (the identifier stays -1).
long g_fake = 0;
// The fakes ignore their arguments and define nothing on the manikin. Writing -1 matters as much
// as the result: with g_fake at KVSERR_OK they play a kernel that reports success but gives no
// identifier.
long FakeTarget(long, const char*, const char*, const char*, double, long* id) {
  *id = -1;
  return g_fake;
}
long FakeSkinTarget(long, const char*, const char*, const char*, long* id) {
  *id = -1;
  return g_fake;
}
long FakeFix(long, const char*, double, double, double, double, const char*, double, long* id) {
  *id = -1;
  return g_fake;
}
// Limit surfaces and orientations are passed as one record, so the missing identifier goes into
// the record's own id field instead of an out pointer. FakeOrient does the same.
long FakeOrDist(long, tOrDistRestri* r) {
  r->id = -1;
  return g_fake;
}
long FakeJoint(long, long, long, const char*, long* id) {
  *id = -1;
  return g_fake;
}
long FakeOrient(long, tObjOrientRestri* r) {
  r->id = -1;
  return g_fake;
}
long FakeCoupling(long, const char*, const char*, const tForceCouplingDef*, const char*, long* id) {
  *id = -1;
  return g_fake;
}
// Only the object of this name (all when empty) gets the fake answer.
std::string g_fakeObject;
long FakeTargetObject(long man, kvs_geometry_object* object, long* id) {
  // Objects of other names go to the real kernel, so one object can be refused while the rest keep
  // working. With g_fakeObject "PATCH" and g_fake 713, PATCH is refused and POINT is still really
  // defined.
  if (!g_fakeObject.empty() && g_fakeObject != object->name)
    return KVS_DefineTargetRestriObject(man, object, id);
  *id = -1;
  return g_fake;
}
// Filled by position, so the order must follow the members of tResUtilKernelOps. FakeOrDist stands
// twice because two neighbouring entries share its signature; the compiler would not notice if
// those two were swapped.
const tResUtilKernelOps kFakeOps{FakeTarget, FakeSkinTarget, FakeFix,
                                 FakeOrDist, FakeOrDist,     FakeJoint,
                                 FakeOrient, FakeCoupling,   FakeTargetObject};

// Gives each test the shared scene with empty restriction tables, and reads results back from
// three sides: the table cells, the kernel's own lists and the message last shown.
class ResDefTest : public RestrictionSceneTest {
 protected:
  void SetUp() override {
    RestrictionSceneTest::SetUp();
    PressBox(1);
    // The tables of the six kinds used here get five rows each, since the tests write to rows 2 to
    // 4 without asking whether they exist. A failure ends the set-up, so no test runs on missing
    // rows.
    for (int kind : {0, 1, 2, 3, 9, 10}) ASSERT_EQ(ResUtil_SetNumOfRows(Table(kind), 5, 0), 0);
  }
  // The switches set in a test are undone here and not at its end, because a failed ASSERT leaves
  // the test early. Without this the fake kernel, the single refused object or the environment
  // variable would carry over into the next test. g_fake may keep its value, as only the fakes
  // read it.
  void TearDown() override {
    ResUtil_SetKernelOps(nullptr);
    g_fakeObject.clear();
    unsetenv("IMPORT_KV_TARGET_GEOM");
    RestrictionSceneTest::TearDown();
  }
  // The message last shown: its number among those this module shows, 0
  // for none since the last call.
  int LastMessage() {
    // Compares the running count of dialogs with the count at the previous call. Reading therefore
    // consumes the message: a second call in a row gives 0. Several messages between two calls
    // count as one.
    if (modals_ == seen_) return 0;
    seen_ = modals_;
    std::string all;
    for (const auto& l : shown_.lines) all += l;
    for (int n : {23, 46, 59, 219, 426, 441}) {
      const std::string name = "TX_KV_ERR_" + std::to_string(n);
      std::string text = KV_GetStringFromISA(name.c_str());
      // Only the fixed part before the first placeholder can be compared, since the shown message
      // has its arguments filled in. A text such as "No object %s" would be cut to "No object "; a
      // text without placeholder stays whole, because find then gives npos.
      text = text.substr(0, text.find('%'));
      // An empty beginning would match every message, so such a text is skipped. The match must be
      // at the very start of the shown lines, and the first number in the list that fits wins.
      if (!text.empty() && all.find(text) == 0) return n;
    }
    // A dialog was shown but its text is none of those listed. The value differs from 0, so a
    // check for "no message" fails on an unexpected one too. A test that expects a new number must
    // add it to the list above.
    return -1;
  }
  bool IsTarget(const char* name) {
    long id = -1;
    // Both conditions count: an answer of KVSERR_OK that leaves the identifier at -1 is taken as
    // "no such target object".
    return KVS_GetTargetRestriObjectId(man_, name, &id) == KVSERR_OK && id != -1;
  }
  // Lets the program write the name into the row and returns what column 1 then holds. The tests
  // pass that text on to the define functions, so the cell's own form of the name is what reaches
  // the kernel.
  std::string Generic(int kind, DM_ID table, int row, const char* name) {
    long type = 0;
    EXPECT_EQ(ResUtil_SetManikinName(1, kind, table, row, man_, name, "", &type, nullptr), 0);
    return Cell(table, row, 1);
  }
  // The name in the form the kernel gives it.
  std::string MappedName(long map, const std::string& name, long form) {
    // Goes from the name to the kernel's identifier and back to a name in the wanted form. The
    // first step must succeed. The second may fail without failing the test and gives an empty
    // string, because the model need not hold an individual name for every object.
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man_, map, name.c_str(), &id), KVSERR_OK) << name;
    char* text = nullptr;
    if (KVS_MapId2Name(man_, map, id, form, &text) != KVSERR_OK) return "";
    std::string s = text ? text : "";
    // The text belongs to the caller after the mapping, so it is copied into the string first and
    // then released.
    StrFreeF2(&text, nullptr, 0);
    return s;
  }
  // A skin surface of the manikin (its generic name).
  std::string SkinSurface() {
    // Walks the body elements and takes the first surface of the first element that has one, so
    // the tests do not depend on a fixed surface name. The result is empty if no element has any;
    // a caller that needs one must check.
    tNameList elements{};
    EXPECT_EQ(KVS_GetElementNames(man_, &elements), KVSERR_OK);
    std::string found;
    for (int i = 0; i < elements.count && found.empty(); ++i) {
      tNameList s{};
      if (KVS_GetSkinSurfaces(man_, elements.names[i], &s) == KVSERR_OK && s.count > 0)
        found = s.names[0];
      // Released on every pass, also when the inquiry failed or found nothing; the list was zeroed
      // before the call. LT_NAMES tells the release function what kind of list the pointer leads
      // to.
      DestroyListObjectCont(reinterpret_cast<tListObject*>(&s), LT_NAMES);
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&elements), LT_NAMES);
    return found;
  }
  // A target restriction of the body point on the geometry (handed over).
  long TargetOn(const char* geometry, const char* point = "PHPT") {
    // The geometry goes to the kernel first, because the restriction refers to it by name only.
    // Every call writes row 2 of the target table, so after a second call the row holds the newer
    // identifier and the caller has to keep the older one itself.
    EXPECT_EQ(ResUtil_InsertGeometryIntoKvs(man_, geometry), 0) << geometry;
    long id = -1;
    EXPECT_EQ(ResUtil_DefineTargetRestr(Table(0), 2, man_, RT_TARGET_POINT, point, geometry, &id),
              0);
    return id;
  }
  // The value of modals_ when LastMessage last reported a message.
  int seen_ = 0;
};

// Every table kind and restriction type: the names ResUtil_SetManikinName
// writes reach the kernel, whose own lists hold exactly the restriction
// with its geometry and values; the cells keep identifier and type; the
// delete empties the list again.
TEST_F(ResDefTest, EveryKindDefinesAndDeletesItsRestriction) {
  // The cases below name these two objects as their geometry, so both must be target objects
  // before the first define runs.
  ASSERT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "POINT"), 0);
  ASSERT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "PLANE"), 0);
  const std::string skin = SkinSurface();
  ASSERT_FALSE(skin.empty());
  // One row of the test. The two functions capture the test's locals by reference, which is valid
  // because they are called only in the loop further down in the same scope.
  struct Case {
    const char* what;
    int kind;
    long type;
    long map;  // how the kernel maps the name
    std::string name;
    std::function<int(DM_ID, const std::string&, long*)> define;
    // The restrictions of the type the kernel lists; checks the one entry.
    std::function<int(long id, const std::string& name)> listed;
  };
  const std::vector<Case> cases = {
      {"target point", 0, RT_TARGET_POINT, MPM_BODYPOINT, "PHPT",
       [&](DM_ID t, const std::string& n, long* id) {
         return ResUtil_DefineTargetRestr(t, 2, man_, RT_TARGET_POINT, n.c_str(), "POINT", id);
       },
       [&](long id, const std::string& n) {
         // The listing functions check the fields of whatever entries exist and return how many
         // there are. After the delete the count is 0, the loop body does not run, and the same
         // function serves as the check for an empty list.
         Task task(man_);
         for (int i = 0; i < task.targets.list.count; ++i) {
           const auto& r = task.targets.at<tTargetRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.bodyObjectName, n.c_str());
           EXPECT_STREQ(r.geomObjName, "POINT");
         }
         return task.targets.list.count;
       }},
      {"target element", 0, RT_TARGET_LIN_BODYPART, MPM_ELEMENT, "HAR",
       [&](DM_ID t, const std::string& n, long* id) {
         return ResUtil_DefineTargetRestr(t, 2, man_, RT_TARGET_LIN_BODYPART, n.c_str(), "PLANE",
                                          id);
       },
       [&](long id, const std::string& n) {
         Task task(man_);
         for (int i = 0; i < task.targets.list.count; ++i) {
           const auto& r = task.targets.at<tTargetRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.bodyObjectName, n.c_str());
           EXPECT_STREQ(r.geomObjName, "PLANE");
         }
         return task.targets.list.count;
       }},
      {"target skin surface", 0, RT_TARGET_SKIN_SURF, MPM_SKIN_SURFACE, skin,
       [&](DM_ID t, const std::string& n, long* id) {
         return ResUtil_DefineTargetRestr(t, 2, man_, RT_TARGET_SKIN_SURF, n.c_str(), "PLANE", id);
       },
       [&](long id, const std::string& n) {
         // Targets on skin surfaces are read through their own inquiry, not through the general
         // one in Task.
         List list;
         EXPECT_EQ(KVS_GetSkinSurfTargetRestri(man_, &list.list), KVSERR_OK);
         for (int i = 0; i < list.list.count; ++i) {
           EXPECT_EQ(list.at<tTargetRestri>(i).id, id);
           EXPECT_STREQ(list.at<tTargetRestri>(i).bodyObjectName, n.c_str());
           EXPECT_STREQ(list.at<tTargetRestri>(i).geomObjName, "PLANE");
         }
         return list.list.count;
       }},
      {"fixed point", 1, RT_POINT_FIXATION, MPM_BODYPOINT, "PHPT",
       [&](DM_ID t, const std::string& n, long* id) {
         // The 2 is the row and the 5 the table's row count. The coordinates have exact binary
         // forms, so the listed values can be compared for equality.
         return ResUtil_DefineFixRestr(t, 2, 5, man_, n.c_str(), 10.5, -20.25, 300.0, id);
       },
       [&](long id, const std::string& n) {
         Task task(man_);
         for (int i = 0; i < task.fixes.list.count; ++i) {
           const auto& r = task.fixes.at<tFixRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.bodyPointName, n.c_str());
           EXPECT_EQ(r.point.x, 10.5);
           EXPECT_EQ(r.point.y, -20.25);
           EXPECT_EQ(r.point.z, 300.0);
         }
         return task.fixes.list.count;
       }},
      {"limit surface point", 2, RT_LIMIT_SURF_POINT, MPM_BODYPOINT, "PHPT",
       [&](DM_ID t, const std::string& n, long* id) {
         // The direction (0, 0, 2) has length 2, and the kernel lists it with z = 2 / 2 = 1:
         // directions of limit surfaces come back as unit vectors. The 0 after it is the
         // orientation type and 25.5 the minimum distance, which is kept as given.
         return ResUtil_DefineOrDistRestr(t, 2, man_, RT_LIMIT_SURF_POINT, n.c_str(), "PLANE", 0, 0,
                                          2, 0, 25.5, id);
       },
       [&](long id, const std::string& n) {
         Task task(man_);
         for (int i = 0; i < task.limits.list.count; ++i) {
           const auto& r = task.limits.at<tOrDistRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.bodyObjectName, n.c_str());
           EXPECT_STREQ(r.geomObjName, "PLANE");
           EXPECT_EQ(r.orientationType, 0);
           EXPECT_NEAR(r.direction.z, 1.0, 1e-12);
           EXPECT_EQ(r.minDist, 25.5);
         }
         return task.limits.list.count;
       }},
      {"limit surface skin", 2, RT_LIMIT_SURF_SKIN_SURF, MPM_SKIN_SURFACE, skin,
       [&](DM_ID t, const std::string& n, long* id) {
         return ResUtil_DefineOrDistRestr(t, 2, man_, RT_LIMIT_SURF_SKIN_SURF, n.c_str(), "PLANE",
                                          0, 0, 1, 1, 7.0, id);
       },
       [&](long id, const std::string& n) {
         List list;
         EXPECT_EQ(KVS_GetSkinSurfOrDistRestri(man_, &list.list), KVSERR_OK);
         for (int i = 0; i < list.list.count; ++i) {
           const auto& r = list.at<tOrDistRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.bodyObjectName, n.c_str());
           EXPECT_EQ(r.orientationType, 1);
           EXPECT_EQ(r.minDist, 7.0);
         }
         return list.list.count;
       }},
      {"joint", 3, RT_JOINT_FIXATION, MPM_JOINT, "GSR",
       [&](DM_ID t, const std::string& n, long* id) {
         return ResUtil_DefineJointRestr(t, 2, man_, n.c_str(), id);
       },
       [&](long id, const std::string&) {
         Task task(man_);
         for (int i = 0; i < task.joints.list.count; ++i)
           EXPECT_EQ(task.joints.at<tJointFixRestri>(i).id, id);
         return task.joints.list.count;
       }},
      {"orientation", 9, RT_ORIENTATION, MPM_ELEMENT, "HAR",
       [&](DM_ID t, const std::string& n, long* id) {
         // The direction (0, 3, 0) is likewise listed at unit length, so y is 3 / 3 = 1. The axis
         // is kept as given.
         return ResUtil_DefineObjOrientRestr(t, 2, man_, n.c_str(), EA_NORMAL, 0, 3, 0, 4.0, id);
       },
       [&](long id, const std::string& n) {
         List list;
         EXPECT_EQ(KVS_GetObjOrientRestri(man_, &list.list), KVSERR_OK);
         for (int i = 0; i < list.list.count; ++i) {
           const auto& r = list.at<tObjOrientRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.elementName, n.c_str());
           EXPECT_EQ(r.axis, EA_NORMAL);
           EXPECT_EQ(r.direction.y, 1.0);
         }
         return list.list.count;
       }},
      // A constant coupling keeps its direction and value as given.
      {"constant coupling", 10, RESUTIL_RT_FORCE_COUPLING, MPM_BODYPOINT, "RG1R_0_6",
       [&](DM_ID t, const std::string& n, long* id) {
         // No geometry is wanted here, which the define is told with "-"; the kernel then lists a
         // null geometry name and not the text "-". The direction (0.5, 0, -1) is not of unit
         // length and must come back unchanged, unlike that of a limit surface.
         tForceCouplingDef d{};
         d.couplingType = RESUTIL_FC_CONST;
         d.force.constant.direction = {0.5, 0, -1};
         d.force.constant.value = 100;
         return ResUtil_DefineForceCouplingRestr(t, 2, man_, n.c_str(), "-", &d, id);
       },
       [&](long id, const std::string& n) {
         List list;
         EXPECT_EQ(KVS_GetForceCouplingRestri(man_, &list.list), KVSERR_OK);
         for (int i = 0; i < list.list.count; ++i) {
           const auto& r = list.at<tForceCouplingRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.bodyPointName, n.c_str());
           EXPECT_EQ(r.geomObjName, nullptr);
           EXPECT_EQ(r.definition.couplingType, RESUTIL_FC_CONST);
           EXPECT_EQ(r.definition.force.constant.direction.x, 0.5);
           EXPECT_EQ(r.definition.force.constant.direction.z, -1.0);
           EXPECT_EQ(r.definition.force.constant.value, 100.0);
         }
         return list.list.count;
       }},
      // A variable coupling without vector takes its direction from the
      // geometry.
      {"variable coupling", 10, RESUTIL_RT_FORCE_COUPLING, MPM_BODYPOINT, "RG1R_0_6",
       [&](DM_ID t, const std::string& n, long* id) {
         // The definition is zeroed and asks for a vector direction without setting one. With a
         // geometry at hand the listed type must become RESUTIL_FC_DIR_NORMAL, while the request
         // to invert the direction survives the change.
         tForceCouplingDef d{};
         d.couplingType = RESUTIL_FC_VAR_ADHESION;
         d.force.variable.directionType = RESUTIL_FC_DIR_VECTOR;
         d.force.variable.invertDirection = 1;
         return ResUtil_DefineForceCouplingRestr(t, 2, man_, n.c_str(), "PLANE", &d, id);
       },
       [&](long id, const std::string&) {
         List list;
         EXPECT_EQ(KVS_GetForceCouplingRestri(man_, &list.list), KVSERR_OK);
         for (int i = 0; i < list.list.count; ++i) {
           const auto& r = list.at<tForceCouplingRestri>(i);
           EXPECT_EQ(r.id, id);
           EXPECT_STREQ(r.geomObjName, "PLANE");
           EXPECT_EQ(r.definition.force.variable.directionType, RESUTIL_FC_DIR_NORMAL);
           EXPECT_EQ(r.definition.force.variable.invertDirection, 1);
         }
         return list.list.count;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DM_ID table = Table(c.kind);
    // The generic name from the cell, not the literal of the case, is used from here on, as the
    // listing functions compare the kernel's name with it.
    const std::string name = Generic(c.kind, table, 2, c.name.c_str());
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name, MappedName(c.map, c.name, OF_GENERIC));
    // The model's individual name; a target's or limit surface's object
    // the model leaves unnamed shows the program's own words.  The kernel
    // is given only the model's name.
    const std::string individual = MappedName(c.map, c.name, OF_INDIVIDUAL);
    // Only these two kinds fill an empty individual name with words of the program. Column 2 is
    // thus for display; the check on restr::IndividualName after it makes sure that such words are
    // not handed out as a name of the model.
    const bool ownWords = c.kind == RESUTIL_TF_TARGET || c.kind == RESUTIL_TF_ORDIST;
    EXPECT_EQ(Cell(table, 2, 2),
              individual.empty() && ownWords ? restr::OwnWords(man_, name) : individual);
    EXPECT_EQ(restr::IndividualName(man_, table, 2), individual);
    long id = -1;
    ASSERT_EQ(c.define(table, name, &id), 0);
    EXPECT_EQ(LastMessage(), 0);
    ASSERT_NE(id, -1);
    // Column 1 of the row's user data holds the kernel identifier and column 2 the restriction
    // type. The other functions find the restriction again through them.
    EXPECT_EQ(Data(table, 2, 1), id);
    EXPECT_EQ(Data(table, 2, 2), c.type);
    if (c.kind != 3) {
      // The column that shows "------" after a define differs by table: 4 for targets and force
      // couplings, 5 for limit surfaces, 6 for fixed points and orientations. The joint table
      // (kind 3) has none and is left out.
      const int distance = c.kind == 0 || c.kind == 10 ? 4 : c.kind == 2 ? 5 : 6;
      EXPECT_EQ(Cell(table, 2, distance), "------");
    }
    EXPECT_EQ(c.listed(id, name), 1);
    EXPECT_EQ(ResUtil_DeleteSingleRestrict(man_, c.type, id), 0);
    EXPECT_EQ(c.listed(id, name), 0);
    // An identifier of -1 means a row without restriction, so deleting it succeeds and does
    // nothing.
    EXPECT_EQ(ResUtil_DeleteSingleRestrict(man_, c.type, -1), 0);
  }
  // 20999 is no restriction type the delete knows, which gives 23. An unknown type is an error,
  // whereas an unknown identifier of a known type is not.
  EXPECT_EQ(ResUtil_DeleteSingleRestrict(man_, 20999, 5), 23);
  EXPECT_EQ(ResUtil_DeleteSingleRestrict(man_, RT_TARGET_POINT, 5), 0);  // names nothing
  EXPECT_EQ(ResUtil_DeleteSingleRestrict(0, RT_TARGET_POINT, 5), 45);    // no such manikin
}

// The kernel's refusals: the message and result of each kind; a target or
// force-coupling row still gets identifier -1, its type and "------",
// other rows are left as they were.
TEST_F(ResDefTest, KernelRefusalsShowTheirMessages) {
  ResUtil_SetKernelOps(&kFakeOps);
  tForceCouplingDef coupling{};
  coupling.couplingType = RESUTIL_FC_CONST;
  const struct {
    int kind;
    long type;
    long kernel;
    // The number of the message shown and the value returned differ in places: a full list shows
    // 219 but returns 46. 713 gets its own pair, 441 and 440, only for the kinds that carry
    // geometry; for a fixed point it is an error like any other. A "maximum reached" code counts
    // only where it belongs: the target maximum gives 219 for a target and a force coupling, but
    // 46 for a limit surface.
    int message, result;
  } cases[] = {
      {0, RT_TARGET_POINT, 713, 441, 440},
      {0, RT_TARGET_SKIN_SURF, KVSERR_MAX_TARGET_RESTR_REACHED, 219, 46},
      {0, RT_TARGET_LIN_BODYPART, KVSERR_UNSPECIFIED_ERROR, 46, 46},
      {1, RT_POINT_FIXATION, KVSERR_MAX_FIX_RESTR_REACHED, 219, 46},
      {1, RT_POINT_FIXATION, 713, 46, 46},
      {2, RT_LIMIT_SURF_POINT, 713, 441, 440},
      {2, RT_LIMIT_SURF_SKIN_SURF, KVSERR_MAX_LIMIT_SURF_RESTR_REACHED, 219, 46},
      {2, RT_LIMIT_SURF_LIN_BODYPART, KVSERR_MAX_TARGET_RESTR_REACHED, 46, 46},
      {3, RT_JOINT_FIXATION, KVSERR_INVALID_JOINT_ID, 46, 46},
      {3, RT_JOINT_FIXATION, KVSERR_OK, 46, 46},  // no error, but no identifier either
      {9, RT_ORIENTATION, KVSERR_MAX_OBJ_ORIENT_RESTR_REACHED, 219, 46},
      {9, RT_ORIENTATION, KVSERR_INVALID_ELEMENT_AXIS, 46, 46},
      {10, RESUTIL_RT_FORCE_COUPLING, 713, 441, 440},
      {10, RESUTIL_RT_FORCE_COUPLING, KVSERR_MAX_TARGET_RESTR_REACHED, 219, 46},
      {10, RESUTIL_RT_FORCE_COUPLING, KVSERR_INVALID_PARAMETER, 46, 46},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.kernel));
    const DM_ID t = Table(c.kind);
    // Each case starts from an emptied table with three rows, so nothing the previous case wrote
    // to the same table can pass for a result of this one.
    ASSERT_EQ(ResUtil_EmptyTable(c.kind), 0);
    ASSERT_EQ(ResUtil_SetNumOfRows(t, 3, 0), 0);
    // 77 and 78 are marks in the cells for identifier and type. Where they are still there after
    // the refusal, the row was not touched.
    BdmSetIntegerIdx(t, DMA_userdata, 2, 1, 77);
    BdmSetIntegerIdx(t, DMA_userdata, 2, 2, 78);
    g_fake = c.kernel;
    // Starts at a value other than -1, so the check below proves that the define wrote the
    // identifier.
    long id = 5;
    int r = 0;
    switch (c.kind) {
      case 0:
        r = ResUtil_DefineTargetRestr(t, 2, man_, c.type, "PHPT", "PLANE", &id);
        break;
      case 1:
        r = ResUtil_DefineFixRestr(t, 2, 3, man_, "PHPT", 0, 0, 0, &id);
        break;
      case 2:
        r = ResUtil_DefineOrDistRestr(t, 2, man_, c.type, "PHPT", "PLANE", 0, 0, 1, 0, 0, &id);
        break;
      case 3:
        r = ResUtil_DefineJointRestr(t, 2, man_, "GSR", &id);
        break;
      case 9:
        r = ResUtil_DefineObjOrientRestr(t, 2, man_, "HAR", EA_NORMAL, 0, 0, 1, 0, &id);
        break;
      default:
        r = ResUtil_DefineForceCouplingRestr(t, 2, man_, "PHPT", "", &coupling, &id);
    }
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(id, -1);
    if (c.kind == 0 || c.kind == 10) {
      EXPECT_EQ(Data(t, 2, 1), -1);
      EXPECT_EQ(Data(t, 2, 2), c.type);
      EXPECT_EQ(Cell(t, 2, 4), "------");
    } else {
      EXPECT_EQ(Data(t, 2, 1), 77);
      EXPECT_EQ(Data(t, 2, 2), 78);
    }
  }
  // From here on the real kernel answers again. The fakes would accept any name or direction and
  // return g_fake, and the refusals below would prove nothing.
  ResUtil_SetKernelOps(nullptr);

  // Refused before the kernel: no message.
  long id = 9;
  EXPECT_EQ(ResUtil_DefineTargetRestr(Table(0), 2, man_, RT_POINT_FIXATION, "PHPT", "", &id), 23);
  EXPECT_EQ(ResUtil_DefineOrDistRestr(Table(2), 2, man_, RT_TARGET_POINT, "PHPT", "PLANE", 0, 0, 1,
                                      0, 0, &id),
            23);
  // With a row count of 3 the valid rows are 2 and 3, so 1 and 4 lie just outside. This refusal
  // returns 1 and sets the identifier to 0, not to the -1 that a kernel refusal leaves.
  for (int row : {1, 4}) {
    id = 9;
    EXPECT_EQ(ResUtil_DefineFixRestr(Table(1), row, 3, man_, "PHPT", 0, 0, 0, &id), 1);
    EXPECT_EQ(id, 0);
  }
  EXPECT_EQ(LastMessage(), 0);
  // The kernel's own refusals.
  EXPECT_EQ(ResUtil_DefineTargetRestr(Table(0), 2, man_, RT_TARGET_SKIN_SURF, "PHPT", "", &id), 46);
  EXPECT_EQ(Data(Table(0), 2, 1), -1);
  EXPECT_EQ(LastMessage(), 46);
  EXPECT_EQ(ResUtil_DefineJointRestr(Table(3), 2, man_, "NOSUCHJOINT", &id), 46);
  EXPECT_EQ(LastMessage(), 46);
  // A direction of (0, 0, 0) has no unit vector, and the real kernel refuses it.
  EXPECT_EQ(ResUtil_DefineObjOrientRestr(Table(9), 2, man_, "HAR", EA_NORMAL, 0, 0, 0, 0, &id), 46);
  EXPECT_EQ(LastMessage(), 46);
}

// The additional constraint: kernel first, then the cell and its code.
TEST_F(ResDefTest, AdditionalTargetConstraint) {
  const DM_ID t = Table(0);
  const long point = TargetOn("PLANE");
  // Reads the constraint from the kernel and not from the table, which is how the test tells the
  // two apart. A restriction that is no longer listed gives -1; the L is needed because all
  // returns of the lambda must have the same type.
  auto listed = [&](long id) {
    Task task(man_);
    for (int i = 0; i < task.targets.list.count; ++i)
      if (task.targets.at<tTargetRestri>(i).id == id)
        return task.targets.at<tTargetRestri>(i).addConstraint;
    return -1L;
  };
  // The last argument is the apply flag. With 1 the kernel and the cell both change.
  ASSERT_EQ(ResUtil_SetTargetTangent(t, 2, man_, RT_TARGET_POINT, point, ATC_TANGENTIAL, 1), 0);
  EXPECT_EQ(listed(point), ATC_TANGENTIAL);
  EXPECT_EQ(Cell(t, 2, 5), KV_GetStringFromISA("TX_KV_On"));
  EXPECT_EQ(Data(t, 2, 5), ATC_TANGENTIAL);
  // Without apply only the cell changes.
  ASSERT_EQ(ResUtil_SetTargetTangent(t, 2, man_, RT_TARGET_POINT, point, ATC_NONE, 0), 0);
  EXPECT_EQ(listed(point), ATC_TANGENTIAL);
  EXPECT_EQ(Cell(t, 2, 5), KV_GetStringFromISA("TX_KV_Off"));
  EXPECT_EQ(Data(t, 2, 5), ATC_NONE);

  // A body-part target takes "Off" only; a force coupling is told too.
  long element = -1;
  ASSERT_EQ(ResUtil_DefineTargetRestr(t, 3, man_, RT_TARGET_LIN_BODYPART, "HAR", "PLANE", &element),
            0);
  EXPECT_EQ(
      ResUtil_SetTargetTangent(t, 3, man_, RT_TARGET_LIN_BODYPART, element, ATC_TANGENTIAL, 1), 23);
  EXPECT_EQ(ResUtil_SetTargetTangent(t, 3, man_, RT_TARGET_LIN_BODYPART, element, ATC_NONE, 1), 0);
  tForceCouplingDef d{};
  d.couplingType = RESUTIL_FC_CONST;
  d.force.constant.direction = {0, 0, 1};
  long fc = -1;
  ASSERT_EQ(ResUtil_DefineForceCouplingRestr(Table(10), 2, man_, "RG1R_0_6", "PLANE", &d, &fc), 0);
  ASSERT_EQ(ResUtil_SetTargetTangent(Table(10), 2, man_, RESUTIL_RT_FORCE_COUPLING, fc,
                                     ATC_TANGENTIAL, 1),
            0);
  {
    List list;
    ASSERT_EQ(KVS_GetForceCouplingRestri(man_, &list.list), KVSERR_OK);
    ASSERT_EQ(list.list.count, 1);
    EXPECT_EQ(list.at<tForceCouplingRestri>(0).addConstraint, ATC_TANGENTIAL);
  }
  const std::string skin = SkinSurface();
  long onSkin = -1;
  ASSERT_EQ(
      ResUtil_DefineTargetRestr(t, 4, man_, RT_TARGET_SKIN_SURF, skin.c_str(), "PLANE", &onSkin),
      0);
  ASSERT_EQ(ResUtil_SetTargetTangent(t, 4, man_, RT_TARGET_SKIN_SURF, onSkin, ATC_TANGENTIAL, 1),
            0);
  {
    List list;
    ASSERT_EQ(KVS_GetSkinSurfTargetRestri(man_, &list.list), KVSERR_OK);
    ASSERT_EQ(list.list.count, 1);
    EXPECT_EQ(list.at<tTargetRestri>(0).addConstraint, ATC_TANGENTIAL);
  }
  // Refusals change nothing; a deleted restriction the kernel refuses: 59.
  EXPECT_EQ(ResUtil_SetTargetTangent(t, 2, man_, RT_TARGET_POINT, point, 20523, 1), 23);
  EXPECT_EQ(ResUtil_SetTargetTangent(t, 2, man_, RT_POINT_FIXATION, point, ATC_TANGENTIAL, 1), 23);
  EXPECT_EQ(LastMessage(), 0);
  ASSERT_EQ(ResUtil_DeleteSingleRestrict(man_, RT_TARGET_POINT, point), 0);
  // The identifier is now stale, so the kernel itself refuses and message 59 appears. The cell
  // keeps ATC_NONE from the call without apply, which shows that it is written only after the
  // kernel has agreed.
  EXPECT_EQ(ResUtil_SetTargetTangent(t, 2, man_, RT_TARGET_POINT, point, ATC_TANGENTIAL, 1), 59);
  EXPECT_EQ(LastMessage(), 59);
  EXPECT_EQ(Data(t, 2, 5), ATC_NONE);
  // A row without restriction takes the code without the kernel.
  EXPECT_EQ(ResUtil_SetTargetTangent(t, 2, man_, RT_TARGET_POINT, -1, ATC_TANGENTIAL, 1), 0);
  EXPECT_EQ(Data(t, 2, 5), ATC_TANGENTIAL);
}

// A target on a group measures against its member, as one on the member
// itself does: the target line is defined and ends at the member's point.
TEST_F(ResDefTest, TargetOnAGroupReachesForItsMember) {
  const long id = TargetOn("GROUP");
  ASSERT_NE(id, -1);
  tListObject lines{};
  ASSERT_EQ(KVS_CalcTargetLines(man_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines.targetLines),
            KVSERR_OK);
  const auto* entries = static_cast<const tTargetLine*>(lines.targetLines.lines);
  int found = 0;
  for (int i = 0; i < lines.targetLines.count; ++i) {
    // The call returns the lines of all targets, so other restrictions are passed over. Counting
    // the hits lets the test fail both when the line is missing and when it is listed twice.
    if (entries[i].restrictionId != id) continue;
    ++found;
    EXPECT_EQ(entries[i].status, TLS_OK);
    EXPECT_NEAR(entries[i].targetPoint.x, -300.0, 1e-6);
    EXPECT_NEAR(entries[i].targetPoint.y, 0.0, 1e-6);
    EXPECT_NEAR(entries[i].targetPoint.z, 500.0, 1e-6);
    // The body point is clearly away from the target, so the end point checked above cannot be
    // just the body point itself.
    EXPECT_GT(entries[i].distance, 1.0);
  }
  DestroyListObjectCont(&lines, LT_TARGET_LINES);
  EXPECT_EQ(found, 1);
}

// A task opened while its geometry is in the store finds its targets: the
// geometry its restrictions name goes to the kernel with the load.
TEST_F(ResDefTest, AnOpenedTaskHandsItsGeometryOver) {
  TargetOn("POINT");
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char dir[] = "/tmp/korvel-task-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/reach.tsk";
  ASSERT_EQ(KVS_SaveDataSet(man_, file.c_str(), DST_TASK), KVSERR_OK);
  // Takes the object out of the kernel while the scene still has the geometry. The check after the
  // load can then succeed only if loading the task handed it over again.
  ASSERT_EQ(KVS_DelTargetRestriObject(man_, "POINT"), KVSERR_OK);
  ASSERT_FALSE(IsTarget("POINT"));
  EXPECT_EQ(KV_NGLoadDataSet(DST_TASK, file.c_str()), 0);
  EXPECT_TRUE(IsTarget("POINT"));
  // The file goes first, as rmdir removes only an empty directory.
  std::remove(file.c_str());
  rmdir(dir);
}

// Handing store geometry to the kernel: what becomes a target object and
// what does not, and the kernel's answers.
TEST_F(ResDefTest, GeometryBecomesTargetObjects) {
  const struct {
    const char* name;
    int result;
    // An object brings along what it is built from: GROUP also makes its member GROUP_P a target
    // object, FACE its surface PATCH and its four boundary curves. FACE_C0 asked for by itself is
    // refused with 57, yet it becomes a target object as part of FACE.
    std::vector<const char*> targets;  // target objects made
  } cases[] = {
      {"", 0, {}},
      {"NOSUCH", 0, {}},
      {"GROUP", 0, {"GROUP_P", "GROUP"}},
      {"FACE_C0", 57, {}},
      {"KVIMPORTGEOM", 56, {}},  // no exchange file asked for, no such object
      {"POINT", 0, {"POINT"}},
      {"PLANE", 0, {"PLANE"}},
      {"FACE", 0, {"PATCH", "FACE_C0", "FACE_C1", "FACE_C2", "FACE_C3", "FACE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResUtil_InsertGeometryIntoKvs(man_, c.name), c.result);
    for (const char* t : c.targets) EXPECT_TRUE(IsTarget(t)) << t;
  }
  EXPECT_FALSE(IsTarget("NOSUCH"));
  // The same name that gave 56 in the table above is accepted once the variable is set. TearDown
  // removes the variable again.
  setenv("IMPORT_KV_TARGET_GEOM", "1", 1);
  EXPECT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "KVIMPORTGEOM"), 0);

  // The plane in coefficient form: a target on it ends at z = 0, at the
  // body point's height below it.
  const long id = TargetOn("PLANE");
  tTargetLine line{};
  ASSERT_EQ(KVS_CalcTargetLine(man_, id, RT_TARGET_POINT, SPF_GRID_SEARCH, &line), KVSERR_OK);
  EXPECT_NEAR(line.targetPoint.z, 0.0, 1e-9);
  // The shortest way to the plane z = 0 is vertical, so the distance equals the body point's
  // height: for z = 950 it is 950. The absolute value covers a point below the plane.
  EXPECT_NEAR(line.distance, std::fabs(line.bodyPoint.z), 1e-9);
  // A target on the face ends on the patch inside its boundary.
  const long onFace = TargetOn("FACE");
  ASSERT_EQ(KVS_CalcTargetLine(man_, onFace, RT_TARGET_POINT, SPF_GRID_SEARCH, &line), KVSERR_OK);
  // Turns the end point back into surface parameters; the patch is 1000 long in x and 800 in y.
  // The face covers 0.25 to 0.75 of each, so x must lie between 250 and 750 and y between 200 and
  // 600.
  const double u = line.targetPoint.x / 1000.0, v = line.targetPoint.y / 800.0;
  EXPECT_GE(u, 0.25 - 1e-6);
  EXPECT_LE(u, 0.75 + 1e-6);
  EXPECT_GE(v, 0.25 - 1e-6);
  EXPECT_LE(v, 0.75 + 1e-6);
  EXPECT_NEAR(line.targetPoint.z, PatchPoint(u, v).z, 1e-6);

  // The kernel's answers.
  ResUtil_SetKernelOps(&kFakeOps);
  const struct {
    long kernel;
    int result;
  } answers[] = {{713, 440}, {KVSERR_TARGET_OBJECT_HEALED, 442}, {KVSERR_DEFINE_TARGET_OBJECT, 57}};
  // The result for a single object depends on the kernel's code, while the face gives 56 for each
  // of the three.
  for (const auto& a : answers) {
    g_fake = a.kernel;
    EXPECT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "POINT"), a.result) << a.kernel;
    // The face's surface is refused first: the face ends there.
    EXPECT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "FACE"), 56) << a.kernel;
  }
}

// A target object stays while another row of the three geometry tables or
// a default extended grip names it, and goes otherwise; a row whose
// geometry never reached the kernel withdraws nothing.
TEST_F(ResDefTest, GeometryIsWithdrawnWhenNothingUsesIt) {
  tExtGripRestr info{};
  ASSERT_EQ(KVS_InquireExtGripInfo(25001, &info), KVSERR_OK);
  // The inquiry allocates the descriptions. They are copied so that the cases can fill in and
  // reuse them, and the kernel's block is released right after.
  std::vector<tExtGripDescr> params(info.descriptions, info.descriptions + info.count);
  MemFreeF2(&info.descriptions, __FILE__, __LINE__);
  bool hasGeometry = false;
  for (const auto& p : params) hasGeometry = hasGeometry || p.type == 1;
  // The grip must have a parameter that names geometry (type 1), otherwise the grip cases below
  // would test nothing.
  ASSERT_TRUE(hasGeometry);
  long grip = -1;
  // Fills the shared parameters by type: 0 a number, 1 a geometry name, 2 a vector. The identifier
  // is stored in grip for dropGrip, so only one grip can be open at a time. An ASSERT in here
  // leaves only the lambda, not the test.
  auto defineGrip = [&](long hand, const char* geometry) {
    for (auto& p : params) {
      if (p.type == 0) p.param.value = 10;
      if (p.type == 2) p.param.vector = {0, 0, 1};
      if (p.type == 1) std::snprintf(p.param.geometry, sizeof p.param.geometry, "%s", geometry);
    }
    tExtGripRestr g{nullptr, 25001, static_cast<long>(params.size()), params.data()};
    ASSERT_EQ(KVS_DefineExtGripRestr(man_, hand, &g, &grip), KVSERR_OK);
  };
  auto dropGrip = [&]() {
    ASSERT_EQ(KVS_DeleteExtGripRestr(man_, grip), KVSERR_OK);
    grip = -1;
  };
  const DM_ID target = Table(0), ordist = Table(2), coupling = Table(10);
  const struct {
    const char* what;
    std::function<void()> set;
    std::function<void()> undo;
    // -1 examines both grips and 0 leaves out the right one. That is why the right grip on PLANE
    // no longer keeps the object when skipped, while the left one still does.
    int skipGrip;
    // Whether PLANE is still a target object afterwards. A grip's geometry text counts up to the
    // blank, so "PLANE 2" keeps PLANE, but "PLANEX" is another name and does not.
    bool kept;
  } cases[] = {
      {"nothing else", [] {}, [] {}, -1, false},
      {"another target row", [&] { SetCell(target, 3, 3, "PLANE"); },
       [&] { SetCell(target, 3, 3, ""); }, -1, true},
      {"a limit surface", [&] { SetCell(ordist, 2, 3, "PLANE"); },
       [&] { SetCell(ordist, 2, 3, ""); }, -1, true},
      {"a force coupling", [&] { SetCell(coupling, 4, 3, "PLANE"); },
       [&] { SetCell(coupling, 4, 3, ""); }, -1, true},
      {"another column", [&] { SetCell(ordist, 2, 1, "PLANE"); },
       [&] { SetCell(ordist, 2, 1, ""); }, -1, false},
      {"right grip", [&] { defineGrip(HT_RIGHT, "PLANE"); }, dropGrip, -1, true},
      {"left grip with more text", [&] { defineGrip(HT_LEFT, "PLANE 2"); }, dropGrip, -1, true},
      {"right grip skipped", [&] { defineGrip(HT_RIGHT, "PLANE"); }, dropGrip, 0, false},
      {"left grip, right skipped", [&] { defineGrip(HT_LEFT, "PLANE"); }, dropGrip, 0, true},
      {"a longer name", [&] { defineGrip(HT_RIGHT, "PLANEX"); }, dropGrip, -1, false},
      {"geometry never handed over",
       [&] { BdmSetIntegerIdx(target, DMA_userdata, 2, 6, RESTR_GEOM_INCONSISTENT); },
       [&] { BdmSetIntegerIdx(target, DMA_userdata, 2, 6, RESTR_ACTIVE); }, -1, true},
      {"both inconsistent",
       [&] { BdmSetIntegerIdx(target, DMA_userdata, 2, 6, RESTR_BOTH_INCONSISTENT); },
       [&] { BdmSetIntegerIdx(target, DMA_userdata, 2, 6, RESTR_ACTIVE); }, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Handed over anew for each case, because the case before may have withdrawn it.
    ASSERT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "PLANE"), 0);
    SetCell(target, 2, 3, "PLANE");
    BdmSetIntegerIdx(target, DMA_userdata, 2, 6, RESTR_ACTIVE);
    c.set();
    // Table and row name the place that gives the geometry up. Row 2 itself still holds "PLANE"
    // and must not count as another user, or nothing would ever be withdrawn.
    EXPECT_EQ(ResUtil_DelGeoKvsIfNowhereElse(1, man_, "PLANE", 0, target, 2, c.skipGrip), 0);
    EXPECT_EQ(IsTarget("PLANE"), c.kept);
    // The cases share the tables and the manikin, so a cell or grip left behind would keep PLANE
    // alive in the next case.
    c.undo();
  }
  // A name the kernel does not hold, an empty name: nothing to do.
  EXPECT_EQ(ResUtil_DelGeoKvsIfNowhereElse(1, man_, "NOSUCH", 0, target, 2, -1), 0);
  EXPECT_EQ(ResUtil_DelGeoKvsIfNowhereElse(1, man_, "", 0, target, 2, -1), 0);
  EXPECT_EQ(LastMessage(), 0);
  // A kind without a state: message 23 naming the function.
  EXPECT_EQ(ResUtil_DelGeoKvsIfNowhereElse(1, man_, "PLANE", 5, target, 2, -1), 23);
  EXPECT_EQ(LastMessage(), 23);
  EXPECT_NE(shown_.lines.empty() ? std::string::npos
                                 : shown_.lines[0].find("ResUtil_DelGeoKvsIfNowhereElse"),
            std::string::npos);
  // A name too long for a grip parameter, while a grip is examined.
  defineGrip(HT_RIGHT, "PLANE");
  EXPECT_EQ(
      ResUtil_DelGeoKvsIfNowhereElse(0, man_, std::string(257, 'P').c_str(), 0, target, 2, -1), 23);
  EXPECT_EQ(LastMessage(), 0);
}

// Exchanging a row's geometry: the previous one withdrawn, the new one
// handed over, and what a refused object does to the row.
TEST_F(ResDefTest, ExchangingTheGeometryOfARow) {
  const DM_ID t = Table(0);
  ASSERT_EQ(ResUtil_SetGeoObjName(1, 0, t, 2, man_, "PLANE", "", 0), 0);
  EXPECT_EQ(Cell(t, 2, 3), "PLANE");
  EXPECT_TRUE(IsTarget("PLANE"));
  // The sixth argument is the new name and the seventh the previous one. No other row names PLANE,
  // so it is withdrawn from the kernel.
  ASSERT_EQ(ResUtil_SetGeoObjName(1, 0, t, 2, man_, "POINT", "PLANE", 0), 0);
  EXPECT_EQ(Cell(t, 2, 3), "POINT");
  EXPECT_FALSE(IsTarget("PLANE"));
  EXPECT_TRUE(IsTarget("POINT"));
  EXPECT_EQ(LastMessage(), 0);

  // A curve on a surface names the row but is unusable.
  EXPECT_EQ(ResUtil_SetGeoObjName(1, 2, Table(2), 2, man_, "FACE_C1", "", 0), 57);
  EXPECT_EQ(LastMessage(), 426);
  EXPECT_NE(shown_.lines[0].find("FACE_C1"), std::string::npos);
  EXPECT_EQ(Cell(Table(2), 2, 3), "FACE_C1");

  // An invalid target object: refused, or accepted with flag 2.
  ResUtil_SetKernelOps(&kFakeOps);
  g_fake = 713;
  // Without the flag the refused name stays out of the row. The call after it passes
  // RESUTIL_GEO_ACCEPT_INVALID: result and message are the same, but the cell then takes the name.
  EXPECT_EQ(ResUtil_SetGeoObjName(1, 10, Table(10), 2, man_, "PLANE", "", 0), 440);
  EXPECT_EQ(LastMessage(), 441);
  EXPECT_EQ(Cell(Table(10), 2, 3), "");
  EXPECT_EQ(
      ResUtil_SetGeoObjName(1, 10, Table(10), 2, man_, "PLANE", "", RESUTIL_GEO_ACCEPT_INVALID),
      440);
  EXPECT_EQ(LastMessage(), 441);
  EXPECT_EQ(Cell(Table(10), 2, 3), "PLANE");
  EXPECT_EQ(ResUtil_SetGeoObjName(0, 10, Table(10), 3, man_, "PLANE", "", 0), 440);
  EXPECT_EQ(LastMessage(), 0);
  // A refused exchange keeps the previous geometry in the row and in the
  // kernel.
  g_fakeObject = "PATCH";
  ASSERT_TRUE(IsTarget("POINT"));
  EXPECT_EQ(ResUtil_SetGeoObjName(1, 0, t, 2, man_, "PATCH", "POINT", 0), 440);
  EXPECT_EQ(LastMessage(), 441);
  EXPECT_EQ(Cell(t, 2, 3), "POINT");
  EXPECT_TRUE(IsTarget("POINT"));
  EXPECT_FALSE(IsTarget("PATCH"));
  ResUtil_SetKernelOps(nullptr);

  // The row's own text as the new name, used as given.
  SetCell(t, 3, 3, "PLANE");
  // This pointer leads into the very cell that the call is about to write, so the name and the
  // target of the write may be the same memory. The text must come out intact.
  const char* own = BdmGetStringIdx(t, DMA_content, 3, 3);
  EXPECT_EQ(ResUtil_SetGeoObjName(1, 0, t, 3, man_, own, "", RESUTIL_GEO_AS_GIVEN), 0);
  EXPECT_EQ(Cell(t, 3, 3), "PLANE");
  EXPECT_TRUE(IsTarget("PLANE"));

  // Tables without geometry and missing names.
  EXPECT_EQ(ResUtil_SetGeoObjName(1, 1, Table(1), 2, man_, "PLANE", "", 0), 23);
  EXPECT_EQ(LastMessage(), 23);
  EXPECT_NE(shown_.lines[0].find("ResUtil_SetGeoObjName"), std::string::npos);
  EXPECT_EQ(ResUtil_SetGeoObjName(0, 0, t, 2, man_, nullptr, "", 0), 23);
  EXPECT_EQ(LastMessage(), 0);
}

// The surface normal at the end of a target line, against the approach.
TEST_F(ResDefTest, SurfaceNormalForADirection) {
  const int context = 1;
  // A plane whose normal points down, along the approach from above.
  const unsigned long down = Make(GT_PLANE, "DOWN");
  ASSERT_EQ(set_Plane(down, 0, 0, -1, 0, 0, 0), 0);
  const struct {
    const char* geometry;
    bool patch;
  } cases[] = {{"PLANE", false}, {"DOWN", false}, {"PATCH", true}, {"FACE", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.geometry);
    const long id = TargetOn(c.geometry);
    tTargetLine line{};
    ASSERT_EQ(KVS_CalcTargetLine(man_, id, RT_TARGET_POINT, SPF_GRID_SEARCH, &line), KVSERR_OK);
    // A line of no length has no direction, so the side of the surface could not be told.
    ASSERT_GT(line.distance, 0.0001);
    const t3DVector a{line.targetPoint.x - line.bodyPoint.x, line.targetPoint.y - line.bodyPoint.y,
                      line.targetPoint.z - line.bodyPoint.z};
    t3DVector n{0, 0, 1};
    if (c.patch) n = PatchNormal(line.targetPoint.x / 1000.0, line.targetPoint.y / 800.0);
    // The expected normal points against the approach. For DOWN reached from above, n = (0, 0, -1)
    // and a = (0, 0, -900) give a product of 900, so n is turned to (0, 0, 1). PLANE and DOWN thus
    // expect the same answer.
    if (n.x * a.x + n.y * a.y + n.z * a.z > 0) n = t3DVector{-n.x, -n.y, -n.z};
    // No component of a unit vector can be 9, so a value that was not written is noticed.
    double got[3] = {9, 9, 9};
    ASSERT_EQ(ResUtil_DetermineOrientation(man_, RT_TARGET_POINT, id, &context, c.geometry, got),
              0);
    EXPECT_NEAR(got[0], n.x, 1e-6);
    EXPECT_NEAR(got[1], n.y, 1e-6);
    EXPECT_NEAR(got[2], n.z, 1e-6);
    EXPECT_LT(got[0] * a.x + got[1] * a.y + got[2] * a.z, 0.0);
    ASSERT_EQ(ResUtil_DeleteSingleRestrict(man_, RT_TARGET_POINT, id), 0);
  }
  const long id = TargetOn("POINT");
  double got[3] = {9, 9, 9};
  // Each entry breaks one thing: a null context or name gives 3, a point has no surface normal
  // (47), an unknown name gives 132, and a restriction identifier of -1 gives 117.
  const struct {
    const void* context;
    const char* geometry;
    long id;
    int result;
  } errors[] = {{nullptr, "PLANE", id, 3},
                {&context, nullptr, id, 3},
                {&context, "POINT", id, 47},
                {&context, "NOSUCH", id, 132},
                {&context, "PLANE", -1, 117}};
  for (const auto& e : errors) {
    EXPECT_EQ(ResUtil_DetermineOrientation(man_, RT_TARGET_POINT, e.id, e.context, e.geometry, got),
              e.result)
        << (e.geometry ? e.geometry : "null");
  }
  EXPECT_EQ(ResUtil_DetermineOrientation(man_, RT_TARGET_POINT, id, &context, "PLANE", nullptr), 3);
  // None of the failed calls may write to the result, so the 9 from the start is still there.
  EXPECT_EQ(got[0], 9.0);
  EXPECT_EQ(got[2], 9.0);
}

}  // namespace KORVEL_UNITY_ID
