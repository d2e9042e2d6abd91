// The OCRA parameters and their validity rules, and the OCRA index of a
// hand-worked shift: time line, multipliers, the stereotypy interval and,
// on the standard Man, the posture scores of a key-frame animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "misc/motion/inbetween.h"
#include "misc/process/errors.h"
#include "misc/process/mirth/MirthFingerPos.h"
#include "misc/process/mirth/OcraCalc.h"
#include "misc/process/mirth/OcraParam.h"
#include "misc/process/mirth/RulaCalc.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

// Turns an expected exception into a number that EXPECT_EQ can compare. 0 means that f returned
// normally; an exception of another type passes through and fails the test.
template <class F>
long MirthCode(F f) {
  try {
    f();
  } catch (const MirthError& e) {
    return e.getErrorNumber();
  }
  return 0;
}

// The same for failures reported as ProcessError, which carries its code under getErrorCode.
template <class F>
long ProcessCode(F f) {
  try {
    f();
  } catch (const ProcessError& e) {
    return e.getErrorCode();
  }
  return 0;
}

using Task = OcraParamTaskWithCycles;
using Other = OcraParamTaskWithoutCycles;
using Break = OcraParamBreak;
using Hour = OcraParamTimeLine;

// ------------------------------------------------------------ parameters

TEST(OcraParams, ElementReasons) {
  // An empty identifier is refused by the constructor itself. Bad values, as in the tables below,
  // still give an object, which then reports its reason through getErrorReason.
  EXPECT_EQ(MirthCode([] { OcraParamId("", "x"); }), MIRTH_EMPTY_ID);
  EXPECT_EQ(MirthCode([] { Break("", "", 5); }), MIRTH_EMPTY_ID);
  // The rows show the order of the rules as well as their limits. An end key frame of -1 also lies
  // before the start key frame 1, yet it is reported as a bad end and not as a bad order. Zero
  // actions are allowed, and equal key frames are not, since the start must come strictly before
  // the end.
  const struct {
    Task task;
    tMirthError reason;
  } tasks[] = {
      {Task("t", "", 0.5, 10, 1, 2), MIRTH_NO_ERROR},
      {Task("t", "", 0.0, -1, 1, 2), MIRTH_CYCLE_DURATION},  // the first rule wins
      {Task("t", "", 0.5, -1, 1, 2), MIRTH_ACTIONS_PER_CYCLE},
      {Task("t", "", 0.5, 0, -1, 2), MIRTH_START_KEY_FRAME},
      {Task("t", "", 0.5, 0, 1, -1), MIRTH_END_KEY_FRAME},
      {Task("t", "", 0.5, 0, 2, 2), MIRTH_KEY_FRAME_ORDER},
      {Task("t", "", 0.5, 0, 3, 2), MIRTH_KEY_FRAME_ORDER},
  };
  for (const auto& c : tasks) {
    EXPECT_EQ(c.task.getErrorReason(), c.reason);
    EXPECT_EQ(c.task.isValid(), c.reason == MIRTH_NO_ERROR);
  }
  // Recovery may fill the whole duration (20 of 20) but not exceed it. With a duration of -1 the
  // recovery of 0 is larger too, but the duration is named first.
  const struct {
    Other task;
    tMirthError reason;
  } others[] = {{Other("w", "", 20, 20), MIRTH_NO_ERROR},
                {Other("w", "", -1, 0), MIRTH_TASK_DURATION},
                {Other("w", "", 20, -1), MIRTH_RECOVERY_TIME},
                {Other("w", "", 20, 20.5), MIRTH_RECOVERY_EXCEEDS_DURATION}};
  for (const auto& c : others) EXPECT_EQ(c.task.getErrorReason(), c.reason);
  // Both ends of the range from 0 to 60 minutes belong to it.
  const struct {
    double minutes;
    tMirthError reason;
  } breaks[] = {{0, MIRTH_NO_ERROR},
                {60, MIRTH_NO_ERROR},
                {60.5, MIRTH_BREAK_DURATION},
                {-0.1, MIRTH_BREAK_DURATION}};
  for (const auto& c : breaks) EXPECT_EQ(Break("b", "", c.minutes).getErrorReason(), c.reason);
  // One identifier in either place is enough here. The element knows no registry, so the
  // unregistered "x" passes; only OcraParam can tell whether a name exists.
  EXPECT_EQ(Hour("h", "", "", "").getErrorReason(), MIRTH_TIMELINE_FIRST_ID);
  EXPECT_TRUE(Hour("h", "", "", "x").isValid());
  EXPECT_TRUE(OcraParamActionReqForces("", 100, 0, "").isValid());
  EXPECT_FALSE(OcraParamActionReqForces("", 100.5, 0, "").isValid());
  EXPECT_FALSE(OcraParamActionReqForces("", 1, -1, "").isValid());
  EXPECT_TRUE(OcraParamAddHazard("", 0).isValid());
  EXPECT_FALSE(OcraParamAddHazard("", -0.5).isValid());
}

