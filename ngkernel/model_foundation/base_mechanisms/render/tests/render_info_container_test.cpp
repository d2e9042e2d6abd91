/*
 * Exercises a render info container through its protected operations: material names by index,
 * lookup of infos by element type, and deletion of what it still holds. The counted ids and infos
 * raise an int in the test when built and lower it when destroyed, so the count left after the
 * container's scope shows what outlived it. Two further tests cover an info's clone and a
 * triangle's normal.
 */
#include "ngkernel/model_foundation/base_mechanisms/render/render_info_container.h"

#include <sstream>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

// The container's protected operations, opened for the test.
class Container : public RenderInfoContainer {
 public:
  using RenderInfoContainer::addRenderId;
  using RenderInfoContainer::addRenderInfo;
  using RenderInfoContainer::removeRenderInfo;
  using RenderInfoContainer::setMaterialName;
};

// A render id that counts its live instances.
template <class T>
class CountedId : public RenderId<T> {
 public:
  explicit CountedId(int* live) : RenderId<T>(-1), live_(live) { ++*live_; }
  ~CountedId() override { --*live_; }
  const SimpleBodyPart& getBodyPart() const override { throw std::logic_error("not used"); }
  T get() const override { return T(); }

 private:
  int* live_;
};

template <class T>
class CountedInfo : public RenderInfo<T> {
 public:
  explicit CountedInfo(int* live) : live_(live) { ++*live_; }
  ~CountedInfo() override { --*live_; }

 private:
  int* live_;
};

TEST(RenderInfoContainerTest, MaterialNames) {
  Container c;
  EXPECT_EQ(c.numMaterials(), 0);
  EXPECT_EQ(c.getMaterialIndex("skin"), -1);
  // Naming index 3 in an empty list grows it to four entries; 0 to 2 get empty names, so a search
  // for "" finds index 0.
  c.setMaterialName(3, "skin");
  EXPECT_EQ(c.numMaterials(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.getMaterialName(i), "");
  EXPECT_EQ(c.getMaterialIndex(""), 0);
  EXPECT_EQ(c.getMaterialIndex("skin"), 3);
  EXPECT_EQ(c.getMaterialIndex("Skin"), -1);
  // Indices 1 and 3 now share the name, and the lookup must give the lower one.
  c.setMaterialName(1, "skin");
  EXPECT_EQ(c.getMaterialIndex("skin"), 1);
  // Outside the list: one shared empty name.
  EXPECT_EQ(c.getMaterialName(-1), "");
  EXPECT_EQ(&c.getMaterialName(-1), &c.getMaterialName(4));
}

TEST(RenderInfoContainerTest, FindsRenderInfoByTypeFirstAddedFirst) {
  Container c;
  auto* points = new RenderInfo<Point3d>;
  auto* lines = new RenderInfo<Line3d>;
  auto* more_points = new RenderInfo<Point3d>;
  c.addRenderInfo(*points);
  c.addRenderInfo(*lines);
  c.addRenderInfo(*more_points);
  EXPECT_EQ(c.findRenderInfo<Point3d>(), points);
  EXPECT_EQ(c.findRenderInfo<Line3d>(), lines);
  EXPECT_EQ(c.findRenderInfo<Triangle3d>(), nullptr);
  EXPECT_TRUE(lines->getType() == typeid(Line3d));
  c.removeRenderInfo(*points);
  EXPECT_EQ(c.findRenderInfo<Point3d>(), more_points);
  // Removal hands the info back undeleted, so the test has to delete it; the other two stay with
  // the container.
  delete points;
}

TEST(RenderInfoContainerTest, OwnershipOfInfosAndIds) {
  int infos = 0, ids = 0;
  CountedInfo<Point3d>* removed = nullptr;
  {
    Container c;
    auto* kept = new CountedInfo<Point3d>(&infos);
    removed = new CountedInfo<Point3d>(&infos);
    c.addRenderInfo(*kept);
    c.addRenderInfo(*removed);
    // One id goes in through the container and one directly; both must end up in the same list.
    c.addRenderId(*kept, new CountedId<Point3d>(&ids));
    kept->push_back(new CountedId<Point3d>(&ids));
    EXPECT_EQ(kept->getRenderIds().size(), 2u);
    c.removeRenderInfo(*removed);
    // Removing something that is not there changes nothing.
    RenderInfo<Line3d> stranger;
    c.removeRenderInfo(stranger);
    EXPECT_EQ(c.getRenderInfos().size(), 1u);
  }
  // The container deleted what it held (and the ids with it), not what was
  // removed before.
  EXPECT_EQ(infos, 1);
  EXPECT_EQ(ids, 0);
  delete removed;
  EXPECT_EQ(infos, 0);
}

TEST(RenderInfoContainerTest, CloneIsNotProvided) {
  // Declared before info, because info destroys its id on leaving the test and the id's destructor
  // still writes to this counter.
  int ids = 0;
  RenderInfo<Triangle3d> info;
  info.push_back(new CountedId<Triangle3d>(&ids));
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  AbstractRenderInfo* copy = info.clone();
  // Put back before the checks: std::cout must not keep pointing at the buffer of the local
  // stream.
  std::cout.rdbuf(old);
  EXPECT_EQ(copy, nullptr);
  // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
  // the line number open.
  EXPECT_EQ(out.str().rfind(
                "Method RenderInfo<T>::clone not yet implemented in file render_info.h, line ", 0),
            0u)
      << out.str();
  EXPECT_EQ(info.getRenderIds().size(), 1u);
}

TEST(RenderGeometryTest, TriangleNormalIsTheUnnormalisedCrossProduct) {
  // The edges from the first corner are (2, 0, 0) and (0, 4, 0); their cross product is (0, 0, 8),
  // while a unit normal would be (0, 0, 1).
  Triangle3d t(Point3d(1, 0, 0), Point3d(3, 0, 0), Point3d(1, 4, 0));
  EXPECT_EQ(t.getNormal(), Vector3d(0, 0, 8));
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
