// The display manager on the standard Man: body points and joints as the
// kernel lists them, renderable objects with their masks, single and element
// highlights, the total state, and highlights kept by name across a change
// of the renderable objects.
#include "graphic/kdsdispman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/memory.h"
#include "graphic/kdserror.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

// Runs a display manager on a live kernel manikin and checks what it stores against lists fetched
// from the kernel directly. The free functions fetch one kernel list each, keep a copy or a count
// and release the list, so expected values do not rest on the manager's own memory. The fixture
// makes the manikin, and each test creates the manager with the object classes it needs. Flag sets
// take individual highlights once they have a size, so tests call SizeLineSets first, and again
// after UpdateRenderables before they highlight or rebuild.
std::vector<std::string> Names(const tNameList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.emplace_back(list.names[i]);
  return out;
}

// The names are copied into strings before the kernel's list is released. The release goes through
// a tListObject, and LT_NAMES tells which of its members holds the list.
std::vector<std::string> Renderables(long id, long classes) {
  tNameList list{};
  EXPECT_EQ(KVS_GetListOfRenderableObjects(id, classes, &list), KVSERR_OK);
  std::vector<std::string> names = Names(list);
  tListObject object{};
  object.names = list;
  DestroyListObjectCont(&object, LT_NAMES);
  return names;
}

// Copies the half-open range from ids to ids + count, so a count of 0 gives an empty vector.
std::vector<long> Ids(const tIDList& list) { return {list.ids, list.ids + list.count}; }

// The kernel takes the element by id but the render object by name, so callers map the element
// name to an id first.
std::vector<long> LineIndices(long id, long element, const std::string& object) {
  tIDList list{};
  EXPECT_EQ(KVS_GetRenderLineIndicesOfElement(id, element, object.c_str(), &list), KVSERR_OK);
  std::vector<long> out = Ids(list);
  tListObject o{};
  o.ids = list;
  DestroyListObjectCont(&o, LT_IDS);
  return out;
}

// Reading the count after the free is fine: MemFreeF2 releases the point array, while the count is
// in the local struct.
int RenderPointCount(long id, const std::string& object) {
  tRenderPointList points{};
  EXPECT_EQ(KVS_GetRenderPoints(id, object.c_str(), &points), KVSERR_OK);
  MemFreeF2(&points.points, __FILE__, __LINE__);
  return points.count;
}

// Takes the kernel query as a function pointer, so active points and reference points share one
// helper.
int IdCount(long (*list)(long, tIDList*), long id) {
  tIDList ids{};
  EXPECT_EQ(list(id, &ids), KVSERR_OK);
  const int count = ids.count;
  tListObject o{};
  o.ids = ids;
  DestroyListObjectCont(&o, LT_IDS);
  return count;
}

int RenderLineCount(long id, const std::string& object) {
  tRenderLineList lines{};
  EXPECT_EQ(KVS_GetRenderLines(id, object.c_str(), &lines), KVSERR_OK);
  MemFreeF2(&lines.lines, __FILE__, __LINE__);
  return lines.count;
}

// A null set and a set with count 0 both give an empty vector. Indices come out in ascending order
// whatever order they were highlighted in, so lists compared with the result must be ascending
// too.
std::vector<long> Flagged(const KDS_DispManHLFlags* set) {
  std::vector<long> out;
  for (int i = 0; set && i < set->count; ++i) {
    if (KDS_DispMan_IsIndividualFlag(set, i)) out.push_back(i);
  }
  return out;
}

