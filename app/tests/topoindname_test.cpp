// The topology object entry over a topology double (typed, listed and
// picked names, the default that knows no objects) and the individual
// geometry names with undo, the store name shown for a typed individual
// name, and the rename protection.
#include "app/geometry/topoindname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvgeonameselect.h"
#include "base/memory.h"
#include "geom/individual_name.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

// Topology objects: LADDER_1 and LADDER_2 of kind 3, SEAT_1 of kind 5 (on
// the scene's point).
struct Topology {
  // The names of the last list shown. It is static because the provider functions are plain
  // pointers without a context argument, and it therefore keeps its content from one test to the
  // next.
  static std::vector<std::string> shown;
  // An unknown name is no failure of the call: the result is still 0, notFound is set and kind
  // stays untouched.
  static int Type(const char* name, long* kind, int* notFound) {
    const std::string n = name;
    *notFound = 0;
    if (n == "LADDER_1" || n == "LADDER_2")
      *kind = 3;
    else if (n == "SEAT_1")
      *kind = 5;
    else
      *notFound = 1;
    return 0;
  }
  // The array and its names are allocated separately and handed over to the caller; the double
  // does not free them. The array is zeroed with room for three, so the slots after the last name
  // are null. A kind other than 3 or 5 gives a count of 0.
  static int List(long kind, tNameList* list) {
    std::vector<const char*> names;
    if (kind == 3) names = {"LADDER_1", "LADDER_2"};
    if (kind == 5) names = {"SEAT_1"};
    list->count = static_cast<int>(names.size());
    list->names = static_cast<char**>(MemAlloc0F2(sizeof(char*) * 3, __FILE__, __LINE__));
    for (std::size_t i = 0; i < names.size(); ++i)
      list->names[i] = StrNewF2(names[i], __FILE__, __LINE__);
    return 0;
  }
  // Copies the names into strings, so they stay readable after the caller's list is gone.
  static int Show(const tNameList* list) {
    shown.assign(list->names, list->names + list->count);
    return 0;
  }
  // Indices start at 1: after the two ladders are shown, 2 gives "LADDER_2", while 0 and 3 give
  // null.
  static const char* Entry(int index) {
    return index >= 1 && index <= static_cast<int>(shown.size()) ? shown[index - 1].c_str()
                                                                 : nullptr;
  }
  // Only the geometry "P_Scene" belongs to an object; for others the outputs stay unset and 617 is
  // returned.
  static int Name(const char* geometry, long, char** topology, long* kind) {
    if (std::string(geometry) != "P_Scene") return 617;
    *topology = StrNewF2("SEAT_1", __FILE__, __LINE__);
    *kind = 5;
    return 0;
  }
};
std::vector<std::string> Topology::shown;

// Both halves of the tests work on the same name box of one window. The callbacks log names and
// codes in order, so a test can check what was reported as well as what was returned.
class TopoIndNameTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    box_ = Id("W_KV_IndividualGeometryName.GB_GeoName.GB_GeometryNameSelect");
    ASSERT_NE(box_, 0u);
  }
  void TearDown() override {
    // The selections, the provider and the properties are withdrawn while the base fixture's
    // environment still exists. The provider tables are locals of the test bodies, so the
    // registration must not outlast the test.
    KV_AutonomTopologySelectCancel();
    KV_GeometryNameSelectCancel();
    KV_TopologySetProvider(nullptr);
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  // The entry takes plain function pointers; the this pointer given at initialisation comes back
  // as self.
  static void Accept(const char* name, void* self) {
    static_cast<TopoIndNameTest*>(self)->accepted_.push_back(name);
  }
  static void Refuse(int code, void* self) {
    static_cast<TopoIndNameTest*>(self)->refused_.push_back(code);
  }
  std::string EntryName() { return BdmGetString(DM_PathToID(box_, "ET_Name"), DMA_content, 0); }
  std::string Field(const char* name) {
    return BdmGetString(Id((std::string("W_KV_IndividualGeometryName.GB_GeoName.") + name).c_str()),
                        DMA_content, 0);
  }
  // A missing name and an empty one both come back as an empty string, so the tests compare with
  // "" for no name. The C string is freed here after copying.
  static std::string Individual(unsigned long id) {
    char* n = nullptr;
    KGS_GetIndividualName(id, &n);
    std::string out = n ? n : "";
    StrFreeF2(&n, __FILE__, __LINE__);
    return out;
  }
  DM_ID box_ = 0;
  std::vector<std::string> accepted_;
  std::vector<int> refused_;
};

