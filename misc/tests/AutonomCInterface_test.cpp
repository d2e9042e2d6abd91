// The object manager's configuration, step and take-over, and the function
// interface: its sequencing, behaviours and topology objects, and a run on
// the standard Man.
#include "misc/autonom/AutonomCInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/autonom/ActionHand.h"
#include "misc/autonom/AniState.h"
#include "misc/autonom/Behaviour.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/tests/autonom_test_actions.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using autonom_test::Record;

std::vector<int> g_modes;
void Log(tAutonomCallbackMode mode) { g_modes.push_back(mode); }
int g_other = 0;
void Other(tAutonomCallbackMode) { ++g_other; }

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
std::string Read(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Runtime() { return korvel_test::SourceDir() + "/runtime"; }

TEST(AutonomObjectManager, Configuration) {
  korvel_test::ScopedEnv rt("KORVEL_RT", Runtime());
  korvel_test::TempDir dir;
  Write(dir.file("g.asg"), "VERTEX STANDING\n");
  Write(dir.file("s.sen"), "Sensors[ ]Sensors\n");
  struct Case {
    const char* text;
    int result;
    const char* message;
  } cases[] = {
      {"FILES[ ANISTATE_FILE g.asg LASTDEFINEDPOSTURE_FILE /l.txt SENSORIC_FILE s.sen ]FILES\n",
       ED_OK, ""},
      {"// comment\nFILES[ /* between */ ANISTATE_FILE // x\n g.asg LASTDEFINEDPOSTURE_FILE "
       "/l.txt SENSORIC_FILE s.sen ]FILES\n",
       ED_OK, ""},
      {"FILES[ SENSORIC_FILE s.sen ANISTATE_FILE g.asg ]FILES\n", ED_ANISTATE_FILE_MISSING,
       " Missing 'aniState-FileName'...\n"},
      {"FILES[ ANISTATE_FILE g.asg SENSORIC_FILE s.sen ]FILES\n",
       ED_LASTDEFINEDPOSTURE_FILE_MISSING, " Missing lastDefinedPostureFileName... \n"},
      {"FILES[ ANISTATE_FILE g.asg LASTDEFINEDPOSTURE_FILE /l.txt ]FILES\n",
       ED_SENSORIC_FILE_MISSING, " Missing sensoric File...\n"},
      {"FILES[ ANISTATE_FILE g.asg LASTDEFINEDPOSTURE_FILE /l.txt SENSORIC_FILE s.sen\n",
       ED_FILES_BLOCK_MISSING, " Missing keyword ']FILES'...\n"},
      {"FILE[ ]FILES\n", ED_FILES_BLOCK_MISSING, " Missing keyword 'FILES['...\n"},
      {"FILES[ ANISTATE_FILE g.asg LASTDEFINEDPOSTURE_FILE /l.txt SENSORIC_FILE none ]FILES\n",
       ED_SENSOR_INIT_FAILED, " Iniblock failure 'sensoric-File'...\n Senoric init failure...\n"},
      {"FILES[ ANISTATE_FILE none LASTDEFINEDPOSTURE_FILE /l.txt SENSORIC_FILE s.sen ]FILES\n",
       ED_BEHAVIOUR_INIT_FAILED, " ObjectBehaviourManager Init failed...\n"},
  };
  for (const Case& c : cases) {
    Write(dir.file("config.cfg"), c.text);
    CAutonomObjectManager objects;
    testing::internal::CaptureStdout();
    EXPECT_EQ(objects.initFromConfig(nullptr, dir.file("config.cfg")), c.result) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.text;
    EXPECT_EQ(objects.getObjBehManager() != nullptr, c.result == ED_OK) << c.text;
    EXPECT_EQ(objects.getPathName(), dir.file("")) << c.text;
    EXPECT_EQ(objects.getKeyFramePathName(), dir.file("Keys")) << c.text;
  }
  CAutonomObjectManager objects;
  testing::internal::CaptureStdout();
  EXPECT_EQ(objects.initFromConfig(nullptr, dir.file("none.cfg")), ED_CONFIG_FILE_MISSING);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Missing Configuration-File in Path...(" + dir.file("none.cfg") + ") \n");
  // The installed configuration.
  EXPECT_EQ(objects.init(nullptr), ED_OK);

  struct Shoe {
    const char* model;
    bool female;
    const char* file;
  } shoes[] = {{"SHOE1", false, "refpoints.SHOE1"},
               {"SHOE1", true, "refpoints.SHOE1.Female"},
               {"", true, "refpoints.Naked"},
               {"", false, "refpoints.Naked"}};
  for (const Shoe& s : shoes)
    EXPECT_EQ(CAutonomObjectManager::refPointsFileName(s.model, s.female), s.file);
}

TEST(AutonomObjectManager, StepTakeOverAndMovedFlag) {
  korvel_test::ScopedEnv rt("KORVEL_RT", Runtime());
  autonom_test::TestActions actions;
  g_modes.clear();
  CAutonomObjectManager objects;
  ASSERT_EQ(objects.init(Log), ED_OK);
  CObjectBehaviourManager* bm = objects.getObjBehManager();
  EXPECT_FALSE(objects.getMovedFlag());
  // Nothing to do: finished, reported.
  CVHTime now;
  now.set(500, 1, 0, 0);
  objects.update(now);
  EXPECT_FALSE(objects.getAnimationState());
  EXPECT_EQ(g_modes, std::vector<int>{MODE_ANIMATION_FINISHED});
  EXPECT_TRUE(objects.getMovedFlag());
  // Three queued behaviours are taken over one millisecond apart.
  for (int i = 0; i < 3; ++i) {
    auto* b = new CBehaviour(bm, objects.getObjTimeManager());
    tAutonomBehaviour r = Record(ACTION_BEAM, {0, 0, 0, 0}, 600000);
    ASSERT_EQ(b->setVHB(&r), ED_TRUE);
    ASSERT_EQ(bm->addQueuedBehaviour(b), ED_TRUE);
  }
  EXPECT_EQ(bm->addQueuedBehaviour(nullptr), ED_FALSE);
  objects.update(now);
  EXPECT_TRUE(objects.getAnimationState());
  EXPECT_TRUE(bm->getBehaviourQueuedVec().empty());
  ASSERT_EQ(bm->getBehaviourVec().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    CVHTime start;
    ASSERT_EQ(bm->getBehaviourVec()[i]->getStartTime(start), ED_OK);
    EXPECT_EQ(start.getMinutes(), 1);
    EXPECT_EQ(start.getMilliseconds(), 501 + i);
  }
  // They fire in the following steps.
  objects.update(now + 10);
  EXPECT_EQ(bm->getActionQueue().size(), 3u);
  EXPECT_EQ(objects.deleteManager(), ED_TRUE);
  EXPECT_FALSE(objects.getMovedFlag());
}

// ---------------------------------------------------------------- interface

class AutonomInterface : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    g_modes.clear();
    g_other = 0;
    KVAutonomRemoveAllTopoObjects();
  }
  void TearDown() override {
    KVAutonomDeInit();
    KVAutonomRemoveAllTopoObjects();
  }
  korvel_test::ScopedEnv rt_{"KORVEL_RT", Runtime()};
  autonom_test::TestActions actions_;
};