// A test that deletes the manager itself has to leave dm_ null, which KDS_DispMan_Delete does, or
// TearDown would delete it a second time.
class KdsDispManTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Man");
    // When this fails, gtest skips the test body but still runs TearDown, which then finds dm_
    // null.
    ASSERT_GT(man_, 0);
  }
  void TearDown() override {
    if (dm_) {
      EXPECT_EQ(KDS_DispMan_Delete(&dm_), KDS_OK);
    }
  }
  // Asks the manager anew on each call, because UpdateRenderables can change the objects and their
  // order. Nothing here frees the result.
  KDS_DispManRenderObjInfo* Info() {
    KDS_DispManRenderObjInfo* info = nullptr;
    EXPECT_EQ(KDS_DispMan_GetRenderObjInfo(dm_, &info), KDS_OK);
    return info;
  }
  // Gives -1 for a name that is not listed, which the rebuild test uses to show that an object has
  // vanished.
  int IndexOf(const std::string& name) {
    KDS_DispManRenderObjInfo* info = Info();
    for (int i = 0; i < info->count; ++i) {
      if (name == info->names[i]) return i;
    }
    return -1;
  }
  // Null is a valid answer here: an index without a set returns KDS_OK and leaves the pointer
  // null. A type outside 0..7 returns an error and would fail the expectation, so that case calls
  // the function directly.
  KDS_DispManHLFlags* Flags(int type, int object) {
    KDS_DispManHLFlags* set = nullptr;
    EXPECT_EQ(KDS_DispMan_GetHLFlags(dm_, type, object, &set), KDS_OK);
    return set;
  }
  // The sizes the manikin display would set: render lines per object for
  // types 0 and 5, render points for type 2, the body, active and reference
  // points for types 3, 6 and 7 (skin points, type 4, by render points).
  void SizeLineSets() {
    // Sizes belong to object indices, so this has to run again once the object list has changed. A
    // failing ASSERT leaves only this helper; the calling test goes on.
    KDS_DispManRenderObjInfo* info = Info();
    for (int o = 0; o < info->count; ++o) {
      const int lines = RenderLineCount(man_, info->names[o]);
      ASSERT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 0, o, lines), KDS_OK);
      ASSERT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 5, o, lines), KDS_OK);
      const int points = RenderPointCount(man_, info->names[o]);
      ASSERT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 2, o, points), KDS_OK);
      ASSERT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 4, o, points), KDS_OK);
    }
    int32_t bps = 0;
    ASSERT_EQ(KDS_DispMan_GetNumBps(dm_, &bps), KDS_OK);
    ASSERT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 3, 0, bps), KDS_OK);
    ASSERT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 6, 0, IdCount(&KVS_GetActiveBodyPoints, man_)),
              KDS_OK);
    ASSERT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 7, 0, IdCount(&KVS_GetRefPoints, man_)), KDS_OK);
  }

  long man_ = 0;
  KDS_DispManHandle dm_ = nullptr;
};

TEST_F(KdsDispManTest, CreateAndDeleteHandles) {
  EXPECT_EQ(KDS_DispMan_Create(man_, 1, nullptr), KDS_NULL_POINTER_ASSIGNED);
  ASSERT_EQ(KDS_DispMan_Create(man_, 1 | 8, &dm_), KDS_OK);
  ASSERT_NE(dm_, nullptr);
  KDS_DispManHandle same = dm_;
  // A handle already in use is refused and left as it was. The object count below still matches
  // classes 1 | 8, not the 2 passed here.
  EXPECT_EQ(KDS_DispMan_Create(man_, 2, &dm_), KDS_ERR_DATA_EXIST);
  EXPECT_EQ(dm_, same);
  EXPECT_EQ(Info()->count, static_cast<int>(Renderables(man_, 1 | 8).size()));

  // An unknown manikin: the kernel cannot list its body points.
  KDS_DispManHandle bad = nullptr;
  EXPECT_EQ(KDS_DispMan_Create(man_ + 1000, 1, &bad), KDS_ERR_KVSCALL);
  EXPECT_EQ(bad, nullptr);

  EXPECT_EQ(KDS_DispMan_Delete(nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_DispMan_Delete(&bad), KDS_ERR_INVALID_ID);
  // Delete clears only the variable it is given, so the copy keeps the old address. It must be
  // refused as an unknown handle by Delete and by the getters alike.
  KDS_DispManHandle copy = dm_;
  EXPECT_EQ(KDS_DispMan_Delete(&dm_), KDS_OK);
  EXPECT_EQ(dm_, nullptr);
  EXPECT_EQ(KDS_DispMan_Delete(&copy), KDS_ERR_INVALID_ID);
  int32_t count = 0;
  EXPECT_EQ(KDS_DispMan_GetNumBps(copy, &count), KDS_ERR_INVALID_ID);
}

TEST_F(KdsDispManTest, BodyPointsAndJointsAsTheKernelHasThem) {
  ASSERT_EQ(KDS_DispMan_Create(man_, 1, &dm_), KDS_OK);
  KDS_DispManBpJointInfo* bp = nullptr;
  ASSERT_EQ(KDS_DispMan_GetBpJointInfo(dm_, &bp), KDS_OK);
  tPointNameList points{};
  ASSERT_EQ(KVS_GetBodyPoints(man_, &points), KVSERR_OK);
  // Has to stop the test on a mismatch, since the loop reads both lists with the same index.
  ASSERT_EQ(bp->count, points.count);
  ASSERT_GT(bp->count, 0);
  int joints = 0;
  for (int i = 0; i < points.count; ++i) {
    long flag = 0, id = -1;
    ASSERT_EQ(KVS_IsJoint(man_, points.genericNames[i], &flag), KVSERR_OK);
    if (flag) {
      ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, points.genericNames[i], &id), KVSERR_OK);
      ++joints;
    }
    EXPECT_EQ(bp->isJoint[i], flag ? 1 : 0) << points.genericNames[i];
    // A body point that is no joint carries the id -1.
    EXPECT_EQ(bp->jointIds[i], flag ? id : -1) << points.genericNames[i];
  }
  // Without one joint the loop would have compared nothing but zeros and -1.
  EXPECT_GT(joints, 0);
  tListObject object{};
  object.pointNames = points;
  DestroyListObjectCont(&object, LT_POINT_NAMES);
  EXPECT_EQ(KDS_DispMan_GetBpJointInfo(dm_, nullptr), KDS_NULL_POINTER_ASSIGNED);
}