TEST_F(TopoIndNameTest, TopologyEntry) {
  EXPECT_EQ(KV_AutonomTopologySelectETModified(box_), 1) << "no record yet";
  // The last argument is the kind this entry accepts, here the ladders.
  ASSERT_EQ(KV_AutonomTopologySelectInit(box_, Accept, Refuse, this, 3), 0);
  // Without the topology administration: nothing is known.
  BdmSetString(DM_PathToID(box_, "ET_Name"), DMA_content, 0, "LADDER_1");
  EXPECT_EQ(KV_AutonomTopologySelectETModified(box_), 617);
  EXPECT_EQ(KV_AutonomTopologySelectChoose(box_), 628);
  const KV_TopologyProvider provider{Topology::Type, Topology::List, Topology::Show,
                                     Topology::Entry, Topology::Name};
  KV_TopologySetProvider(&provider);
  struct Case {
    const char* typed;
    int rc;
  } cases[] = {{"LADDER_1", 0}, {"SEAT_1", 616}, {"NOTHING", 617}};
  // With kind 3 wanted, "LADDER_1" fits, "SEAT_1" exists but is of kind 5 and gives 616, and
  // "NOTHING" is unknown and gives 617.
  for (const Case& c : cases) {
    BdmSetString(DM_PathToID(box_, "ET_Name"), DMA_content, 0, c.typed);
    EXPECT_EQ(KV_AutonomTopologySelectETModified(box_), c.rc) << c.typed;
  }
  EXPECT_EQ(accepted_, std::vector<std::string>{"LADDER_1"});
  // The first two codes date from before the provider was set. Each refusal reaches the callback
  // with the same code that the call returned.
  EXPECT_EQ(refused_, (std::vector<int>{617, 628, 616, 617}));
  // Two ladders: the list is shown and the choice taken.
  accepted_.clear();
  ASSERT_EQ(KV_AutonomTopologySelectChoose(box_), 0);
  EXPECT_EQ(Topology::shown.size(), 2u);
  EXPECT_TRUE(accepted_.empty());
  // Choosing only showed the list; the name is accepted and written into the entry with this call.
  // It also uses up the list, so a further selection returns 1.
  ASSERT_EQ(KV_AutonomTopologyObjectSelected(2), 0);
  EXPECT_EQ(accepted_, std::vector<std::string>{"LADDER_2"});
  EXPECT_EQ(EntryName(), "LADDER_2");
  EXPECT_EQ(KV_AutonomTopologyObjectSelected(1), 1) << "no list waiting";
  // One seat: taken at once.
  accepted_.clear();
  // Emptied by hand, since the ladders are still in it; only then does an empty list below prove
  // that none was shown.
  Topology::shown.clear();
  ASSERT_EQ(KV_AutonomTopologySelectInit(box_, Accept, Refuse, this, 5), 0);
  ASSERT_EQ(KV_AutonomTopologySelectChoose(box_), 0);
  EXPECT_TRUE(Topology::shown.empty());
  EXPECT_EQ(accepted_, std::vector<std::string>{"SEAT_1"});
  // Picking the seat's geometry names the seat; another geometry ends the
  // pick with the refusal.
  accepted_.clear();
  refused_.clear();
  ASSERT_EQ(KV_AutonomTopologySelectInitSel(box_), 0);
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(box_, "PB_Stop"), DMA_visible, 0));
  KDS_InputList pick{0, nullptr};
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_POINT, static_cast<long>(point_), &pick, 0), 0);
  ASSERT_EQ(KV_AutonomTopologySelectPicked(&pick), 0);
  KDS_Input_DeleteList(&pick);
  EXPECT_EQ(accepted_, std::vector<std::string>{"SEAT_1"});
  // The accepted pick above left the picking active, so a second pick is still handled; it is the
  // refusal that ends it.
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_LINE_SEGMENT, static_cast<long>(segment_), &pick, 0), 0);
  EXPECT_EQ(KV_AutonomTopologySelectPicked(&pick), 617);
  // The same list now gives 1 because of the state and not its content, and the refusal callback
  // is not called: refused_ holds a single 617.
  EXPECT_EQ(KV_AutonomTopologySelectPicked(&pick), 1) << "the pick has ended";
  KDS_Input_DeleteList(&pick);
  EXPECT_EQ(refused_, std::vector<int>{617});
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(box_, "PB_Stop"), DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(box_, "PB_Select"), DMA_visible, 0));
  ASSERT_EQ(KV_AutonomTopologySelectClearName(box_), 0);
  EXPECT_EQ(EntryName(), "");
}