TEST(OcraParams, RegistryTimeLineAndFirstInvalidElement) {
  // This set is valid and stays unchanged: every block below that adds an element works on its own
  // copy, so the expected positions can be counted from here.
  OcraParam p;
  p.addTaskWithCycles(Task("A", "", 0.5, 10, 1, 2));
  p.addTaskWithCycles(Task("B", "", 0.5, 10, 1, 2));
  p.addTaskWithoutCycles(Other("W", "", 20, 10));
  p.addBreak(Break("P", "", 10));
  // Both start with values that the search for "W" must overwrite. The index counts within the
  // kind, so "W" is at 0 although two tasks were registered before it.
  OcraParam::ParamType type = OcraParam::OPT_ADD_HAZARD;
  int index = -1;
  ASSERT_TRUE(p.findId("W", type, index));
  EXPECT_EQ(type, OcraParam::OPT_TASK_WITHOUT_CYCLES);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(p.findId("nobody", type, index));
  // Candidates: an identifier already registered is not valid again.
  EXPECT_FALSE(p.isValid(Task("A", "", 0.5, 10, 1, 2)));
  EXPECT_TRUE(p.isValid(Task("C", "", 0.5, 10, 1, 2)));
  // Identifiers are shared by all kinds: "W" belongs to a task, so a break cannot take it.
  EXPECT_FALSE(p.isValid(Break("W", "", 5)));
  // An hour may name one or two registered elements in either order. It is refused when both names
  // are empty, when one is unknown, or when both are tasks with cycles, as in A/B and B/A.
  const struct {
    const char* id1;
    const char* id2;
    bool valid;
  } hours[] = {{"A", "", true},  {"", "P", true},   {"A", "W", true}, {"A", "B", false},
               {"X", "", false}, {"A", "X", false}, {"", "", false},  {"W", "P", true},
               {"", "A", true},  {"B", "A", false}};
  for (const auto& h : hours)
    EXPECT_EQ(p.isValid(Hour("h", "", h.id1, h.id2)), h.valid) << h.id1 << "/" << h.id2;
  ASSERT_TRUE(p.checkParams(type, index));

  // Two tasks with cycles in one hour: the check refuses it, the element's
  // own reason does not see it.
  OcraParam two = p;
  // The valid first hour makes the expected index 1, so a check that reported just the kind, or
  // position 0, would be noticed.
  two.addTimeLine(Hour("h1", "", "A", "W"));
  two.addTimeLine(Hour("h2", "", "A", "B"));
  EXPECT_FALSE(two.checkParams(type, index));
  EXPECT_EQ(type, OcraParam::OPT_TIME_LINE);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(two.getErrorReason(OcraParam::OPT_TIME_LINE, 1), MIRTH_NO_ERROR);

  // A repeated identifier keeps its first registration and makes the later
  // element invalid, also across kinds.
  OcraParam repeated = p;
  // The list is now A, B, A: the search still finds position 0, while the check names position 2.
  repeated.addTaskWithCycles(Task("A", "", 1.0, 5, 1, 3));
  ASSERT_TRUE(repeated.findId("A", type, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(repeated.checkParams(type, index));
  EXPECT_EQ(type, OcraParam::OPT_TASK_WITH_CYCLES);
  EXPECT_EQ(index, 2);
  OcraParam across = p;
  across.addBreak(Break("A", "", 5));
  EXPECT_FALSE(across.checkParams(type, index));
  EXPECT_EQ(type, OcraParam::OPT_BREAK);
  EXPECT_EQ(index, 1);

  // The kinds are examined in order; the first invalid element is named.
  const struct {
    void (*add)(OcraParam&);
    OcraParam::ParamType type;
    int index;
  } invalid[] = {
      {[](OcraParam& q) { q.addTaskWithoutCycles(Other("V", "", 5, 6)); },
       OcraParam::OPT_TASK_WITHOUT_CYCLES, 1},
      {[](OcraParam& q) { q.addBreak(Break("Q", "", 61)); }, OcraParam::OPT_BREAK, 1},
      {[](OcraParam& q) { q.addTimeLine(Hour("h", "", "Z", "")); }, OcraParam::OPT_TIME_LINE, 0},
      {[](OcraParam& q) { q.addActionReqForces(OcraParamActionReqForces("", 1, 101, "")); },
       OcraParam::OPT_ACTION_REQ_FORCES, 0},
      {[](OcraParam& q) { q.addAddHazard(OcraParamAddHazard("", -1)); }, OcraParam::OPT_ADD_HAZARD,
       0},
  };
  for (const auto& c : invalid) {
    OcraParam q = p;
    c.add(q);
    // Hazards are examined last, so this one must stay unnamed in every row. In the hazard row
    // itself it stands at position 1, behind the -1 at position 0.
    q.addAddHazard(OcraParamAddHazard("", -2));  // a later invalid one is not named
    EXPECT_FALSE(q.checkParams(type, index));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(index, c.index);
  }

  // Positions and kinds outside the lists.
  EXPECT_EQ(MirthCode([&] { p.getErrorReason(OcraParam::OPT_ACTION_REQ_FORCES, 0); }),
            MIRTH_INDEX_OUT_OF_RANGE);
  // The same position is out of range in p and becomes valid once the list has one entry.
  OcraParam one = p;
  one.addActionReqForces(OcraParamActionReqForces("", 1, 1, ""));
  EXPECT_EQ(one.getErrorReason(OcraParam::OPT_ACTION_REQ_FORCES, 0), MIRTH_NO_ERROR);
  EXPECT_EQ(MirthCode([&] { p.getErrorReason(OcraParam::OPT_TASK_WITH_CYCLES, -1); }),
            MIRTH_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(MirthCode([&] { p.getErrorReason(OcraParam::OPT_BREAK, 1); }),
            MIRTH_INDEX_OUT_OF_RANGE);
  // An unknown kind is told apart from a bad position by its own code.
  EXPECT_EQ(MirthCode([&] { p.getErrorReason(static_cast<OcraParam::ParamType>(7), 0); }),
            MIRTH_INVALID_ARGUMENT);
}

// ------------------------------------------------------------ the shift

// Seven hours worked by hand: task T (20 actions every half minute) with
// a 10, 7 and 4 minute break, with the task W (15 of its 20 minutes count
// as recovery) twice, alone once, and one hour of break only.
OcraParam HandWorkedShift(int startKeyFrame, int endKeyFrame) {
  OcraParam p;
  // Twenty actions in half a minute give the frequency of 40 per minute that the tests expect.
  p.addTaskWithCycles(Task("T", "", 0.5, 20, startKeyFrame, endKeyFrame));
  p.addTaskWithoutCycles(Other("W", "", 20, 15));
  p.addBreak(Break("B10", "", 10));
  p.addBreak(Break("B7", "", 7));
  p.addBreak(Break("B4", "", 4));
  p.addTimeLine(Hour("1", "", "T", "B10"));
  p.addTimeLine(Hour("2", "", "T", "B7"));
  p.addTimeLine(Hour("3", "", "T", "B4"));
  p.addTimeLine(Hour("4", "", "T", "W"));
  p.addTimeLine(Hour("5", "", "T", ""));
  // Here the task with cycles comes second. T must still get the 45 minutes that W's recovery
  // leaves, just as in hour 4.
  p.addTimeLine(Hour("6", "", "W", "T"));
  p.addTimeLine(Hour("7", "", "B10", ""));
  p.addActionReqForces(OcraParamActionReqForces("", 0.5, 2, ""));
  p.addActionReqForces(OcraParamActionReqForces("", 1, 3, ""));
  p.addAddHazard(OcraParamAddHazard("", 2));
  p.addAddHazard(OcraParamAddHazard("", 2.5));
  return p;
}

TEST(OcraShift, DurationsActionsAndMultipliersOfAHandWorkedShift) {
  // The key frames 1 and 2 only have to satisfy the order rule here, because nothing in this test
  // asks for a posture score.
  const OcraCalc calc(HandWorkedShift(1, 2));
  OcraParam::ParamType type;
  int index;
  ASSERT_TRUE(calc.checkParams(type, index));
  // T is named in six hours but listed once; its duration gathers all six.
  const auto tasks = calc.getTimeLineTasksWithCycles();
  ASSERT_EQ(tasks.size(), 1u);
  // 50 + 53 + 56 + 45 + 60 + 45 minutes.
  EXPECT_DOUBLE_EQ(calc.calcTaskDuration(tasks[0]), 309.0);
  EXPECT_DOUBLE_EQ(calc.calcValueTd(tasks[0]), 309.0);
  EXPECT_DOUBLE_EQ(calc.calcSumTaskDurations(), 309.0);
  EXPECT_DOUBLE_EQ(calc.calcActionFrequency(tasks[0]), 40.0);
  EXPECT_DOUBLE_EQ(calc.calcValueAe(), 309.0 * 40.0);
  const auto others = calc.getTimeLineTasksWithoutCycles();
  ASSERT_EQ(others.size(), 1u);
  // W fills two hours: 2 x 20 minutes of duration and 2 x 15 of recovery.
  EXPECT_DOUBLE_EQ(calc.calcTaskDuration(others[0]), 40.0);
  EXPECT_DOUBLE_EQ(calc.calcRecovCompar(others[0]), 30.0);
  EXPECT_DOUBLE_EQ(calc.calcSumRecovCompar(others), 30.0);
  const auto breaks = calc.getTimeLineBreaks();
  ASSERT_EQ(breaks.size(), 3u);
  // Breaks come in the order of their first use. B10 serves hours 1 and 7, so it is listed once
  // and counts 2 x 10 minutes.
  EXPECT_EQ(breaks[0].getId(), "B10");
  EXPECT_EQ(breaks[1].getId(), "B7");
  EXPECT_EQ(breaks[2].getId(), "B4");
  EXPECT_DOUBLE_EQ(calc.calcDuration(breaks[0]), 20.0);
  EXPECT_DOUBLE_EQ(calc.calcSumDurations(breaks), 20.0 + 7.0 + 4.0);
  // Hours without recovery: 10 min none, 7 min a half, 4 min one, W's 15
  // min none; hours without a recovery item add nothing.
  EXPECT_DOUBLE_EQ(calc.calcHoursWithoutBreak(), 1.5);
  // This 0.8, with the 1.0, 0.65 and 0.95 below, comes back as plain numbers in the index test at
  // the end. A change to the shift has to be carried over there.
  EXPECT_DOUBLE_EQ(calc.calcValueFr(), 0.8);  // 1.5 rounds to 2
  EXPECT_DOUBLE_EQ(calc.calcValueFd(), 1.0);  // 309 minutes
  EXPECT_DOUBLE_EQ(calc.calcMeanValueActions(), 2.0);
  EXPECT_DOUBLE_EQ(calc.calcValueFf(), 0.65);
  EXPECT_DOUBLE_EQ(calc.calcSumRating(calc.getAddHazards()), 4.5);
  EXPECT_DOUBLE_EQ(calc.calcValueFc(), 0.95);
}

TEST(OcraShift, MultiplierTables) {
  // The braces matter: with round brackets, calc(OcraParam()) would declare a function instead of
  // an object.
  const OcraCalc calc{OcraParam()};
  // The pointer type selects the overload that takes a number, since the same names also exist
  // without an argument. The rows sit at the edges of the bands. For calcValueFd the edge belongs
  // to the next band (119.9 gives 2.0, 120 gives 1.5), for calcValueFf to the lower one (0.5 gives
  // 1.0, 0.51 gives 0.85). calcValueFr works on rounded hours.
  const struct {
    double (OcraCalc::*f)(double) const;
    double x;
    double value;
  } cases[] = {
      {&OcraCalc::calcValueFd, 119.9, 2.0}, {&OcraCalc::calcValueFd, 120, 1.5},
      {&OcraCalc::calcValueFd, 240, 1.0},   {&OcraCalc::calcValueFd, 480, 0.5},
      {&OcraCalc::calcValueFf, 0.5, 1.0},   {&OcraCalc::calcValueFf, 0.51, 0.85},
      {&OcraCalc::calcValueFf, 1.25, 0.75}, {&OcraCalc::calcValueFf, 4.99, 0.1},
      {&OcraCalc::calcValueFf, 5, 0.01},    {&OcraCalc::calcValueFr, -0.5, 1.0},
      {&OcraCalc::calcValueFr, 0.49, 1.0},  {&OcraCalc::calcValueFr, 4.5, 0.45},
      {&OcraCalc::calcValueFr, 6, 0.25},    {&OcraCalc::calcValueFr, 8.49, 0.0},
      {&OcraCalc::calcValueFc, 0, 1.0},     {&OcraCalc::calcValueFc, 3.5, 0.95},
      {&OcraCalc::calcValueFc, 7.5, 0.9},   {&OcraCalc::calcValueFc, 11.5, 0.8},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ((calc.*c.f)(c.x), c.value) << c.x;
  // Each band covers four scores, and 16 alone gives the minimum of 0.33. Scores outside 0 to 16
  // are refused below.
  const struct {
    int score;
    double fp;
  } postures[] = {{0, 1.0},  {3, 1.0},  {4, 0.7},  {7, 0.7},  {8, 0.6},
                  {11, 0.6}, {12, 0.5}, {15, 0.5}, {16, 0.33}};
  for (const auto& c : postures) EXPECT_DOUBLE_EQ(calc.calcValueFp(c.score), c.fp);
  EXPECT_DOUBLE_EQ(OcraCalc::getMinimalFp(), 0.33);
  EXPECT_DOUBLE_EQ(OcraCalc::calcValueCF(), 30.0);
  // These are the values just past the table: 8.49 still counts as 8 hours but 8.5 does not, and
  // -0.5 is accepted where -0.6 is not.
  for (const double hours : {8.5, 9.0, -0.6})
    EXPECT_EQ(MirthCode([&] { calc.calcValueFr(hours); }), MIRTH_INVALID_ARGUMENT) << hours;
  EXPECT_EQ(MirthCode([&] { calc.calcValueFp(17); }), MIRTH_INVALID_ARGUMENT);
  EXPECT_EQ(MirthCode([&] { calc.calcValueFp(-1); }), MIRTH_INVALID_ARGUMENT);
  EXPECT_EQ(MirthCode([&] { calc.calcValueFc(-0.1); }), MIRTH_INVALID_ARGUMENT);

  // Nine hours without any recovery: the recovery table ends at eight.
  OcraParam nine;
  // A break of 0 minutes makes its hour count fully as one without recovery. An hour naming no
  // recovery item would add nothing, so the break is needed to reach nine.
  nine.addBreak(Break("B", "", 0));
  for (int h = 0; h < 9; ++h) nine.addTimeLine(Hour("h", "", "B", ""));
  EXPECT_EQ(MirthCode([&] { OcraCalc(nine).calcValueFr(); }), MIRTH_INVALID_ARGUMENT);

  // No task with cycles: nothing recommended, the index's own limit, and
  // the manikin is never asked for.
  EXPECT_DOUBLE_EQ(calc.calcValuePi(MIRTH_RIGHT_SIDE), 0.0);
  EXPECT_DOUBLE_EQ(calc.calcOcraIndex(MIRTH_LEFT_SIDE), 10.0);
  // The side is checked even though there is no task to calculate.
  EXPECT_EQ(MirthCode([&] { calc.calcOcraIndex(MIRTH_NO_SIDE); }), MIRTH_INVALID_BODY_SIDE);
}

// Builds the limits of a joint with an x axis and, unless y is false, a y axis. The third axis
// stays zeroed and so does not exist.
t3DDof Limits(double xlo, double xhi, double ylo, double yhi, bool y = true) {
  t3DDof d{};
  d.dofExists[0] = d.dofMovable[0] = 1;
  d.dofLimits[0][0] = xlo;
  d.dofLimits[0][1] = xhi;
  d.dofExists[1] = d.dofMovable[1] = y ? 1 : 0;
  d.dofLimits[1][0] = ylo;
  d.dofLimits[1][1] = yhi;
  return d;
}

// The expected values can be retraced with the means. In the first case they are 32 and then 40,
// so 0 and 10 lie nearer than 100 and go. With several axes the widest relative interval counts:
// 15/100 for x against 150/200 for y gives 0.75. In the case with the empty y range, 0 10 20 90
// loses 0 and then 10. Two of four samples are still half, so the result is (90 - 20) / 100 = 0.7.
TEST(OcraShift, StereotypyIntervalByHand) {
  // One axis, samples 0 10 20 30 100 of a range of 100: the extreme nearer
  // the mean goes first (0, then 10), the pass over 20 30 100 is the last
  // with half the samples left: (100 - 20) / 100.
  EXPECT_DOUBLE_EQ(OcraCalc::calcMinimalJointAngleInterval(
                       {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {100, 0, 0}},
                       Limits(0, 100, 0, 0, false)),
                   0.8);
  // Two axes choosing the same sample: it is removed once.  Pass one over
  // all four removes (0, 0); pass two over the other three removes (5, 200)
  // for x and (20, 50) for y and ends: x 5..20 of 100, y 50..200 of 200.
  EXPECT_DOUBLE_EQ(
      OcraCalc::calcMinimalJointAngleInterval({{0, 0, 0}, {10, 100, 0}, {20, 50, 0}, {5, 200, 0}},
                                              Limits(-50, 50, 0, 200)),
      0.75);
  // One sample: no interval.
  EXPECT_DOUBLE_EQ(OcraCalc::calcMinimalJointAngleInterval({{3, 4, 5}}, Limits(-50, 50, 0, 200)),
                   0.0);
  // An axis without a range is not active (no division by zero); without
  // any active axis, or without samples, the calculation fails.
  EXPECT_DOUBLE_EQ(OcraCalc::calcMinimalJointAngleInterval(
                       {{0, 1, 0}, {10, 7, 0}, {20, 3, 0}, {90, 2, 0}}, Limits(0, 100, 5, 5)),
                   0.7);
  // Both ranges are empty, 3 to 3 and 5 to 5, so no axis is left to measure.
  EXPECT_EQ(ProcessCode([] {
              OcraCalc::calcMinimalJointAngleInterval({{0, 0, 0}}, Limits(3, 3, 5, 5));
            }),
            PROCERR_CALCULATION_FAILED);
  EXPECT_EQ(ProcessCode([] { OcraCalc::calcMinimalJointAngleInterval({}, Limits(0, 1, 0, 1)); }),
            PROCERR_CALCULATION_FAILED);
}

// ------------------------------------------------------------ on the Man

class OcraMan : public kvs_test::KvsSession {
 protected:
  // Checks here are EXPECT because gtest's ASSERT macros return from the function, which a
  // constructor does not allow. MirthFingerPos is one shared instance that outlives the fixture;
  // clearing it at both ends keeps one test's entries out of the next.
  OcraMan() {
    man_ = Create("Worker");
    EXPECT_GT(man_, 0);
    EXPECT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    EXPECT_EQ(TW_InitInBetweening(man_), 0);
    MirthFingerPos::getInstance().clear();
  }
  // This body runs before the base class is destroyed, so the in-betweening data of man_ is
  // released before KvsSession's own destructor runs.
  ~OcraMan() override {
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
    MirthFingerPos::getInstance().clear();
  }

  // A failed lookup is recorded as a failure with the joint's name, and the caller goes on with
  // whatever id holds, initially -1.
  long Id(const std::string& joint) const {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, joint.c_str(), &id), KVSERR_OK) << joint;
    return id;
  }
  // A failed ASSERT leaves only this function; the calling test continues.
  void Set(const std::string& joint, double x, double y, double z) const {
    const t3DAngle a = {x, y, z};
    ASSERT_EQ(KVS_MoveJoint(man_, Id(joint), &a, AM_ABSOLUTE), KVSERR_OK) << joint;
  }
  tMirthAngles Angles(const std::string& joint) const {
    t3DAngle a = {0, 0, 0};
    EXPECT_EQ(KVS_GetJointAngles(man_, Id(joint), &a), KVSERR_OK);
    return {a[0], a[1], a[2]};
  }
  // Inside the fixture and its tests this name hides the free function Limits above, so the limits
  // come from the manikin.
  t3DDof Limits(const std::string& joint) const {
    t3DDof d{};
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, Id(joint), &d), KVSERR_OK);
    return d;
  }
  // Puts all joint angles into one flat vector, three per joint, so that two postures can be
  // compared with ==. The angles are copied before the list is destroyed.
  std::vector<double> Posture() const {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    std::vector<double> all;
    for (int i = 0; i < list.joints.count; ++i)
      all.insert(all.end(), list.joints.angles[i], list.joints.angles[i] + 3);
    DestroyListObjectCont(&list, LT_JOINTS);
    return all;
  }
  // Key frames k = 0, 1, ... with the arms, wrists and fingers of posture
  // k and counts[k] in-between frames.
  void Animate(const std::vector<long>& counts) const {
    for (std::size_t k = 0; k < counts.size(); ++k) {
      // u runs from 0 at the first key frame to 1 at the last; with five of them, k = 2 gives u =
      // 0.5 and GSR an x of 40. A single key frame would divide by zero, so the divisor is then 1.
      const double u = static_cast<double>(k) / (counts.size() - 1 ? counts.size() - 1 : 1);
      Set("GSR", 10 + 60 * u, 20 + 50 * u, 5);
      Set("GSL", -10, -30 * u, -5);
      Set("GELR", -20 * u, -90 + 60 * u, 0);
      Set("GELL", 30 * u, -70, 0);
      Set("GHAR", 0, -50 + 100 * u, 20 * u - 10);
      Set("GHAL", 0, 10, 0);
      Set("GZ1R", 0, 0, 70 * u);
      // The joints have to be set before this call, which stores the posture they form.
      ASSERT_EQ(TW_DefineKeyFrame(man_, -1, counts[k]), 0);
    }
  }

  // The four scores of the rules, each frame's checks counted here.
  std::vector<int> Scores(int startKey, int endKey, tMirthBodySide side) const {
    // The task counts in key frames, the loop below in frames. Both ends belong to the range,
    // hence the + 1 in n.
    const long first = TW_MapKeyFrameNumToFrameNum(man_, startKey);
    const long last = TW_MapKeyFrameNumToFrameNum(man_, endKey);
    const int n = static_cast<int>(last - first + 1);
    // Grades how often a check held: 3 for every frame, 2 from two thirds, 1 from one third,
    // otherwise 0. Multiplying instead of dividing keeps the limits exact in integers. For n = 6,
    // a count of 6 gives 3, 4 gives 2, 2 gives 1 and 1 gives 0.
    const auto F = [n](int c) { return c == n ? 3 : 3 * c >= 2 * n ? 2 : 3 * c >= n ? 1 : 0; };
    std::vector<std::string> joints = {MirthManName::getShoulderJointName(side),
                                       MirthManName::getEllbowJointName(side),
                                       MirthManName::getHandJointName(side)};
    // The order fixes the ranges passed to S below: 0 is the shoulder, 1 the elbow, 2 the hand,
    // and the fingers start at 3.
    for (const auto& f : MirthManName::getFingerJointNames(side)) joints.push_back(f);
    std::vector<std::vector<tMirthAngles>> samples(joints.size());
    int up = 0, low[3] = {0, 0, 0}, hand[3] = {0, 0, 0}, fingers[5] = {0, 0, 0, 0, 0};
    for (long frame = first; frame <= last; ++frame) {
      // Moves the manikin to the frame, so it must come before the checks and the angles are read.
      // Afterwards the manikin is left in the last frame.
      EXPECT_EQ(TW_CalcPosture(man_, frame), 0);
      const RulaCalc rula(man_, side);
      up += rula.calcOcraUpperArm();
      for (int t = 0; t < 3; ++t) {
        low[t] += rula.calcOcraLowerArm(t + 1);
        hand[t] += rula.calcOcraHand(t + 1);
      }
      for (int t = 0; t < 5; ++t) fingers[t] += rula.calcOcraFinger(t + 1);
      for (std::size_t j = 0; j < joints.size(); ++j) samples[j].push_back(Angles(joints[j]));
    }
    // Adds 4 points for stereotypy only if every joint in the range stays below 0.12 of its range.
    // One joint at or above that is enough for 0, so a single moving finger joint clears the
    // points for all fingers.
    const auto S = [&](std::size_t from, std::size_t to) {
      for (std::size_t j = from; j < to; ++j)
        if (OcraCalc::calcMinimalJointAngleInterval(samples[j], Limits(joints[j])) >= 0.12)
          return 0;
      return 4;
    };
    // The upper arm reaches at most 4 x 3 + 4 = 16 and needs no cap. The others could reach 28, 31
    // and 46, beyond the 16 where the table of calcValueFp ends.
    return {4 * F(up) + S(0, 1),
            std::min(16, 2 * F(low[0]) + 4 * F(low[1]) + 2 * F(low[2]) + S(1, 2)),
            std::min(16, 4 * F(hand[0]) + 3 * F(hand[1]) + 2 * F(hand[2]) + S(2, 3)),
            std::min(16, F(fingers[0]) + 2 * F(fingers[1]) + 3 * F(fingers[2]) + 4 * F(fingers[3]) +
                             4 * F(fingers[4]) + S(3, joints.size()))};
  }

  long man_ = -1;
};