// Each object's masks follow the first class, in the order 1, 2, 4, 8,
// 0x10, that lists it.
TEST_F(KdsDispManTest, MasksByClass) {
  const int classes = 1 | 2 | 4 | 8 | 0x10;
  ASSERT_EQ(KDS_DispMan_Create(man_, classes, &dm_), KDS_OK);
  KDS_DispManRenderObjInfo* info = Info();
  // Wrapping the manager's names in a tNameList compares the order as well as the contents.
  ASSERT_EQ(Names({info->count, info->names}), Renderables(man_, classes));
  // 0x1F & 0x26 is 0x06, so the skin objects here are those of classes 2 and 4.
  EXPECT_EQ(Names(info->skinObjects), Renderables(man_, classes & 0x26));
  EXPECT_EQ(Names(info->boneObjects), Renderables(man_, 8));
  EXPECT_EQ(Names(info->attachedObjects), Renderables(man_, 0x10));
  struct Row {
    int cls, highlightBits, primitives;
  };
  // For class 1 the expected exclusion mask is 0x37FF0000 without 0xF0000, so 0x37F00000, and the
  // missing mask is 7 without 3, so 4. Class 2 gives 0x370F0000 and 0. The rows must stay in this
  // order, because the first one that lists an object decides its masks.
  const Row rows[] = {
      {1, 0xF0000, 3}, {2, 0xF00000, 7}, {4, 0xF00000, 6}, {8, 0xF0000, 4}, {0x10, 0xF00000, 7}};
  std::vector<int> seen;
  for (const Row& row : rows) {
    for (const std::string& name : Renderables(man_, row.cls)) {
      const int o = IndexOf(name);
      if (o < 0 || std::count(seen.begin(), seen.end(), o)) continue;
      seen.push_back(o);
      EXPECT_EQ(info->exclusionMasks[o], 0x37FF0000 & ~row.highlightBits) << name;
      EXPECT_EQ(info->missingMasks[o], 7 & ~row.primitives) << name;
    }
  }
  // Each index enters seen once, so equal sizes prove that no object was left unchecked.
  EXPECT_EQ(static_cast<int>(seen.size()), info->count);
  EXPECT_EQ(KDS_DispMan_IsShoeChange(dm_, classes), 0);
  EXPECT_EQ(KDS_DispMan_IsAttObjectChange(dm_), 0);
}