// The real administration answers an index outside the shown list with an
// empty text, and a list may hold an empty name: neither is taken.
struct EmptyEntries {
  // Kind 3 still lists two ladders, while another kind lists one name that is empty.
  static int List(long kind, tNameList* list) {
    list->count = kind == 3 ? 2 : 1;
    list->names = static_cast<char**>(MemAlloc0F2(sizeof(char*) * 2, __FILE__, __LINE__));
    list->names[0] = StrNewF2(kind == 3 ? "LADDER_1" : "", __FILE__, __LINE__);
    if (kind == 3) list->names[1] = StrNewF2("LADDER_2", __FILE__, __LINE__);
    return 0;
  }
  // Differs from Topology::Entry only outside the range, where it gives an empty text instead of
  // null.
  static const char* Entry(int index) {
    return index >= 1 && index <= static_cast<int>(Topology::shown.size())
               ? Topology::shown[index - 1].c_str()
               : "";
  }
};

TEST_F(TopoIndNameTest, EmptyEntryIsNoChoice) {
  const KV_TopologyProvider provider{Topology::Type, EmptyEntries::List, Topology::Show,
                                     EmptyEntries::Entry, Topology::Name};
  KV_TopologySetProvider(&provider);
  ASSERT_EQ(KV_AutonomTopologySelectInit(box_, Accept, Refuse, this, 3), 0);
  BdmSetString(DM_PathToID(box_, "ET_Name"), DMA_content, 0, "LADDER_1");
  // The two indices just outside the range 1 to 2. A selection uses up the list even when refused,
  // so it has to be shown again for each.
  for (int index : {0, 3}) {
    ASSERT_EQ(KV_AutonomTopologySelectChoose(box_), 0);
    EXPECT_EQ(KV_AutonomTopologyObjectSelected(index), 617) << index;
  }
  ASSERT_EQ(KV_AutonomTopologySelectInit(box_, Accept, Refuse, this, 5), 0);
  // A single name would be taken at once; an empty one counts as nothing to choose and gives the
  // same code as having no objects.
  EXPECT_EQ(KV_AutonomTopologySelectChoose(box_), 628) << "the only name is empty";
  EXPECT_TRUE(accepted_.empty());
  EXPECT_EQ(refused_, (std::vector<int>{617, 617, 628}));
  // The name typed at the start is still there, so a refusal does not overwrite the entry.
  EXPECT_EQ(EntryName(), "LADDER_1");
  // A name in range is still taken.
  ASSERT_EQ(KV_AutonomTopologySelectInit(box_, Accept, Refuse, this, 3), 0);
  ASSERT_EQ(KV_AutonomTopologySelectChoose(box_), 0);
  ASSERT_EQ(KV_AutonomTopologyObjectSelected(2), 0);
  EXPECT_EQ(accepted_, std::vector<std::string>{"LADDER_2"});
}