TEST_F(AutonomInterface, Sequencing) {
  tAutonomTime t{0, 0, 0, 40};
  tAutonomBehaviour r = Record(ACTION_BEAM, {0, 0, 0, 100});
  tAutonomBehaviourList list{};
  int count = 0;
  EXPECT_EQ(KVAutonomUpdate(t), ED_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomAddBehaviour(&r), ED_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomGetBehaviours(&list), ED_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomGetNumOfBehaviours(&count), ED_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomDeleteBehaviours(), ED_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomLoadBehaviours("x", LOAD_REPLACE), ED_NOT_INITIALISED);
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  EXPECT_EQ(KVAutonomInitManikin(man), ED_NOT_INITIALISED);
  ASSERT_EQ(KVAutonomInit(Log), ED_OK);
  ASSERT_EQ(KVAutonomInit(Other), ED_OK);  // keeps the first callback
  EXPECT_EQ(KVAutonomUpdate(t), ED_MANIKIN_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomLoadBehaviours(nullptr, LOAD_REPLACE), ED_NULL_ARGUMENT);
  EXPECT_EQ(KVAutonomSaveBehaviours(nullptr), ED_NULL_ARGUMENT);
  EXPECT_EQ(KVAutonomFreeBehaviourList(nullptr), ED_NULL_ARGUMENT);
  EXPECT_EQ(KVAutonomDeleteBehaviours(), ED_OK);  // empty list
  ASSERT_EQ(KVAutonomInitManikin(man), ED_OK);
  const size_t after_bind = g_modes.size();
  EXPECT_EQ(KVAutonomInitManikin(man), ED_OK);  // bound once
  EXPECT_EQ(g_modes.size(), after_bind);
  EXPECT_EQ(KVAutonomUpdate(t), ED_OK);
  EXPECT_EQ(g_other, 0);
  EXPECT_FALSE(g_modes.empty());
  const long woman = Create("Woman", GENDER_WOMAN);
  ASSERT_GT(woman, 0);
  EXPECT_EQ(KVAutonomInitManikin(woman), ED_OK);  // binds again
  EXPECT_EQ(KVAutonomDeInit(), ED_OK);
  EXPECT_EQ(KVAutonomUpdate(t), ED_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomDeInit(), ED_OK);
  // After a shut-down the same manikin binds anew.
  ASSERT_EQ(KVAutonomInit(Other), ED_OK);
  EXPECT_EQ(KVAutonomUpdate(t), ED_MANIKIN_NOT_INITIALISED);
  EXPECT_EQ(KVAutonomInitManikin(woman), ED_OK);
  EXPECT_EQ(KVAutonomUpdate(t), ED_OK);
}