TEST_F(OcraMan, PostureScoresOverTwoAndFiveKeyFrames) {
  const struct {
    std::vector<long> counts;
    int start, end;
  } cases[] = {{{4, 0}, 1, 2}, {{1, 2, 0, 3, 0}, 2, 5}, {{1, 2, 0, 3, 0}, 1, 3}};
  for (const auto& c : cases) {
    // Key frames of the previous case would otherwise stay and shift the numbering.
    ASSERT_EQ(TW_DeleteAllKeyFrames(man_), 0);
    Animate(c.counts);
    // Empty parameters are enough, because the score methods get the task as an argument.
    const OcraCalc calc(OcraParam{});
    const Task task("T", "", 0.5, 20, c.start, c.end);
    for (const auto side : {MIRTH_RIGHT_SIDE, MIRTH_LEFT_SIDE}) {
      const std::vector<int> expected = Scores(c.start, c.end, side);
      EXPECT_EQ(calc.calcScoreUpperArm(task, side), expected[0]) << c.start << "-" << c.end;
      EXPECT_EQ(calc.calcScoreLowerArm(task, side), expected[1]) << c.start << "-" << c.end;
      EXPECT_EQ(calc.calcScoreHand(task, side), expected[2]) << c.start << "-" << c.end;
      EXPECT_EQ(calc.calcScoreFingers(task, side), expected[3]) << c.start << "-" << c.end;
    }
  }
  // A key frame the animation does not have.
  const OcraCalc calc(OcraParam{});
  // The last case left five key frames. The task is valid in itself, as 1 comes before 9, so the
  // failure appears only in the calculation.
  EXPECT_EQ(
      ProcessCode([&] { calc.calcScoreHand(Task("T", "", 0.5, 20, 1, 9), MIRTH_RIGHT_SIDE); }),
      PROCERR_CALCULATION_FAILED);
}

