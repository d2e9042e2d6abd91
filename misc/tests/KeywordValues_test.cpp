/*
 * Checks the classes that hold an enumeration value and convert it from and to keywords. Text
 * enters by assignment or through readP and read on a token file, and leaves through t2s as
 * display text or writeData as a file line. A keyword may carry its class prefix, and an unknown
 * one sets the class's fallback value instead of keeping the old one. Reads on one file share its
 * position, so their order matters.
 */
#include "misc/autonom/KeywordValues.h"

#include <gtest/gtest.h>

#include <string>

#include "misc/tests/autonom_test_support.h"

namespace KORVEL_UNITY_ID {

template <class K>
std::string Shown(const K& k) {
  // t2s gets no size, so the buffer must hold the longest text: "No Priority" has 11 characters
  // and, with its terminator, fills all 12 bytes.
  char buffer[12];
  k.t2s(buffer);
  return buffer;
}

TEST(KeywordValues, AssignmentPrefixesCaseAndUnknowns) {
  CPriority p;
  EXPECT_EQ(p.getValue(), PY_NO_PRIORITY);
  p = "PY_HIGH";
  EXPECT_EQ(p.getValue(), 2);
  p = "MEDIUM";
  EXPECT_EQ(Shown(p), "MEDIUM");
  // Matching is case-sensitive, so "high" falls back to 1, the no-priority value.
  p = "high";
  EXPECT_EQ(p.getValue(), 1);
  EXPECT_EQ(Shown(p), "No Priority");
  p = "PY_";
  EXPECT_EQ(p.getValue(), 1);

  CRotationType r;
  r = "VHC_ZYX";
  EXPECT_EQ(r.getValue(), 15);
  EXPECT_EQ(Shown(r), "ZYX");
  r = "XZX";
  EXPECT_EQ(r.getValue(), 0);
  EXPECT_EQ(Shown(r), "Undefined");
  const char* orders[] = {"X",  "Y",   "Z",   "XY",  "YX",  "XZ",  "ZX", "YZ",
                          "ZY", "XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
  // The array follows the numeric order of the enumeration: index 0, "X", has value 1 and index
  // 14, "ZYX", has value 15.
  for (int i = 0; i < 15; ++i) {
    r = orders[i];
    EXPECT_EQ(r.getValue(), i + 1);
    EXPECT_EQ(Shown(r), orders[i]);
  }

  CSideType s;
  s = "LEFT";
  EXPECT_EQ(s.getValue(), 1);
  EXPECT_EQ(Shown(s), "LeftType");
  s = "ST_LEFT";
  EXPECT_EQ(s.getValue(), 1);
  s = "Left";
  EXPECT_EQ(s.getValue(), 0);
  EXPECT_EQ(Shown(s), "Undefined");
  s = "ST_ANY";
  EXPECT_EQ(Shown(s), "AnyType");
  s = "RIGHT";
  EXPECT_EQ(Shown(s), "RightType");

  CGait g;
  g = "GAIT_FAST";
  EXPECT_EQ(g.getValue(), GAIT_FAST);
  // Only one prefix is dropped: what remains is "GAIT_COOL", which is no keyword, although "COOL"
  // is.
  g = "GAIT_GAIT_COOL";
  EXPECT_EQ(g.getValue(), GAIT_UNDEFINED);

  CSensorType v;
  v = "VHS_OMNISCIENT";
  EXPECT_EQ(Shown(v), "Omniscient");
  // The whole word has to match; a known keyword with an extra letter is unknown.
  v = "OMNISCIENTS";
  EXPECT_EQ(Shown(v), "Undefined");

  CTriggerCriterion t;
  t = "TC_OBJECT_STATE";
  EXPECT_EQ(t.getValue(), TC_OBJECT_STATE);
  t = "ACTION_STATE";
  EXPECT_EQ(t.getValue(), TC_ACTION_STATE);
}

// readP through token files: the parameter name, comments, and which
// classes report an unknown keyword.
TEST(KeywordValues, ReadFromTokenFiles) {
  using autonom_test::File;
  using autonom_test::Text;
  {
    File f = Text("Priority /* c */ HIGH // x\nPriority low\nPriorit HIGH\n");
    CPriority p;
    EXPECT_EQ(p.readP(f.get()), ED_TRUE);
    EXPECT_EQ(p.getValue(), PY_HIGH);
    EXPECT_EQ(p.readP(f.get()), ED_TRUE);  // unknown, still ED_TRUE
    EXPECT_EQ(p.getValue(), PY_NO_PRIORITY);
    // A value other than the fallback shows that a wrong parameter name leaves the object
    // untouched.
    p = PY_LOW;
    EXPECT_EQ(p.readP(f.get()), ED_FALSE);
    EXPECT_EQ(p.getValue(), PY_LOW);
    // The mismatching token was consumed, nothing more: "HIGH" is next.
    EXPECT_EQ(p.read(f.get()), ED_TRUE);
    EXPECT_EQ(p.getValue(), PY_HIGH);
    // End of the file: an empty text, the unknown value.
    EXPECT_EQ(p.read(f.get()), ED_TRUE);
    EXPECT_EQ(p.getValue(), PY_NO_PRIORITY);
  }
  {
    File f = Text("RotationType VHC_XYZ\nRotationType ABC\nAxes ZX\n");
    CRotationType r;
    EXPECT_EQ(r.readP(f.get()), ED_TRUE);
    EXPECT_EQ(r.getValue(), VHC_XYZ);
    EXPECT_EQ(r.readP(f.get()), ED_TRUE);
    EXPECT_EQ(r.getValue(), VHC_UNDEFINED);
    // The second argument replaces the parameter name that readP expects by default.
    EXPECT_EQ(r.readP(f.get(), "Axes"), ED_TRUE);
    EXPECT_EQ(r.getValue(), VHC_ZX);
  }
  {
    File f = Text(
        "SideType ST_RIGHT\nSideType MIDDLE\nGait COOL\nGait SLOW\n"
        "SensorType OMNISCIENT\nSensorType NONE\nTriggerCriterion TIME_INDEX\n"
        "TriggerCriterion NEVER\nSideType LEFT");
    CSideType s;
    EXPECT_EQ(s.readP(f.get()), ED_TRUE);
    EXPECT_EQ(s.getValue(), ST_RIGHT);
    // Unlike priority and rotation type, this class reports an unknown keyword with ED_FALSE, yet
    // it still stores the undefined value.
    EXPECT_EQ(s.readP(f.get()), ED_FALSE);
    EXPECT_EQ(s.getValue(), ST_UNDEFINED);
    CGait g;
    EXPECT_EQ(g.readP(f.get()), ED_TRUE);
    EXPECT_EQ(g.readP(f.get()), ED_FALSE);
    CSensorType v;
    EXPECT_EQ(v.readP(f.get()), ED_TRUE);
    EXPECT_EQ(v.readP(f.get()), ED_FALSE);
    CTriggerCriterion t;
    EXPECT_EQ(t.readP(f.get()), ED_TRUE);
    EXPECT_EQ(t.getValue(), TC_TIME_INDEX);
    EXPECT_EQ(t.readP(f.get()), ED_FALSE);
    // The last token runs into the end of the file and is not delivered.
    s = ST_ANY;
    EXPECT_EQ(s.readP(f.get()), ED_FALSE);
    EXPECT_EQ(s.getValue(), ST_UNDEFINED);
  }
  {
    // A keyword of 600 characters is refused as a whole.
    File f = Text("Priority " + std::string(600, 'H') + " \n");
    CPriority p = PY_LOW;
    EXPECT_EQ(p.readP(f.get()), ED_TRUE);
    EXPECT_EQ(p.getValue(), PY_NO_PRIORITY);
  }
}

TEST(KeywordValues, TriggerCriterionWriteData) {
  const struct {
    int value;
    const char* text;
  } table[] = {{0, "TriggerCriterion\t\n"},
               {1, "TriggerCriterion\tTIME_INDEX\n"},
               {5, "TriggerCriterion\tOBJECT_STATE\n"},
               {6, "TriggerCriterion\t"}};
  for (const auto& row : table) {
    autonom_test::File f = autonom_test::Text("");
    // The cast admits numbers without a keyword: 0 still ends its line, while 6 writes just the
    // name and the tab, and both return ED_OK.
    const CTriggerCriterion t(static_cast<ETriggerCriterion>(row.value));
    EXPECT_EQ(t.writeData(f.get()), ED_OK);
    // The same stream is written and then read, which requires repositioning in between.
    std::rewind(f.get());
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f.get());
    EXPECT_EQ(std::string(buffer, n), row.text);
  }
}

}  // namespace KORVEL_UNITY_ID