TEST_F(KdsDispManTest, SingleObjectHighlights) {
  ASSERT_EQ(KDS_DispMan_Create(man_, 1, &dm_), KDS_OK);
  ASSERT_GT(Info()->count, 1);
  int32_t missing = 0;
  ASSERT_EQ(KDS_DispMan_CheckHLFlagsSize(dm_, 0x10000 | 0x40000, &missing), KDS_OK);
  EXPECT_EQ(missing, 0x10000 | 0x40000);
  SizeLineSets();
  ASSERT_EQ(KDS_DispMan_CheckHLFlagsSize(dm_, 0x10000 | 0x40000, &missing), KDS_OK);
  EXPECT_EQ(missing, 0);
  const int size = Flags(0, 0)->size;
  // Index 2 is highlighted below, so the set needs at least three entries.
  ASSERT_GT(size, 2);

  // A primitive index equal to the size, an object index outside the
  // objects and a type outside 0..7: refused, nothing remembered.
  EXPECT_EQ(KDS_DispMan_HighlightObject(dm_, 0, 0, size, 1), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_DispMan_HighlightObject(dm_, 0, Info()->count, 0, 1), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_DispMan_HighlightObject(dm_, 0, -1, 0, 1), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_DispMan_HighlightObject(dm_, 8, 0, 0, 1), KDS_ERR_INVALID_TYPE);
  EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(0, 0)));
  int32_t needs = 0;
  ASSERT_EQ(KDS_DispMan_UpdateRenderables(dm_, 1, &needs), KDS_OK);
  // An update reports 1 when there are remembered highlights to rebuild; 0 shows that the refused
  // calls left none.
  EXPECT_EQ(needs, 0);
  SizeLineSets();

  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 0, 0, 2, 1), KDS_OK);
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 0, 0, 0, 1), KDS_OK);
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 3, 0, 1, 1), KDS_OK);
  EXPECT_EQ(Flagged(Flags(0, 0)), (std::vector<long>{0, 2}));
  // The first flag gives the set an array of the full size; until then its count is 0, and it
  // returns to 0 when the last flag is cleared.
  EXPECT_EQ(Flags(0, 0)->count, size);
  EXPECT_EQ(Flagged(Flags(3, 0)), (std::vector<long>{1}));
  EXPECT_EQ(Flags(3, 1), nullptr);  // manikin-wide: index 0 only
  EXPECT_EQ(Flags(0, Info()->count), nullptr);
  KDS_DispManHLFlags* out = nullptr;
  EXPECT_EQ(KDS_DispMan_GetHLFlags(dm_, 8, 0, &out), KDS_ERR_INVALID_TYPE);
  EXPECT_EQ(KDS_DispMan_SetHLFlagsSize(dm_, 0, 0, -1), KDS_ERR_INVALID_NUMBER);

  // Resetting clears the flag; the last one frees the array.
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 0, 0, 2, 0), KDS_OK);
  EXPECT_EQ(Flagged(Flags(0, 0)), (std::vector<long>{0}));
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 0, 0, 0, 0), KDS_OK);
  EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(0, 0)));
  EXPECT_EQ(Flags(0, 0)->count, 0);

  // The total state: 0xDF0000 on a change, the bits of the types that had
  // flags, and the per-object sets gone until the next update.
  int32_t changed = 0;
  ASSERT_EQ(KDS_DispMan_HighlightTotal(dm_, 1, &changed), KDS_OK);
  EXPECT_EQ(changed, 0xDF0000);
  int32_t* total = nullptr;
  ASSERT_EQ(KDS_DispMan_GetHighlightInfo(dm_, &total), KDS_OK);
  EXPECT_EQ(*total, 1);
  for (int o = 0; o < Info()->count; ++o) EXPECT_EQ(Flags(0, o), nullptr);
  EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(3, 0)));
  // Cleared first, since a call that wrote nothing would otherwise still show the 0xDF0000 from
  // before.
  changed = 0;
  ASSERT_EQ(KDS_DispMan_HighlightTotal(dm_, 1, &changed), KDS_OK);
  EXPECT_EQ(changed, 0);
  ASSERT_EQ(KDS_DispMan_UpdateRenderables(dm_, 1, &needs), KDS_OK);
  ASSERT_NE(Flags(0, 0), nullptr);
  // The update puts the total state back to 0. The pointer is fetched again instead of reusing the
  // one obtained before the update.
  int32_t* after = nullptr;
  ASSERT_EQ(KDS_DispMan_GetHighlightInfo(dm_, &after), KDS_OK);
  EXPECT_EQ(*after, 0);
}

