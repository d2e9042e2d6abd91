// The posture library window on the standard Man: the default library's
// tree, inserting, removing and renaming entries with their questions,
// storing and applying postures, saving and loading files.
#include "app/posture/postlib.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/manikinops_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using NSKorvelMisc::PostureValues;

// Drives the library window through its KV_PL functions and checks both sides of it: the lines
// shown in the tree widget and the entries behind KV_PLLibrary. That library is shared state that
// outlives a test, so it is reset before and after each one. Tests fill it directly, refresh the
// tree, select an item and queue the answers to message boxes before the call that asks. Tree
// items and library entries use the same numbers, counted from 1 at the root in the order shown,
// so inserting or removing an entry shifts the numbers behind it.
class PostureLibraryWindowTest : public ManikinOpsTest {
 protected:
  void SetUp() override {
    ManikinOpsTest::SetUp();
    // A fatal failure in the base class only leaves that function, so it must be checked here
    // before going on.
    if (HasFatalFailure()) return;
    KV_PLReset();
  }
  void TearDown() override {
    KV_PLReset();
    ManikinOpsTest::TearDown();
  }
  DM_ID Tree() { return Id("W_KV_PostureLibrary.TV_PostureIdentifier"); }
  // Items count from 1; item 0 means that nothing is selected.
  void Select(int item) { BdmSetInteger(Tree(), DMA_activeitem, 0, item); }
  void EditMode(bool on) {
    BdmSetBoolean(Id(on ? "W_KV_PostureLibrary.RB_Edit" : "W_KV_PostureLibrary.RB_Apply"),
                  DMA_active, 0, 1);
  }
  // The widget counts from 1 and the vector from 0, so Items()[3] is the text of item 4.
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    const int n = BdmGetInteger(Tree(), DMA_itemcount, 0);
    for (int i = 1; i <= n; ++i)
      items.push_back(BdmGetStringEx(Tree(), DMA_content, static_cast<DM_UInt>(i), 0));
    return items;
  }
  bool Sensitive(const char* path) { return BdmGetBoolean(Id(path), DMA_sensitive, 0) != 0; }
  long Joint(const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK);
    return id;
  }
  // The axis is an index, 0 for x: axis 1 of "GKNR" is what a posture calls "GKNR-y".
  double Angle(const char* joint, int axis) {
    t3DAngle a{};
    EXPECT_EQ(KVS_GetJointAngles(man_, Joint(joint), &a), KVSERR_OK);
    return a[axis];
  }
  // Root, a group "Arm" (item 2) holding a leaf "Lift" with a posture
  // (item 3), and a leaf "Rest" without one (item 4).
  void SmallLibrary() {
    auto& lib = KV_PLLibrary();
    lib = {};
    const int arm = lib.insert(1, "Arm");
    const int lift = lib.insert(arm, "Lift");
    lib.insert(1, "Rest");
    // The number from the earlier insert is still valid because "Rest" was added behind "Lift".
    lib.entries[lift].posture = {{"GKNR-y", 40}, {"LFIX", 700}, {"Translation-z", 50}};
    Select(0);
    // The entries were changed without the window's functions, so the tree has to be rebuilt by
    // hand.
    KV_PLRefresh();
  }
  korvel_test::TempDir dir_;
};

