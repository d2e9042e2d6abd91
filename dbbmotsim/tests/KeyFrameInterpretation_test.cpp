// The key-frame table: definitions by interpretation, the trial table's
// START and END over definitions, semicolon tables, and an empty table.
#include "dbbmotsim/KeyFrameInterpretation.h"

#include <gtest/gtest.h>

#include "dbbmotsim/BaseException.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::KeyFrameIdentification;

// Checks the table that maps key frame names to zero-based frame indices, filled from definitions,
// from a trial's csv file, or from both. Tests call the interpretation with a frame count and a
// path, then read the shared table, which a new interpretation empties first. This lookup gives -1
// for a missing name, the same value an ALL definition stores, so presence has to be checked
// separately.
int Lookup(const std::string& name) {
  const auto& table = AC_GetKeyFrameTable();
  const auto it = table.find(name);
  return it == table.end() ? -1 : it->second;
}

TEST(KeyFrameTable, DefinitionsOfAHundredAndOneFrames) {
  KeyFrameIdentification id;
  // Relative numbers scale the last index: 0.333 * 100 = 33.3 gives 33. Absolute numbers count
  // from 1 and are rounded: 12.4 gives 11, 12.6 gives 12, and 0 stays at 0 instead of becoming -1.
  const struct {
    const char* name;
    double number;
    NSAnimCore::KeyFrameInterpretationType kind;
    int index;
  } cases[] = {
      {"R50", 0.5, NSAnimCore::KFI_RELATIVE, 50},    {"R100", 1.0, NSAnimCore::KFI_RELATIVE, 100},
      {"R0", 0.0, NSAnimCore::KFI_RELATIVE, 0},      {"R33", 0.333, NSAnimCore::KFI_RELATIVE, 33},
      {"A12", 12, NSAnimCore::KFI_ABSOLUTE, 11},     {"A12.4", 12.4, NSAnimCore::KFI_ABSOLUTE, 11},
      {"A12.6", 12.6, NSAnimCore::KFI_ABSOLUTE, 12}, {"A0", 0, NSAnimCore::KFI_ABSOLUTE, 0},
      {"ALL", 7, NSAnimCore::KFI_ALL, -1},
  };
  for (const auto& c : cases) id.keyFrames[c.name] = {c.number, c.kind};
  // With this import function the path is not needed, so a file that does not exist raises
  // nothing.
  id.importFunction = "NONE";
  AC_InterpretKeyFrames(id, 101, "/no/such/table.csv");
  EXPECT_EQ(AC_GetKeyFrameTable().size(), 9u);
  for (const auto& c : cases) EXPECT_EQ(Lookup(c.name), c.index) << c.name;
  // Without a definition a name looks up as -1; a new interpretation empties
  // the table first.
  EXPECT_EQ(AC_GetKeyFrameTable().count("GRASP"), 0u);
  AC_InterpretKeyFrames(KeyFrameIdentification{}, 101, "");
  EXPECT_TRUE(AC_GetKeyFrameTable().empty());
}

TEST(KeyFrameTable, TrialStartAndEndWinOverDefinitions) {
  korvel_test::TempDir temp;
  const std::string path = temp.write(
      "kf.csv",
      "KeyFrameName;KeyFrameNumber;Comment\nSTART;5;a\nGRASP;20;b\nEND;40;c\nGRASP;21;d\n");
  KeyFrameIdentification id;
  id.importFunction = "TRIAL_KEY_FRAME_TABLE";
  // Taken alone this would give index 0, but the trial's frame 5 wins and gives 4. For GRASP it is
  // the other way round: 0.5 * 50 = 25 replaces the trial's frames 20 and 21.
  id.keyFrames["START"] = {0.0, NSAnimCore::KFI_RELATIVE};
  id.keyFrames["GRASP"] = {0.5, NSAnimCore::KFI_RELATIVE};
  id.keyFrames["LIFT"] = {30, NSAnimCore::KFI_ABSOLUTE};
  AC_InterpretKeyFrames(id, 51, path);
  EXPECT_EQ(Lookup("START"), 4);   // the trial's
  EXPECT_EQ(Lookup("END"), 39);    // the trial's, no definition
  EXPECT_EQ(Lookup("GRASP"), 25);  // a definition replaces a trial entry
  EXPECT_EQ(Lookup("LIFT"), 29);

  std::map<std::string, int> table;
  // Columns are found by their header names, here in swapped order and with blanks around names
  // and cells.
  AC_ReadKeyFrameTable(temp.write("one.csv", "KeyFrameNumber , KeyFrameName\n 1 , FIRST \n"),
                       table);
  EXPECT_EQ(table, (std::map<std::string, int>{{"FIRST", 0}}));
}

TEST(KeyFrameTable, EmptyTrialTableRaises63WithItsPath) {
  korvel_test::TempDir temp;
  for (const std::string& path :
       {temp.write("empty.csv", "KeyFrameName,KeyFrameNumber\n"), temp.file("missing.csv")}) {
    KeyFrameIdentification id;
    id.importFunction = "TRIAL_KEY_FRAME_TABLE";
    // This definition could be interpreted without the trial, yet the error comes first and the
    // table stays empty.
    id.keyFrames["END"] = {1.0, NSAnimCore::KFI_RELATIVE};
    try {
      AC_InterpretKeyFrames(id, 11, path);
      ADD_FAILURE() << path;
    } catch (const NSAnimCore::BaseException& e) {
      EXPECT_EQ(e.getErrorCode(), 63);
      EXPECT_EQ(e.getMessage(), path);
      EXPECT_EQ(e.getSourceFile(), "KeyFrameInterpretation");
      EXPECT_EQ(e.getLine(), 199);
    }
    EXPECT_TRUE(AC_GetKeyFrameTable().empty());
  }
}

}  // namespace KORVEL_UNITY_ID