// The manikin-wide sets keep their sizes across a change of the total.
TEST_F(KdsDispManTest, FlagEqualToTheTotalChangesNothing) {
  ASSERT_EQ(KDS_DispMan_Create(man_, 1, &dm_), KDS_OK);
  SizeLineSets();
  ASSERT_EQ(KDS_DispMan_HighlightTotal(dm_, 1, nullptr), KDS_OK);
  // An individual flag marks a difference from the total state, not a lit primitive. With the
  // total at 1, setting point 1 to 1 stores nothing, while setting it to 0 stores a flag at index
  // 1.
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 3, 0, 1, 1), KDS_OK);
  EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(3, 0)));
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 3, 0, 1, 0), KDS_OK);
  EXPECT_EQ(Flagged(Flags(3, 0)), std::vector<long>{1});
  int32_t needs = 0;
  ASSERT_EQ(KDS_DispMan_UpdateRenderables(dm_, 1, &needs), KDS_OK);
  EXPECT_EQ(needs, 1);
}

TEST_F(KdsDispManTest, ElementHighlightsTheKernelsLinesAndJoints) {
  ASSERT_EQ(KDS_DispMan_Create(man_, 1, &dm_), KDS_OK);
  SizeLineSets();
  long element = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, "BEC", &element), KVSERR_OK);
  char* text = const_cast<char*>("BEC");
  const tNameList names{1, &text};
  ASSERT_EQ(KDS_DispMan_HighlightElements(dm_, &names, 1), KDS_OK);
  KDS_DispManRenderObjInfo* info = Info();
  int lit = 0;
  for (int o = 0; o < info->count; ++o) {
    // Skips objects whose missing mask has bit 2. Class 1 objects have the mask 7 & ~3 = 4, so
    // those are compared.
    if (info->missingMasks[o] & 2) continue;
    const std::vector<long> expected = LineIndices(man_, element, info->names[o]);
    EXPECT_EQ(Flagged(Flags(0, o)), expected) << info->names[o];
    EXPECT_EQ(Flagged(Flags(5, o)), std::vector<long>{}) << "type 5 excluded for class 1";
    lit += static_cast<int>(expected.size());
  }
  // Guards against a pass in which each expected list was empty.
  EXPECT_GT(lit, 0);

  // Joints whose incoming element is BEC.
  KDS_DispManBpJointInfo* bp = nullptr;
  ASSERT_EQ(KDS_DispMan_GetBpJointInfo(dm_, &bp), KDS_OK);
  std::vector<long> joints;
  for (int i = 0; i < bp->count; ++i) {
    if (!bp->isJoint[i]) continue;
    char* in = nullptr;
    long id = -1;
    // The kernel returns the incoming element as a name, so it is mapped to an id before it is
    // compared with BEC's.
    if (KVS_GetIncomingElement(man_, bp->jointIds[i], &in) == KVSERR_OK &&
        KVS_MapName2Id(man_, MPM_ELEMENT, in, &id) == KVSERR_OK && id == element) {
      joints.push_back(i);
    }
    kvsFreeString(&in);
  }
  EXPECT_FALSE(joints.empty());
  EXPECT_EQ(Flagged(Flags(3, 0)), joints);

  // Twice changes nothing; resetting clears all of it.
  ASSERT_EQ(KDS_DispMan_HighlightElements(dm_, &names, 1), KDS_OK);
  EXPECT_EQ(Flagged(Flags(3, 0)), joints);
  ASSERT_EQ(KDS_DispMan_HighlightElements(dm_, &names, 0), KDS_OK);
  for (int o = 0; o < info->count; ++o) EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(0, o)));
  EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(3, 0)));
  EXPECT_EQ(KDS_DispMan_HighlightElements(dm_, nullptr, 1), KDS_NULL_POINTER_ASSIGNED);

  char* unknown = const_cast<char*>("NoSuchElement");
  const tNameList bad{1, &unknown};
  EXPECT_EQ(KDS_DispMan_HighlightElements(dm_, &bad, 1), KDS_ERR_KVSCALL);
}