TEST_F(PostureLibraryWindowTest, FirstOpeningLoadsTheDefaultLibrary) {
  EXPECT_EQ(KV_PLInit(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_PostureLibrary"), DMA_visible, 0));
  // A group shows how many leaves below it hold a posture and how many leaves there are; a leaf
  // with a posture shows (*). Each level indents by two blanks.
  EXPECT_EQ(Items(),
            (std::vector<std::string>{"Postures (3/3)", "  Man (1/1)", "    Measuring posture (*)",
                                      "  Woman (1/1)", "    Measuring posture (*)", "  Child (1/1)",
                                      "    Measuring posture (*)"}));
  // A second opening keeps what the user changed.
  KV_PLLibrary().remove(1);
  EXPECT_EQ(KV_PLInit(), 0);
  EXPECT_EQ(Items(), std::vector<std::string>{"Postures (0/0)"});
}

// Only leaves hold postures, so a child under a leaf with one raises the question: Yes moves the
// posture to the child, No drops it, and Cancel inserts nothing. The child is named after its
// parent and its place among the children.
TEST_F(PostureLibraryWindowTest, InsertingNamesTheChildAndAsksAboutTheParentsPosture) {
  // Nothing selected: under the root.
  EXPECT_EQ(KV_PLInsertEntry(), 0);
  EXPECT_EQ(Items(), (std::vector<std::string>{"Postures (0/1)", "  Posture - 1"}));
  EXPECT_TRUE(boxes_.empty());

  struct Case {
    const char* answer;
    std::vector<std::string> items;
    bool moved;
  } cases[] = {
      {"Yes",
       {"Postures (1/2)", "  Arm (1/1)", "    Lift (1/1)", "      Lift - 1 (*)", "  Rest"},
       true},
      {"No",
       {"Postures (0/2)", "  Arm (0/1)", "    Lift (0/1)", "      Lift - 1", "  Rest"},
       false},
      {"Cancel", {"Postures (1/2)", "  Arm (1/1)", "    Lift (*)", "  Rest"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SmallLibrary();
    boxes_.clear();
    Select(3);
    answers_ = {c.answer};
    EXPECT_EQ(KV_PLInsertEntry(), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("Lift"), std::string::npos) << boxes_[0].text;
    EXPECT_EQ(Items(), c.items);
    if (std::string(c.answer) != "Cancel") {
      EXPECT_TRUE(KV_PLLibrary().entries[3].posture.empty());
      // The new child takes number 4 and "Rest" moves on to 5. Entry 3 has lost its posture in
      // both cases; only Yes hands the three values on.
      EXPECT_EQ(KV_PLLibrary().entries[4].posture.size(), c.moved ? 3u : 0u);
    }
  }
  // A group with two children names its third "Arm - 3".
  SmallLibrary();
  Select(2);
  KV_PLInsertEntry();
  // The group is selected again so that the second child goes under "Arm" whatever the first
  // insert left selected.
  Select(2);
  KV_PLInsertEntry();
  EXPECT_EQ(KV_PLLibrary().entries[5].name, "Arm - 3");
}

TEST_F(PostureLibraryWindowTest, TickedNoShowBoxKeepsTheAnswerGivenThen) {
  SmallLibrary();
  Select(3);
  // This handler replaces the queued answers because the box must be ticked before the button
  // event is handled.
  answer_ = [this](DM_ID box) {
    boxes_.push_back({});
    BdmSetBoolean(DM_PathToID(box, "CB_InfoText"), DMA_active, 0, 1);
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);  // Yes
  };
  EXPECT_EQ(KV_PLInsertEntry(), 0);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(KV_PLLibrary().entries[4].posture.empty());
  // The new leaf holds the posture: inserting below it moves it again,
  // without a question.
  Select(4);
  EXPECT_EQ(KV_PLInsertEntry(), 0);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(KV_PLLibrary().entries[4].posture.empty());
  EXPECT_FALSE(KV_PLLibrary().entries[5].posture.empty());
}

TEST_F(PostureLibraryWindowTest, RemovingEntriesAfterTheirQuestions) {
  SmallLibrary();
  Select(2);
  answers_ = {"No"};
  EXPECT_EQ(KV_PLRemoveEntry(), 0);
  EXPECT_EQ(KV_PLLibrary().size(), 3);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("Arm"), std::string::npos);
  EXPECT_NE(boxes_[0].text.find('1'), std::string::npos);  // one entry below
  answers_ = {"Yes"};
  // The group goes together with the leaf below it, and "Rest" moves up from 4 to 2. The root has
  // no entry of its own in the map, so 2 is the lowest key.
  EXPECT_EQ(KV_PLRemoveEntry(), 0);
  EXPECT_EQ(Items(), (std::vector<std::string>{"Postures (0/1)", "  Rest"}));
  EXPECT_EQ(KV_PLLibrary().entries.begin()->first, 2);
  // The root: question 401, then everything goes.
  Select(1);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_PLRemoveEntry(), 0);
  EXPECT_EQ(Items(), std::vector<std::string>{"Postures (0/0)"});
  // With nothing left below the root there is nothing to remove, and the button is disabled.
  EXPECT_FALSE(Sensitive("W_KV_PostureLibrary.PB_RemoveEntry"));
  Select(0);
  EXPECT_EQ(KV_PLRemoveEntry(), 0);
}

// The message ends with the refused characters, each listed once and in character code order, with
// & written as &&. So quotes, <, > and two & give "&&<> after the opening quote. An empty name is
// refused without a message.
TEST_F(PostureLibraryWindowTest, RenamingChecksTheCharacters) {
  struct Case {
    const char* name;
    int result;
    const char* listed;  // the offending characters the message lists
  } cases[] = {
      {"Seat: front-left (1/2) #3 @50% ~x_y{z}|[a]^b=c?d!e*f+g,h.i;j$k'l", 0, nullptr},
      {"A&B", 1, "&&"},
      {"say \"hi\" <now> & &", 1, "\"&&<>"},
      {"tab\there", 1, "\t"},
      {"", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallLibrary();
    boxes_.clear();
    Select(4);
    EXPECT_EQ(KV_PLRenameEntryApply(c.name), c.result);
    if (c.listed) {
      ASSERT_EQ(boxes_.size(), 1u);
      const std::string text = boxes_[0].text;
      EXPECT_EQ(text.substr(text.size() - std::string(c.listed).size()), c.listed) << text;
    } else {
      EXPECT_TRUE(boxes_.empty());
    }
    // A refused name leaves the old one in place.
    EXPECT_EQ(KV_PLLibrary().entries[4].name, c.result == 0 ? c.name : "Rest");
  }
  EXPECT_EQ(KV_PLRenameEntryApply(nullptr), 1);
}

TEST_F(PostureLibraryWindowTest, RenameWindowSitsOverTheLibrary) {
  SmallLibrary();
  const DM_ID lib = Id("W_KV_PostureLibrary"), ren = Id("W_KV_Rename");
  BdmSetInteger(lib, DMA_xleft, 0, 101);
  BdmSetInteger(lib, DMA_ytop, 0, 50);
  BdmSetInteger(lib, DMA_width, 0, 45);
  BdmSetInteger(lib, DMA_height, 0, 31);
  BdmSetInteger(ren, DMA_width, 0, 21);
  BdmSetInteger(ren, DMA_height, 0, 7);
  // The root cannot be renamed: the call returns 0 but opens no window.
  Select(1);
  EXPECT_EQ(KV_PLRenameEntry(), 0);
  EXPECT_FALSE(BdmGetBoolean(ren, DMA_visible, 0));
  Select(3);
  EXPECT_EQ(KV_PLRenameEntry(), 0);
  EXPECT_TRUE(BdmGetBoolean(ren, DMA_visible, 0));
  EXPECT_EQ(BdmGetInteger(ren, DMA_xleft, 0), 101 + 22 - 10);
  // The window is centred across the library, and its top lies half its own height below the
  // library's middle. Each half is cut off separately: 31 / 2 + 7 / 2 = 15 + 3 = 18, where (31 +
  // 7) / 2 would give 19.
  EXPECT_EQ(BdmGetInteger(ren, DMA_ytop, 0), 50 + 15 + 3);
  EXPECT_EQ(std::string(BdmGetStringEx(Id("W_KV_Rename.ET_Name"), DMA_content, 0, 0)), "Lift");
}

TEST_F(PostureLibraryWindowTest, SelectingALeafAppliesItsPostureOutsideEditMode) {
  SmallLibrary();
  EditMode(false);
  const double before = Angle("GKNR", 1);
  // A group and a leaf without posture change nothing; neither does edit mode.
  for (int item : {1, 2, 4}) {
    Select(item);
    EXPECT_EQ(KV_PLPostureSelected(item), 0);
    EXPECT_EQ(Angle("GKNR", 1), before);
  }
  // Item 3 does hold a posture, so the unchanged angle shows that edit mode holds it back and only
  // enables the buttons.
  EditMode(true);
  Select(3);
  EXPECT_EQ(KV_PLPostureSelected(3), 0);
  EXPECT_EQ(Angle("GKNR", 1), before);
  EXPECT_TRUE(Sensitive("W_KV_PostureLibrary.GB_Posture.PB_Accept"));
  EXPECT_TRUE(Sensitive("W_KV_PostureLibrary.GB_Posture.PB_Remove"));
  EditMode(false);
  const int undos = KV_UndoCount();
  EXPECT_EQ(KV_PLPostureSelected(3), 0);
  EXPECT_NEAR(Angle("GKNR", 1), 40, 1e-9);
  // Joint angle, line of vision and translation are all set in one call and make a single undo
  // step.
  EXPECT_EQ(KV_UndoCount(), undos + 1);
  tEyeCoordInfo eye{};
  ASSERT_EQ(KVS_GetCurEyeCoordInfo(man_, &eye), KVSERR_OK);
  // LFIX is the distance from the eye to the fixation point.
  EXPECT_NEAR(std::hypot(eye.fixation.x - eye.eye.x, eye.fixation.y - eye.eye.y,
                         eye.fixation.z - eye.eye.z),
              700, 1e-6);
  long ghz = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "GHZ", &ghz), KVSERR_OK);
  t3DPoint at{};
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, ghz, &at), KVSERR_OK);
  EXPECT_NEAR(at.x, 0, 1e-6);
  EXPECT_NEAR(at.z, 50, 1e-6);
  // One undo step puts the knee back.
  EXPECT_EQ(KV_Undo(1), 0);
  EXPECT_NEAR(Angle("GKNR", 1), before, 1e-9);
  // Applying it again brings the count back to undos + 1, the value that the refused posture below
  // must leave alone.
  EXPECT_EQ(KV_PLPostureSelected(3), 0);
  // A posture the kernel refuses: message 23 with the call's name.
  KV_PLLibrary().entries[3].posture["LFIX"] = -1;
  EXPECT_EQ(KV_PLPostureSelected(3), 23);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_.back().text.find("KVS_SetLineOfVisionLength"), std::string::npos);
  EXPECT_EQ(KV_UndoCount(), undos + 1) << "a refused posture is no undo step";
}