// Set, the same again (one undo entry), undo and redo alternating, remove.
TEST_F(TopoIndNameTest, IndividualNamesWithUndo) {
  const unsigned long g = MakeGroup("IN_TOP");
  const unsigned long p = MakePoint("IN_P", 1);
  ASSERT_EQ(KGS_AddToGroup(p, g), 0);
  ASSERT_EQ(KV_SetIndividualGeoName(" IN_ P ", "Front"), 0) << "blanks in the object name go";
  // The blanks around the name are dropped, which makes it equal to the one already set; nothing
  // changes and the undo count stays at 1.
  ASSERT_EQ(KV_SetIndividualGeoName("IN_P", " Front "), 0);
  EXPECT_EQ(Individual(p), "Front");
  EXPECT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_SetIndividualGeoName("IN_P", "Back"), 0);
  // Two entries exist, "Front" and then "Back". One undo gives "Front" and a redo "Back"; two
  // undos then lead back to no name, and one redo to "Front".
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Individual(p), "Front");
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(Individual(p), "Back");
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Individual(p), "");
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(Individual(p), "Front");
  // The typed individual name shows the object under its store name.
  ASSERT_EQ(KV_IndividualNameInit(), 0);
  ASSERT_EQ(KV_SetIndividualGeoName("IN_P", "FRONT"), 0);
  // The search ignores the leading blank and the case, so " front" finds "FRONT".
  ASSERT_EQ(KV_IndividualNameShow(" front"), 0);
  EXPECT_EQ(EntryName(), "IN_P");
  EXPECT_EQ(Field("ET_IndGeoName"), "FRONT");
  EXPECT_EQ(Field("ET_GeoStructName"), "IN_TOP");
  EXPECT_FALSE(Field("ET_GeoType").empty());
  // The object name is matched without regard to case as well. Removing the name also empties the
  // field of the open window.
  ASSERT_EQ(KV_RemoveIndividualGeoName("in_p"), 0);
  EXPECT_EQ(Individual(p), "");
  EXPECT_EQ(Field("ET_IndGeoName"), "");
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Individual(p), "FRONT");
  PressBox(1);
  // Null, blank and unknown object names have separate codes, and null gives 3 when setting but 23
  // when removing.
  EXPECT_EQ(KV_SetIndividualGeoName(nullptr, "X"), 3);
  EXPECT_EQ(KV_SetIndividualGeoName("  ", "X"), 133);
  EXPECT_EQ(KV_SetIndividualGeoName("NONE_SUCH", "X"), 132);
  EXPECT_EQ(KV_RemoveIndividualGeoName(nullptr), 23);
  EXPECT_EQ(KV_IndividualNameShow("NONE_SUCH"), 132);
}

// The rename protection keeps the individual name both ways.
TEST_F(TopoIndNameTest, ProtectionKeepsIndividualName) {
  const unsigned long p = MakePoint("IN_Q", 1);
  // Set directly in the geometry store and not through the undoable call, so the undo count of 0
  // at the end shows that the refused calls recorded nothing.
  ASSERT_EQ(KGS_SetIndividualName(p, "KEPT"), 0);
  PM_Property* set = nullptr;
  ASSERT_EQ(PM_PropertyNew(&set), 0);
  ASSERT_EQ(PM_PropertyAdd(set, 3), 0);
  ASSERT_EQ(PM_ManagerRegisterPropByIndex(p, set), 0);
  PM_PropertyFree(&set);
  PressBox(1);
  // The boxes are counted from here, and the difference of 2 is one for each refused call. Both
  // calls still return 0, so the box and the unchanged name are the signs of the refusal.
  const int boxes = modals_;
  EXPECT_EQ(KV_SetIndividualGeoName("IN_Q", "OTHER"), 0);
  EXPECT_EQ(KV_RemoveIndividualGeoName("IN_Q"), 0);
  EXPECT_EQ(modals_ - boxes, 2);
  EXPECT_EQ(Individual(p), "KEPT");
  EXPECT_EQ(KV_UndoCount(), 0);
}

}  // namespace KORVEL_UNITY_ID