TEST_F(OcraMan, IndexOfTheShiftLeavesThePostureAsItWas) {
  Animate({3, 0});
  Set("GSR", 5, 5, 5);  // the user's posture, not a key frame
  const OcraCalc calc(HandWorkedShift(1, 2));
  // The counter is static and other tests may have raised it, so only differences are compared.
  const long calls = RulaCalc::getGraspCalls();
  for (const auto side : {MIRTH_RIGHT_SIDE, MIRTH_LEFT_SIDE}) {
    // Taken right before the calculation and compared right after it, since Scores below moves the
    // manikin itself.
    const std::vector<double> before = Posture();
    const double index = calc.calcOcraIndex(side);
    EXPECT_EQ(Posture(), before);
    const std::vector<int> scores = Scores(1, 2, side);
    // Scores ends in the last frame; this gives the second side a defined posture to start from.
    ASSERT_EQ(TW_CalcPosture(man_, 1), 0);
    // The worst of the four regions decides. Stopping at 0.33 does not change the result, as no
    // score gives less.
    double fp = 1.0;
    for (const int score : scores) {
      const double f = calc.calcValueFp(score);
      fp = std::min(fp, f);
      if (f == 0.33) break;
    }
    // The factors are recovery 0.8 and duration 1.0, then force 0.65, the constant 30, hazards
    // 0.95, the 309 minutes and the posture. With fp = 0.5 this is about 2289.7, and 12360 actions
    // give an index near 5.4. calcValuePi leaves out the first two factors.
    const double arp = 0.8 * 1.0 * (0.65 * 30 * 0.95 * 309 * fp);
    EXPECT_NEAR(index, 309.0 * 40.0 / arp, 1e-9 * index);
    EXPECT_NEAR(calc.calcValuePi(side), 0.65 * 30 * 0.95 * 309 * fp, 1e-9);
  }
  // The grasp function once per side and grip, however often it is asked.
  EXPECT_LE(RulaCalc::getGraspCalls() - calls, 10);
  // Everything needed for the right side is known by now, so another index must add no call.
  const long after = RulaCalc::getGraspCalls();
  calc.calcOcraIndex(MIRTH_RIGHT_SIDE);
  EXPECT_EQ(RulaCalc::getGraspCalls(), after);
}

}  // namespace KORVEL_UNITY_ID