TEST_F(PostureLibraryWindowTest, StoringAndRemovingPostures) {
  SmallLibrary();
  EditMode(true);
  Select(4);
  // The odd length marks the current posture, so the stored entry can be recognised as taken from
  // the manikin.
  ASSERT_EQ(KVS_SetLineOfVisionLength(man_, 555), KVSERR_OK);
  EXPECT_EQ(KV_PLAcceptPosture(), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_NEAR(KV_PLLibrary().entries[4].posture.at("LFIX"), 555, 1e-6);
  EXPECT_EQ(Items()[3], "  Rest (*)");
  EXPECT_EQ(Items()[0], "Postures (2/2)");
  // Replacing asks question 402; No keeps the stored one.
  ASSERT_EQ(KVS_SetLineOfVisionLength(man_, 600), KVSERR_OK);
  answers_ = {"No"};
  EXPECT_EQ(KV_PLAcceptPosture(), 0);
  // The manikin is at 600 by now, so 555 shows that the entry was not touched.
  EXPECT_NEAR(KV_PLLibrary().entries[4].posture.at("LFIX"), 555, 1e-6);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_PLAcceptPosture(), 0);
  EXPECT_NEAR(KV_PLLibrary().entries[4].posture.at("LFIX"), 600, 1e-6);
  // Removing: question 403.
  boxes_.clear();
  answers_ = {"No"};
  EXPECT_EQ(KV_PLRemovePosture(), 0);
  EXPECT_FALSE(KV_PLLibrary().entries[4].posture.empty());
  answers_ = {"Yes"};
  EXPECT_EQ(KV_PLRemovePosture(), 0);
  EXPECT_TRUE(KV_PLLibrary().entries[4].posture.empty());
  EXPECT_EQ(Items()[3], "  Rest");
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(KV_PLRemovePosture(), 23);  // none left
  // Outside edit mode nothing is stored.
  EditMode(false);
  // The call reports 0 although it stores nothing.
  EXPECT_EQ(KV_PLAcceptPosture(), 0);
  EXPECT_TRUE(KV_PLLibrary().entries[4].posture.empty());
}