TEST_F(AutonomInterface, Behaviours) {
  ASSERT_EQ(KVAutonomInit(Log), ED_OK);
  tAutonomBehaviour a = Record(ACTION_BEAM, {0, 0, 0, 100}, 0, 4, 5);
  ASSERT_EQ(KVAutonomAddBehaviour(&a), ED_OK);
  ASSERT_NE(a.handle, nullptr);
  tAutonomBehaviour b = Record(ACTION_TRANSLATE, {0, 0, 0, 200});
  ASSERT_EQ(KVAutonomAddBehaviour(&b), ED_OK);
  int count = 0;
  EXPECT_EQ(KVAutonomGetNumOfBehaviours(&count), ED_OK);
  EXPECT_EQ(count, 2);
  tAutonomBehaviour got{};
  ASSERT_EQ(KVAutonomGetBehaviour(a.handle, &got), ED_OK);
  EXPECT_EQ(got.data.beam.target_position[1], 5);
  EXPECT_EQ(KVAutonomFreeBehaviour(&got), ED_OK);
  EXPECT_EQ(got.handle, nullptr);
  int stranger = 0;
  EXPECT_EQ(KVAutonomGetBehaviour(&stranger, &got), ED_BEHAVIOUR_NOT_FOUND);
  tAutonomBehaviour c = Record(ACTION_TRANSLATE, {0, 0, 0, 300});
  EXPECT_EQ(KVAutonomReplaceBehaviour(b.handle, &c), ED_OK);
  EXPECT_EQ(KVAutonomDeleteBehaviour(b.handle), ED_BEHAVIOUR_NOT_FOUND);  // replaced
  korvel_test::TempDir dir;
  const std::string file = dir.file("b.beh");
  ASSERT_EQ(KVAutonomSaveBehaviours(file.c_str()), ED_OK);
  EXPECT_EQ(KVAutonomDeleteBehaviours(), ED_OK);
  EXPECT_EQ(KVAutonomGetNumOfBehaviours(&count), ED_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(KVAutonomLoadBehaviours(file.c_str(), LOAD_APPEND), ED_OK);
  tAutonomBehaviourList list{};
  ASSERT_EQ(KVAutonomGetBehaviours(&list), ED_OK);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.behaviours[1].start_time.milliseconds, 300);
  EXPECT_EQ(KVAutonomDeleteBehaviour(list.behaviours[0].handle), ED_OK);
  EXPECT_EQ(KVAutonomFreeBehaviourList(&list), ED_OK);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.behaviours, nullptr);

  // The free functions release every kind's texts and arrays (the leak
  // check sees what they miss).
  tAutonomBehaviour walk{};
  walk.action_type = ACTION_WALK;
  walk.data.walk.target_name = StrNewF2("floor", __FILE__, __LINE__);
  walk.data.walk.way_points =
      static_cast<tAutonomPosition*>(MemAlloc0F2(2 * sizeof(tAutonomPosition), __FILE__, __LINE__));
  KVAutonomFreeBehaviour(&walk);
  EXPECT_EQ(walk.data.walk.target_name, nullptr);
  EXPECT_EQ(walk.data.walk.way_points, nullptr);
  tAutonomBehaviour push{};
  push.action_type = ACTION_PUSH_BUTTON;
  push.data.push_button.button_name = StrNewF2("b", __FILE__, __LINE__);
  KVAutonomFreeBehaviour(&push);
  EXPECT_EQ(push.data.push_button.button_name, nullptr);
}

