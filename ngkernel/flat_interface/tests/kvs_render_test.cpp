// Render lists through the flat interface: the same lines and points as the
// manikin's renderables, names and indices that invert each other, the
// element-class mask, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IConstLine3d;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::Manikin;

// Adds helpers that turn the C name lists into vectors of strings, so that a test can compare them
// as a whole and has no C memory to release.
class KvsRenderTest : public kvs_test::KvsSession {
 protected:
  // Copies the text, so the result stays usable after the list is destroyed. A count of 0 gives an
  // empty vector without reading list.names.
  static std::vector<std::string> Names(const tNameList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.count; ++i) names.emplace_back(list.names[i]);
    return names;
  }
  // Asks for the names under a mask and releases the C list before returning. A failing call is
  // reported by the EXPECT but does not stop the calling test.
  static std::vector<std::string> Renderables(long id, long mask) {
    tNameList list{};
    EXPECT_EQ(KVS_GetListOfRenderableObjects(id, mask, &list), KVSERR_OK);
    std::vector<std::string> names = Names(list);
    // DestroyListObjectCont takes a tListObject, so the list is put into its names member and
    // LT_NAMES says which member to release. This has to come after the names were copied.
    tListObject object{};
    object.names = list;
    DestroyListObjectCont(&object, LT_NAMES);
    return names;
  }
};

// Compares exactly, with no tolerance: the interface has to hand out the coordinates of the
// renderable unchanged.
bool Same(const t3DPoint& a, const Point3d& b) {
  return a.x == b.x() && a.y == b.y() && a.z == b.z();
}

TEST_F(KvsRenderTest, ListsEqualTheRenderablesOwn) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  // 63 sets the six low bits, 1 to 32, which are the bits that select something in the mask test
  // further down.
  const std::vector<std::string> names = Renderables(id, 63);
  ASSERT_FALSE(names.empty());
  // These count the filled and the empty cases met, so that the checks after the loop can show
  // that both were exercised.
  int with_lines = 0, without_lines = 0, with_points = 0;
  for (const std::string& name : names) {
    const IRenderable renderable = manikin.findRenderable(name);
    ASSERT_TRUE(renderable.isValid()) << name;
    std::vector<IConstLine3d> lines;
    renderable.getLines(lines);
    tRenderLineList got{};
    got.count = 77;  // overwritten, not read
    ASSERT_EQ(KVS_GetRenderLines(id, name.c_str(), &got), KVSERR_OK) << name;
    // This must be an ASSERT: the loop below indexes got.lines with the size of the renderable's
    // own list, so a shorter answer would be read past its end.
    ASSERT_EQ(got.count, static_cast<int>(lines.size())) << name;
    if (lines.empty()) {
      // No lines means a null pointer, not an allocated array of length 0.
      EXPECT_EQ(got.lines, nullptr);
      ++without_lines;
    } else {
      ++with_lines;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(Same(got.lines[i].p1, lines[i].start) && Same(got.lines[i].p2, lines[i].end))
          << name << " " << i;
    }
    // The caller owns the array. The call is made for renderables without lines too, where the
    // pointer is null.
    MemFreeF2(&got.lines, __FILE__, __LINE__);

    std::vector<Point3d> points;
    renderable.getPoints(points);
    tRenderPointList pts{};
    ASSERT_EQ(KVS_GetRenderPoints(id, name.c_str(), &pts), KVSERR_OK) << name;
    ASSERT_EQ(pts.count, static_cast<int>(points.size())) << name;
    // A renderable may have lines but no points or the reverse, so points are counted on their
    // own.
    if (!points.empty()) ++with_points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_TRUE(Same(pts.points[i], points[i])) << name << " " << i;
    }
    MemFreeF2(&pts.points, __FILE__, __LINE__);
  }
  EXPECT_GE(with_lines, 1);
  EXPECT_GE(without_lines, 1);
  EXPECT_GE(with_points, 1);
}