// Remembered objects come back by name at their new index; objects that
// vanished lose their highlight.
TEST_F(KdsDispManTest, RebuildKeepsHighlightsByName) {
  ASSERT_EQ(KDS_DispMan_Create(man_, 1 | 2, &dm_), KDS_OK);
  const std::vector<std::string> inner = Renderables(man_, 1);
  std::string skin, gone;
  for (const std::string& name : Renderables(man_, 2)) {
    // The object must not belong to class 1 as well, so that it moves to a new index when that
    // class goes, and it needs more than three points because point 3 is highlighted.
    if (std::find(inner.begin(), inner.end(), name) == inner.end() &&
        RenderPointCount(man_, name) > 3) {
      skin = name;
      break;
    }
  }
  for (const std::string& name : inner) {
    if (RenderLineCount(man_, name) > 0) gone = name;
  }
  ASSERT_FALSE(skin.empty());
  ASSERT_FALSE(gone.empty());
  SizeLineSets();
  const int skinAt = IndexOf(skin);
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 4, skinAt, 3, 1), KDS_OK);
  ASSERT_EQ(KDS_DispMan_HighlightObject(dm_, 0, IndexOf(gone), 1, 1), KDS_OK);

  int32_t needs = 0;
  ASSERT_EQ(KDS_DispMan_UpdateRenderables(dm_, 2, &needs), KDS_OK);
  EXPECT_EQ(needs, 1);
  EXPECT_EQ(IndexOf(gone), -1);
  ASSERT_NE(IndexOf(skin), skinAt);  // the inner model's objects came first
  // The new list has new indices, so the sets are sized for them before the remembered highlights
  // are put back.
  SizeLineSets();
  ASSERT_EQ(KDS_DispMan_RebuildHighlight(dm_), KDS_OK);
  for (int o = 0; o < Info()->count; ++o) {
    EXPECT_EQ(Flagged(Flags(4, o)), o == IndexOf(skin) ? std::vector<long>{3} : std::vector<long>{})
        << Info()->names[o];
    EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(0, o))) << Info()->names[o];
  }
  // The vanished object's triple was dropped: back again, it stays plain.
  ASSERT_EQ(KDS_DispMan_UpdateRenderables(dm_, 1 | 2, &needs), KDS_OK);
  EXPECT_EQ(needs, 1);
  SizeLineSets();
  ASSERT_EQ(KDS_DispMan_RebuildHighlight(dm_), KDS_OK);
  EXPECT_FALSE(KDS_DispMan_IsIndividualList(Flags(0, IndexOf(gone))));
  EXPECT_EQ(Flagged(Flags(4, IndexOf(skin))), std::vector<long>{3});
}

TEST_F(KdsDispManTest, MaterialFilesAndChangeTests) {
  ASSERT_EQ(KDS_DispMan_Create(man_, 1, &dm_), KDS_OK);
  char* first[] = {const_cast<char*>("b.mtl"), nullptr, const_cast<char*>("a.mtl")};
  char* second[] = {const_cast<char*>("a.mtl")};
  const tNameList a{3, first}, b{1, second};
  EXPECT_EQ(KDS_DispMan_IsMatFilesChange(dm_, &a, nullptr, nullptr), 1);
  ASSERT_EQ(KDS_DispMan_SetMatFiles(dm_, &a, &b, nullptr), KDS_OK);
  // The files count as one set over the three lists: order, null entries, repeats and the list a
  // name came in do not matter. Stored are b.mtl and a.mtl, so the first list passed in second
  // place is no change, while a.mtl alone is one.
  EXPECT_EQ(KDS_DispMan_IsMatFilesChange(dm_, nullptr, &a, nullptr), 0);
  EXPECT_EQ(KDS_DispMan_IsMatFilesChange(dm_, &b, nullptr, nullptr), 1);
  EXPECT_EQ(KDS_DispMan_IsMatFilesChange(nullptr, &a, nullptr, nullptr), 0);

  // Classes without skins: no shoe change, whatever the kernel has.
  EXPECT_EQ(KDS_DispMan_IsShoeChange(dm_, 1), 0);
  // Stored without the skin classes: the kernel's skins differ.
  EXPECT_EQ(KDS_DispMan_IsShoeChange(dm_, 2), Renderables(man_, 2).empty() ? 0 : 1);
  // The manager was created with class 1, so it holds no attached objects, and the answer depends
  // on whether the kernel lists some for this manikin.
  EXPECT_EQ(KDS_DispMan_IsAttObjectChange(dm_), Renderables(man_, 0x10).empty() ? 0 : 1);
  EXPECT_EQ(KDS_DispMan_IsIndividualList(nullptr), 0);
  EXPECT_EQ(KDS_DispMan_IsIndividualFlag(nullptr, 0), 0);
}

}  // namespace KORVEL_UNITY_ID