tAutonomTopoObject Topo(const char* name, int kind) {
  tAutonomTopoObject r{};
  r.name = const_cast<char*>(name);
  r.kind = kind;
  return r;
}

TEST_F(AutonomInterface, TopologyObjects) {
  tAutonomTopoObjectList list{7, nullptr};
  EXPECT_EQ(KVAutonomGetTopoObjects(&list), ED_OK);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.objects, nullptr);
  KVAutonomFreeTopoObjList(&list);

  tAutonomTopoObject ladder = Topo("ladder", EOT_LADDER);
  ladder.data.ladder.lowest_step = const_cast<char*>("nostep");
  ladder.data.ladder.step_count = 12;
  ladder.data.ladder.step_distance = 280;
  ladder.data.ladder.course[2] = 1;
  ladder.reference_name = const_cast<char*>("LADDER_GEO");
  EXPECT_EQ(KVAutonomAddTopoObject(&ladder), ED_OK);
  tAutonomTopoObject seat = Topo("seat", EOT_SEAT);
  seat.data.seat.seat_area[2] = 1;
  EXPECT_EQ(KVAutonomAddTopoObject(&seat), ED_OK);
  EXPECT_EQ(KVAutonomAddTopoObject(&seat), ED_TOPO_EXISTS);
  tAutonomTopoObject odd = Topo("odd", 7);
  EXPECT_EQ(KVAutonomAddTopoObject(&odd), ED_TOPO_NOT_CREATED);
  tAutonomTopoObject unnamed = Topo("", EOT_FLOOR);
  EXPECT_EQ(KVAutonomAddTopoObject(&unnamed), ED_TOPO_NOT_REGISTERED);
  EXPECT_EQ(KVAutonomAddTopoObject(nullptr), ED_NULL_ARGUMENT);
  EXPECT_EQ(KVAutonomGetNumTopoObjects(), 2);
  EXPECT_EQ(KVAutonomTopoObjectExists("seat"), 1);
  EXPECT_EQ(KVAutonomTopoObjectExists("none"), 0);
  EXPECT_EQ(KVAutonomTopoObjectExists(nullptr), 0);

  // The ladder's lowest step names no step: a null name, and ED_OK.
  tAutonomTopoObject got{};
  ASSERT_EQ(KVAutonomGetTopoObject("ladder", &got), ED_OK);
  EXPECT_STREQ(got.name, "ladder");
  EXPECT_STREQ(got.reference_name, "LADDER_GEO");
  EXPECT_EQ(got.data.ladder.lowest_step, nullptr);
  EXPECT_EQ(got.data.ladder.step_count, 12);
  EXPECT_EQ(got.data.ladder.step_distance, 280);
  KVAutonomFreeTopoObject(&got);
  EXPECT_EQ(got.name, nullptr);
  EXPECT_EQ(KVAutonomGetTopoObject("none", &got), ED_TOPO_NOT_FOUND);
  EXPECT_EQ(KVAutonomGetTopoObject(nullptr, &got), ED_NULL_ARGUMENT);

  // A seat updated with a ladder record is refused and left as it was.
  tAutonomTopoObject wrong = Topo("seat", EOT_LADDER);
  wrong.reference_name = const_cast<char*>("CHANGED");
  EXPECT_EQ(KVAutonomUpdateTopoObject(&wrong), ED_TOPO_DATA_INVALID);
  ASSERT_EQ(KVAutonomGetTopoObject("seat", &got), ED_OK);
  EXPECT_STREQ(got.reference_name, "<>");
  EXPECT_EQ(got.data.seat.seat_area[2], 1);
  EXPECT_EQ(got.data.seat.base_floor, nullptr);
  KVAutonomFreeTopoObject(&got);
  seat.data.seat.sit_on_offset[0] = 50;
  EXPECT_EQ(KVAutonomUpdateTopoObject(&seat), ED_OK);
  tAutonomTopoObject ghost = Topo("ghost", EOT_SEAT);
  EXPECT_EQ(KVAutonomUpdateTopoObject(&ghost), ED_TOPO_NOT_FOUND);

  EXPECT_EQ(KV_AutonomGetTopologyRanksCount("ladder"), 12);
  EXPECT_EQ(KV_AutonomGetTopologyRanksCount("seat"), 0);
  EXPECT_EQ(KV_AutonomGetTopologyRanksCount("none"), 0);
  EXPECT_EQ(KV_AutonomGetTopologyRanksCount(""), 0);
  EXPECT_EQ(KV_AutonomGetTopologyRanksCount(nullptr), 0);

  ASSERT_EQ(KVAutonomGetTopoObjects(&list), ED_OK);
  ASSERT_EQ(list.count, 2);
  EXPECT_STREQ(list.objects[0].name, "ladder");
  EXPECT_STREQ(list.objects[1].name, "seat");
  EXPECT_EQ(list.objects[1].data.seat.sit_on_offset[0], 50);
  KVAutonomFreeTopoObjList(&list);
  EXPECT_EQ(list.objects, nullptr);

  korvel_test::TempDir dir;
  const std::string file = dir.file("topo.env");
  EXPECT_EQ(KVAutonomSaveTopoObjects(nullptr), ED_NULL_ARGUMENT);
  EXPECT_EQ(KVAutonomLoadTopoObjects(nullptr), ED_NULL_ARGUMENT);
  EXPECT_EQ(KVAutonomSaveTopoObjects(dir.file("no/dir.env").c_str()), ED_TOPO_SAVE_FAILED);
  EXPECT_EQ(KVAutonomRemoveTopoObject("unknown"), ED_OK);
  EXPECT_EQ(KVAutonomRemoveTopoObject(nullptr), ED_NULL_ARGUMENT);
  EXPECT_EQ(KVAutonomRemoveTopoObject("seat"), ED_OK);
  EXPECT_EQ(KVAutonomGetNumTopoObjects(), 1);
  ASSERT_EQ(KVAutonomSaveTopoObjects(file.c_str()), ED_OK);
  EXPECT_EQ(KVAutonomRemoveAllTopoObjects(), ED_OK);
  EXPECT_EQ(KVAutonomGetNumTopoObjects(), 0);
  EXPECT_EQ(KVAutonomLoadTopoObjects(file.c_str()), ED_OK);
  EXPECT_EQ(KVAutonomTopoObjectExists("ladder"), 1);
  EXPECT_EQ(KVAutonomLoadTopoObjects(dir.file("none.env").c_str()), ED_TOPO_LOAD_FAILED);
}