// Checks the round trip: index 41 gives the name "RL_InnerModel_41", and that name must give 41
// again. Then it checks names that do not fit the element.
TEST_F(KvsRenderTest, LineNamesAndIndicesInvertEachOther) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  for (long index : {0L, 3L, 41L, 123456L}) {
    char* name = nullptr;
    ASSERT_EQ(KVS_GetRenderLineName(id, "InnerModel", index, &name), KVSERR_OK);
    EXPECT_EQ(std::string(name), "RL_InnerModel_" + std::to_string(index));
    // -7 is neither one of the indices tried nor the -1 of a name that does not fit, so an output
    // left unwritten would show.
    long back = -7;
    ASSERT_EQ(KVS_GetRenderLineIndex(id, "InnerModel", name, &back), KVSERR_OK);
    EXPECT_EQ(back, index);
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  // One row holds the element asked for, the line name and the index expected. -1 stands for a
  // name that does not fit the element; the call itself still returns KVSERR_OK.
  struct Case {
    const char* element;
    const char* line;
    long index;
  };
  // The element has to match as a whole: "Foo" needs "RL_Foo_", but "RL_Foot_3" has a "t" where
  // the underscore should be. An empty element leaves "RL__" as the prefix, so "RL__12" gives 12.
  for (const Case& c : std::vector<Case>{{"Foot", "RL_Foot_3", 3},
                                         {"Foo", "RL_Foot_3", -1},
                                         {"Foot", "RL_Foot_", -1},
                                         {"Foot", "RL_Foot_3a", -1},
                                         {"Foot", "RL_Foot_-3", -1},
                                         {"Foot", "RL_Foot_99999999999999999999", -1},
                                         {"Foot", "RLxFoot_3", -1},
                                         {"", "RL__12", 12}}) {
    long index = -7;
    ASSERT_EQ(KVS_GetRenderLineIndex(id, c.element, c.line, &index), KVSERR_OK) << c.line;
    EXPECT_EQ(index, c.index) << c.element << " " << c.line;
  }
}