TEST_F(PostureLibraryWindowTest, SavingAddsTheExtensionAndAsksBeforeOverwriting) {
  SmallLibrary();
  struct Case {
    const char* chosen;
    const char* written;
  } cases[] = {{"mylib", "mylib.plb"}, {"mylib.PLB", "mylib.PLB.plb"}, {"b.plb", "b.plb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(KV_PLSaveLibraryFile((dir_.path() + "/" + c.chosen).c_str()), 0);
    struct stat st {};
    EXPECT_EQ(stat((dir_.path() + "/" + c.written).c_str(), &st), 0);
  }
  EXPECT_TRUE(boxes_.empty());
  // Overwriting: question 2; No leaves the file.
  const std::string path = dir_.path() + "/b.plb";
  const std::string before = korvel_test::TempDir::read(path);
  // Emptying the library makes its file differ from the one on disk, so the comparisons can tell
  // whether it was written.
  KV_PLLibrary().remove(1);
  answers_ = {"No"};
  EXPECT_EQ(KV_PLSaveLibraryFile(path.c_str()), 0);
  EXPECT_EQ(korvel_test::TempDir::read(path), before);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_PLSaveLibraryFile(path.c_str()), 0);
  EXPECT_NE(korvel_test::TempDir::read(path), before);
  // A folder that does not exist: error 24.
  boxes_.clear();
  EXPECT_EQ(KV_PLSaveLibraryFile((dir_.path() + "/none/x.plb").c_str()), 24);
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(PostureLibraryWindowTest, LoadingReplacesTheTreeOrKeepsItOnFailure) {
  SmallLibrary();
  const std::string path = dir_.path() + "/small.plb";
  ASSERT_EQ(KV_PLSaveLibraryFile(path.c_str()), 0);
  const std::vector<std::string> shown = Items();
  // The element is never closed, so the file cannot be parsed.
  const std::string bad = dir_.write("bad.plb", "<KORVELModelNode>");
  EXPECT_EQ(KV_PLLoadLibraryFile(bad.c_str()), 13);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find(bad), std::string::npos);
  // The failed load must leave the old tree standing, so nothing may be replaced before the file
  // has been read in full.
  EXPECT_EQ(Items(), shown);
  // Emptied first, so the entries checked below can only come from the file.
  KV_PLLibrary().remove(1);
  EXPECT_EQ(KV_PLLoadLibraryFile(path.c_str()), 0);
  EXPECT_EQ(Items(), shown);
  // The tree shows only a mark for a posture; this checks that its three values came back too.
  EXPECT_EQ(KV_PLLibrary().entries[3].posture.size(), 3u);
}

}  // namespace KORVEL_UNITY_ID