TEST_F(AutonomInterface, RunOnTheStandardMan) {
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  ASSERT_EQ(KVAutonomInit(Log), ED_OK);
  ASSERT_EQ(KVAutonomInitManikin(man), ED_OK);
  auto ghz = [&] {
    long id = -1;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man, MPM_JOINT, "GHZ", &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK);
    return p;
  };
  const t3DPoint before = ghz();
  // 100 mm along x over 2 s, from 0:0:0:500.
  tAutonomBehaviour r = Record(ACTION_TRANSLATE, {0, 0, 0, 500}, 2000, 100, 0);
  ASSERT_EQ(KVAutonomAddBehaviour(&r), ED_OK);
  g_modes.clear();
  for (int ms = 0; ms <= 3000; ms += 40) {
    tAutonomTime now{0, 0, 0, ms};
    ASSERT_EQ(KVAutonomUpdate(now), ED_OK);
  }
  // 4, then 0 for every step that moved, 3, 1.
  ASSERT_GE(g_modes.size(), 4u);
  EXPECT_EQ(g_modes.front(), MODE_TRIGGER_ACTIVATED);
  size_t i = 1;
  while (i < g_modes.size() && g_modes[i] == MODE_NEEDS_UPDATE) ++i;
  EXPECT_GE(i, 40u);
  ASSERT_LT(i + 1, g_modes.size());
  EXPECT_EQ(g_modes[i], MODE_ACTION_TERMINATED);
  EXPECT_EQ(g_modes[i + 1], MODE_ANIMATION_FINISHED);
  const t3DPoint after = ghz();
  EXPECT_NEAR(after.x - before.x, 100, 1e-6);
  EXPECT_NEAR(after.y - before.y, 0, 1e-6);
  EXPECT_NEAR(after.z - before.z, 0, 1e-6);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Every kind of behaviour that the core takes is saved and loaded back to the