// Takes the body part of the inner model's last line as the sample and compares the indices the
// interface gives with those collected from the renderable, order included.
TEST_F(KvsRenderTest, IndicesOfABodyPartAndPointNames) {
  const long id = Create("a");
  const long other = Create("b");
  ASSERT_GT(other, 0);
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  const IRenderable inner = manikin.findRenderable("InnerModel");
  std::vector<IConstLine3d> lines;
  std::vector<BodyPart> line_parts;
  inner.getLines(lines, &line_parts);
  ASSERT_FALSE(line_parts.empty());
  // Taken from a line itself, so the expected list holds at least one index and an empty answer
  // cannot match it.
  const BodyPart part = line_parts.back();
  std::vector<long> expected;
  for (std::size_t i = 0; i < line_parts.size(); ++i) {
    // Body parts are compared through getObject(), so two handles count as equal when they stand
    // for the same kernel object.
    if (line_parts[i].getObject() == part.getObject()) expected.push_back(static_cast<long>(i));
  }
  tIDList got{};
  ASSERT_EQ(KVS_GetRenderLineIndicesOfElement(id, KvsId::getId(part), "InnerModel", &got),
            KVSERR_OK);
  EXPECT_EQ(std::vector<long>(got.ids, got.ids + got.count), expected);
  // The array has to be released before got is used again, because the next call writes a new
  // pointer over this one.
  MemFreeF2(&got.ids, __FILE__, __LINE__);

  std::vector<Point3d> points;
  std::vector<BodyPart> point_parts;
  inner.getPoints(points, &point_parts);
  std::vector<long> expected_points;
  // point_parts runs parallel to points, so i is the index of a point and can be compared with the
  // indices returned.
  for (std::size_t i = 0; i < point_parts.size(); ++i) {
    if (point_parts[i].getObject() == part.getObject()) expected_points.push_back(i);
  }
  ASSERT_EQ(KVS_GetRenderPointIndicesOfElement(id, KvsId::getId(part), "InnerModel", &got),
            KVSERR_OK);
  EXPECT_EQ(std::vector<long>(got.ids, got.ids + got.count), expected_points);
  MemFreeF2(&got.ids, __FILE__, __LINE__);

  // Another manikin's body part, none, an unknown element.
  BodyPart foreign =
      KvsInterf::getInstance().getKvsManikin(other).getManikin().findBodyPart(part.getName());
  // The second manikin has a part of the same name, so the refusal below is about whose part it is
  // and not about an unknown one.
  ASSERT_TRUE(foreign.isValid());
  EXPECT_EQ(KVS_GetRenderLineIndicesOfElement(id, KvsId::getId(foreign), "InnerModel", &got),
            KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(KVS_GetRenderPointIndicesOfElement(id, 0, "InnerModel", &got), KVSERR_INVALID_MAN_PART);
  EXPECT_EQ(KVS_GetRenderLineIndicesOfElement(id, KvsId::getId(part), "NoSuch", &got),
            KVSERR_UNKNOWN_NAME);

  // Render point names and indices of the inner model's points.
  ASSERT_FALSE(points.empty());
  // First and last point; with a single point both indices are 0.
  for (long index : {0L, static_cast<long>(points.size() - 1)}) {
    char* name = nullptr;
    ASSERT_EQ(KVS_GetRenderPointName(id, "InnerModel", index, &name), KVSERR_OK);
    const std::string own = inner.getPoint(static_cast<int>(index)).getName();
    EXPECT_EQ(std::string(name), own);  // the manikin knows its skeleton points
    long back = -1;
    ASSERT_EQ(KVS_GetRenderPointIndex(id, "InnerModel", name, &back), KVSERR_OK);
    // Compared by name and not by index, which leaves open which index comes back if several
    // points share a name.
    EXPECT_EQ(inner.getPoint(static_cast<int>(back)).getName(), own);
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  char* name = nullptr;
  // The index one past the last point must fail, and the name pointer must stay null so that there
  // is nothing to release.
  EXPECT_NE(KVS_GetRenderPointName(id, "InnerModel", static_cast<long>(points.size()), &name),
            KVSERR_OK);
  EXPECT_EQ(name, nullptr);
}

TEST_F(KvsRenderTest, MaskBitsSelectTheirElementClasses) {
  const long id = Create("a");
  KvsMan& kvs = KvsInterf::getInstance().getKvsManikin(id);
  Manikin manikin = kvs.getManikin();
  // Interface bit, kernel classes.
  const std::vector<std::pair<long, int>> cases = {
      {1, 1},           {2, 4},           {4, 8},  {8, 2}, {16 | 1, 16 | 1},
      {32 | 2, 32 | 4}, {32 | 4, 32 | 8}, {64, 0}, {0, 0}};
  // Interface bits and kernel classes are numbered differently: bits 2, 4 and 8 stand for classes
  // 4, 8 and 2, while 1, 16 and 32 keep their value. Mask 34, which is 32 | 2, therefore has to
  // list what the kernel gives for 36, which is 32 | 4.
  for (const auto& [mask, classes] : cases) {
    std::vector<std::string> expected;
    // Mask 64 lies outside the known bits and mask 0 has none, so both expect an empty list and
    // the kernel is not asked.
    if (classes != 0) {
      // The renderables are loaded before the look-up, because findRenderable decides below which
      // element names count as expected.
      kvs.preloadRenderables(classes);
      for (const std::string& n : kvs.getElementNames(classes)) {
        if (manikin.findRenderable(n).isValid()) expected.push_back(n);
      }
    }
    EXPECT_EQ(Renderables(id, mask), expected) << mask;
  }
  // The classes really differ, so that a swapped bit shows.
  EXPECT_NE(Renderables(id, 1), Renderables(id, 2));
  EXPECT_NE(Renderables(id, 2), Renderables(id, 4));
  EXPECT_NE(Renderables(id, 4), Renderables(id, 8));
  // The Man has no bones: mask 8 must not bring the skins of classes 4 or 8.
  EXPECT_TRUE(Renderables(id, 8).empty());
  // Masks 2 and 4 do list something, so the empty answer to mask 8 above does not come from a
  // manikin with nothing to show.
  EXPECT_FALSE(Renderables(id, 2).empty());
  EXPECT_FALSE(Renderables(id, 4).empty());
}

TEST_F(KvsRenderTest, Failures) {
  const long id = Create("a");
  tRenderLineList lines{};
  tRenderPointList points{};
  tIDList ids{};
  long index = 0;
  char* name = nullptr;
  EXPECT_EQ(KVS_GetRenderLines(id, "NoSuchElement", &lines), KVSERR_UNKNOWN_NAME);
  EXPECT_EQ(KVS_GetRenderPoints(id, "NoSuchElement", &points), KVSERR_UNKNOWN_NAME);
  EXPECT_EQ(KVS_GetRenderPointIndex(id, "NoSuchElement", "x", &index), KVSERR_UNKNOWN_NAME);
  EXPECT_EQ(KVS_GetRenderPointName(id, "NoSuchElement", 0, &name), KVSERR_UNKNOWN_NAME);
  EXPECT_EQ(KVS_GetRenderLines(id, nullptr, &lines), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetRenderLines(id, "InnerModel", nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetRenderPoints(id, "InnerModel", nullptr), KVSERR_NULL_POINTER);
  // The null output decides the code here, whatever the identifier 1 may name.
  EXPECT_EQ(KVS_GetRenderLineIndicesOfElement(id, 1, "InnerModel", nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetRenderLineIndex(id, "a", nullptr, &index), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetRenderLineName(id, "a", 0, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetListOfRenderableObjects(id, 1, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetRenderLines(id + 1000, "InnerModel", &lines), KVSERR_NO_ACTIVE_MANIKIN);
  // Three failed calls were handed this list. None may leave a count behind, since a caller would
  // then walk over entries that do not exist.
  EXPECT_EQ(lines.count, 0);
  EXPECT_EQ(ids.count, 0);
}

}  // namespace KORVEL_UNITY_ID