// same record, edge values included (posture 0, empty names).
class RealActionFiles : public kvs_test::KvsSession {
 protected:
  void TearDown() override { KVAutonomDeInit(); }
  korvel_test::ScopedEnv rt_{"KORVEL_RT", Runtime()};
};

TEST_F(RealActionFiles, EveryKindReadsBackAsWritten) {
  ASSERT_EQ(KVAutonomInit(Log), ED_OK);
  tAutonomPosition way[2] = {{1.5, -2, 3}, {400, 500.5, 0}};
  char seat[] = "SEAT", empty[] = "", ladder[] = "LADDER", button[] = "BUTTON";
  auto make = [&](int type, int ms) {
    tAutonomBehaviour r = Record(type, {0, 0, 1, ms});
    r.delay = {0, 0, 0, 250};
    r.speed_factor = 1.5;
    return r;
  };
  std::vector<tAutonomBehaviour> in;
  tAutonomBehaviour r = make(ACTION_BEAM, 1);
  r.data.beam.target_position[0] = 10;
  r.data.beam.target_position[2] = -7.5;
  in.push_back(r);
  r = make(ACTION_TRANSLATE, 2);
  r.data.beam.target_position[1] = 20;
  in.push_back(r);
  r = make(ACTION_TURN, 3);
  r.data.turn.target_position[0] = -30;
  in.push_back(r);
  for (int posture : {0, static_cast<int>(ASV_STANDING)}) {
    r = make(ACTION_MOVE_INTO_POSTURE, 4 + posture);
    r.data.move_into_posture.target_posture = posture;
    in.push_back(r);
  }
  r = make(ACTION_MOVE_TO_POSITION, 100);
  r.data.move_to_position.count = 2;
  r.data.move_to_position.way_points = way;
  in.push_back(r);
  for (int h : {0, 1}) {
    r = make(ACTION_SIT_ON, 101 + h);
    r.data.sit_on.seat_name = h ? seat : empty;
    r.data.sit_on.use_h_point = h;
    in.push_back(r);
  }
  r = make(ACTION_RETURN_TO_LAST_DEFINED_POSTURE, 103);
  in.push_back(r);
  for (int n : {1, 2}) {
    r = make(ACTION_WALK, 103 + n);
    r.data.walk.count = n;
    r.data.walk.way_points = way;
    in.push_back(r);
  }
  for (int type : {ACTION_LADDER_CLIMB_UP, ACTION_LADDER_CLIMB_DOWN, ACTION_STAIR_CASE_UP,
                   ACTION_STAIR_CASE_DOWN}) {
    r = make(type, 110 + type);
    r.data.climb.name = type % 2 ? ladder : empty;
    r.data.climb.step_count = type - 9;
    in.push_back(r);
  }
  for (int hand : {LEFT_HAND, RIGHT_HAND, BOTH_HANDS}) {
    r = make(ACTION_PUSH_BUTTON, 130 + hand);
    r.data.push_button.button_name = hand == RIGHT_HAND ? empty : button;
    r.data.push_button.hand = hand;
    r.data.push_button.offset = 12.5;
    in.push_back(r);
  }
  struct ReInit {
    int posture;
    char* anchor;
    int start, animation;
  } re_inits[] = {{0, empty, 0, 0},
                  {0, seat, 1, 0},
                  {static_cast<int>(ASV_STANDING), empty, 0, 1},
                  {static_cast<int>(ASV_SITTING), seat, 1, 1}};
  int ms = 140;
  for (const ReInit& c : re_inits) {
    r = make(ACTION_RE_INIT_POSTURE, ms++);
    r.data.re_init_posture = {c.posture, c.anchor, c.start, c.animation};
    in.push_back(r);
  }
  for (tAutonomBehaviour& b : in) ASSERT_EQ(KVAutonomAddBehaviour(&b), ED_OK) << b.action_type;
  // A target posture without a keyword could not be saved: refused.
  for (int posture : {static_cast<int>(ASV_AFTER_HAND_POSITION), 500, -1}) {
    r = make(ACTION_MOVE_INTO_POSTURE, 200);
    r.data.move_into_posture.target_posture = posture;
    EXPECT_EQ(KVAutonomAddBehaviour(&r), ED_BEHAVIOUR_INVALID) << posture;
    r = make(ACTION_RE_INIT_POSTURE, 200);
    r.data.re_init_posture = {posture, seat, 0, 0};
    EXPECT_EQ(KVAutonomAddBehaviour(&r), ED_BEHAVIOUR_INVALID) << posture;
  }

  korvel_test::TempDir dir;
  const std::string file = dir.file("all.beh");
  ASSERT_EQ(KVAutonomSaveBehaviours(file.c_str()), ED_OK);
  ASSERT_EQ(KVAutonomDeleteBehaviours(), ED_OK);
  ASSERT_EQ(KVAutonomLoadBehaviours(file.c_str(), LOAD_REPLACE), ED_OK) << Read(file);
  tAutonomBehaviourList list{};
  ASSERT_EQ(KVAutonomGetBehaviours(&list), ED_OK);
  ASSERT_EQ(list.count, static_cast<int>(in.size())) << Read(file);
  auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
  for (size_t i = 0; i < in.size(); ++i) {
    const tAutonomBehaviour& a = in[i];
    const tAutonomBehaviour& b = list.behaviours[i];
    SCOPED_TRACE(testing::Message() << "behaviour " << i << " type " << a.action_type);
    ASSERT_EQ(b.action_type, a.action_type);
    EXPECT_EQ(b.start_time.milliseconds, a.start_time.milliseconds);
    EXPECT_EQ(b.start_time.minutes, 1);
    EXPECT_EQ(b.delay.milliseconds, 250);
    EXPECT_DOUBLE_EQ(b.speed_factor, 1.5);
    const auto& x = a.data;
    const auto& y = b.data;
    switch (a.action_type) {
      case ACTION_BEAM:
      case ACTION_TRANSLATE:
      case ACTION_TURN:
        for (int k = 0; k < 3; ++k)
          EXPECT_DOUBLE_EQ(y.beam.target_position[k], x.beam.target_position[k]);
        break;
      case ACTION_MOVE_INTO_POSTURE:
        EXPECT_EQ(y.move_into_posture.target_posture, x.move_into_posture.target_posture);
        break;
      case ACTION_MOVE_TO_POSITION:
      case ACTION_WALK: {
        const tAutonomMoveToPositionData& p =
            a.action_type == ACTION_WALK
                ? tAutonomMoveToPositionData{x.walk.count, x.walk.way_points}
                : x.move_to_position;
        const tAutonomMoveToPositionData& q =
            a.action_type == ACTION_WALK
                ? tAutonomMoveToPositionData{y.walk.count, y.walk.way_points}
                : y.move_to_position;
        ASSERT_EQ(q.count, p.count);
        for (int w = 0; w < p.count; ++w)
          for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(q.way_points[w][k], p.way_points[w][k]);
        break;
      }
      case ACTION_SIT_ON:
        EXPECT_EQ(text(y.sit_on.seat_name), text(x.sit_on.seat_name));
        EXPECT_EQ(y.sit_on.use_h_point, x.sit_on.use_h_point);
        break;
      case ACTION_PUSH_BUTTON:
        EXPECT_EQ(text(y.push_button.button_name), text(x.push_button.button_name));
        EXPECT_EQ(y.push_button.hand, x.push_button.hand);
        EXPECT_DOUBLE_EQ(y.push_button.offset, x.push_button.offset);
        break;
      case ACTION_RE_INIT_POSTURE:
        EXPECT_EQ(y.re_init_posture.target_posture, x.re_init_posture.target_posture);
        EXPECT_EQ(text(y.re_init_posture.anchor_name), text(x.re_init_posture.anchor_name));
        EXPECT_EQ(y.re_init_posture.start_frame, x.re_init_posture.start_frame);
        EXPECT_EQ(y.re_init_posture.animation_flag, x.re_init_posture.animation_flag);
        break;
      case ACTION_RETURN_TO_LAST_DEFINED_POSTURE:
        break;
      default:  // the climbs
        EXPECT_EQ(text(y.climb.name), text(x.climb.name));
        EXPECT_EQ(y.climb.step_count, x.climb.step_count);
    }
  }
  EXPECT_EQ(KVAutonomFreeBehaviourList(&list), ED_OK);
}

// The behaviour file has no quoting: a name that would not read back as one
// token (a blank, a tab, longer than a token) is refused on save with its
// code and the old file kept; the longest name that reads back is saved.
TEST_F(RealActionFiles, NamesThatWouldNotReadBackAreRefusedOnSave) {
  ASSERT_EQ(KVAutonomInit(Log), ED_OK);
  korvel_test::TempDir dir;
  const std::string file = dir.file("names.beh");
  const std::string longest(511, 'n'), too_long(512, 'n');
  const struct {
    const char* what;
    int type;
    std::string name;
    int saved;
  } cases[] = {
      {"seat with a blank", ACTION_SIT_ON, "My Seat", ED_NAME_NOT_WRITABLE},
      {"ladder with a tab", ACTION_LADDER_CLIMB_UP, "My\tLadder", ED_NAME_NOT_WRITABLE},
      {"button with a blank", ACTION_PUSH_BUTTON, "Push me", ED_NAME_NOT_WRITABLE},
      {"anchor with a blank", ACTION_RE_INIT_POSTURE, "My Anchor", ED_NAME_NOT_WRITABLE},
      {"anchor too long", ACTION_RE_INIT_POSTURE, too_long, ED_NAME_NOT_WRITABLE},
      {"longest seat", ACTION_SIT_ON, longest, ED_OK},
      {"empty anchor", ACTION_RE_INIT_POSTURE, "", ED_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(KVAutonomDeleteBehaviours(), ED_OK);
    Write(file, "previous");
    std::vector<char> name(c.name.begin(), c.name.end());
    name.push_back('\0');
    tAutonomBehaviour r = Record(c.type, {0, 0, 0, 10});
    switch (c.type) {
      case ACTION_SIT_ON:
        r.data.sit_on.seat_name = name.data();
        break;
      case ACTION_LADDER_CLIMB_UP:
        r.data.climb.name = name.data();
        r.data.climb.step_count = 3;
        break;
      case ACTION_PUSH_BUTTON:
        r.data.push_button.button_name = name.data();
        r.data.push_button.hand = LEFT_HAND;
        break;
      default:
        r.data.re_init_posture = {static_cast<int>(ASV_STANDING), name.data(), 0, 0};
    }
    ASSERT_EQ(KVAutonomAddBehaviour(&r), ED_OK);
    ASSERT_EQ(KVAutonomSaveBehaviours(file.c_str()), c.saved);
    if (c.saved != ED_OK) {
      EXPECT_EQ(Read(file), "previous");
      continue;
    }
    ASSERT_EQ(KVAutonomLoadBehaviours(file.c_str(), LOAD_REPLACE), ED_OK) << Read(file);
    tAutonomBehaviourList list{};
    ASSERT_EQ(KVAutonomGetBehaviours(&list), ED_OK);
    ASSERT_EQ(list.count, 1);
    const auto& d = list.behaviours[0].data;
    const char* back = c.type == ACTION_SIT_ON ? d.sit_on.seat_name : d.re_init_posture.anchor_name;
    EXPECT_EQ(std::string(back != nullptr ? back : ""), c.name);
    EXPECT_EQ(KVAutonomFreeBehaviourList(&list), ED_OK);
  }
}

}  // namespace KORVEL_UNITY_ID
