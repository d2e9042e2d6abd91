// Scene files read by the scene layer: a file whose identifiers make its
// objects refer to each other in a cycle is freed whole when the scene is
// released, whether the read failed or not; what the caller still holds is
// kept.  Every object a read makes is watched through the osg::Object
// wrapper's read-finished callback.
#include <gtest/gtest.h>
#include <osg/Group>
#include <osg/UserDataContainer>
#include <osg/observer_ptr>
#include <osgDB/InputStream>
#include <osgDB/ObjectWrapper>
#include <osgDB/Registry>

#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// The objects read while a Watch is alive.
std::vector<osg::observer_ptr<osg::Object>>* g_watched = nullptr;

struct WatchRead : osgDB::FinishedObjectReadCallback {
  void objectRead(osgDB::InputStream&, osg::Object& obj) override {
    if (g_watched != nullptr) g_watched->emplace_back(&obj);
  }
};

struct Watch {
  std::vector<osg::observer_ptr<osg::Object>> read;
  Watch() {
    static const bool added = [] {
      osgDB::ObjectWrapper* w =
          osgDB::Registry::instance()->getObjectWrapperManager()->findWrapper("osg::Object");
      if (w != nullptr) w->addFinishedObjectReadCallback(new WatchRead);
      return w != nullptr;
    }();
    EXPECT_TRUE(added);
    g_watched = &read;
  }
  ~Watch() { g_watched = nullptr; }
  int Alive() const {
    int n = 0;
    for (const osg::observer_ptr<osg::Object>& o : read) n += o.valid() ? 1 : 0;
    return n;
  }
};

const char* const kHead = "#Ascii Scene\n#Version 161\n#Generator OpenSceneGraph 3.6.5\n\n";
// A user object naming the object it belongs to (identifier 1).
const char* const kSelfUser =
    "  UserDataContainer TRUE {\n   osg::DefaultUserDataContainer {\n    UniqueID 9\n"
    "    UDC_UserObjects 1 {\n     osg::Group {\n      UniqueID 1\n     }\n    }\n   }\n  }\n";
const char* const kCircle = "  korvel::pfCircle3d {\n   UniqueID 2\n   Radius 2.5\n  }\n";

std::string Group(const std::string& own, const std::string& children, int count) {
  return std::string(kHead) + "osg::Group {\n UniqueID 1\n" + own + " Children " +
         std::to_string(count) + " {\n" + children + " }\n}\n";
}

// The file ending within the group's children: it cannot be read.
std::string CutShort(const std::string& text) { return text.substr(0, text.rfind("  }\n")); }

TEST(SceneFile, CyclesOfAFileAreFreedWithTheScene) {
  const std::string selfChild = "  korvel::pfNurbSurface {\n   UniqueID 1\n  }\n";
  // A trim curve whose user object is its own surface (identifier 3).
  const std::string trimCycle =
      "  korvel::pfPlaneSurface {\n   UniqueID 3\n   TrimLoops 1 {\n    1 {\n"
      "     korvel::pfLine2d {\n      UniqueID 4\n      UserDataContainer TRUE {\n"
      "       osg::DefaultUserDataContainer {\n        UniqueID 5\n"
      "        UDC_UserObjects 1 {\n         korvel::pfPlaneSurface {\n"
      "          UniqueID 3\n         }\n        }\n       }\n      }\n     }\n    }\n   }\n"
      "  }\n";
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"child naming its group", Group("", selfChild + kCircle, 2), true},
      {"child naming its group, cut short", CutShort(Group("", selfChild + kCircle, 2)), false},
      {"user object naming its group", Group(kSelfUser, kCircle, 1), true},
      {"user object naming its group, cut short", CutShort(Group(kSelfUser, kCircle, 1)), false},
      {"trim curve naming its surface", Group("", trimCycle, 1), true},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("in.osgt", c.text);
    Watch watch;
    pfScene scene = pfdLoadFile(path.c_str());
    EXPECT_EQ(static_cast<bool>(scene), c.loads);
    EXPECT_GE(watch.read.size(), 2u);
    scene.reset();
    EXPECT_EQ(watch.Alive(), 0);
  }
}

TEST(SceneFile, WhatTheCallerHoldsIsKeptWhole) {
  TempDir dir;
  const std::string path = dir.write("in.osgt", Group(kSelfUser, kCircle, 1));
  {
    // The circle outlives the scene; the group, a cycle of its own, is freed.
    Watch watch;
    pfScene scene = pfdLoadFile(path.c_str());
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene.get()->asGroup()->getNumChildren(), 1u);
    osg::ref_ptr<pfCircle3d> circle =
        dynamic_cast<pfCircle3d*>(scene.get()->asGroup()->getChild(0));
    ASSERT_TRUE(circle.valid());
    scene.reset();
    EXPECT_EQ(watch.Alive(), 1);
    EXPECT_DOUBLE_EQ(circle->getRadius(), 2.5);
    EXPECT_EQ(circle->getNumParents(), 0u);
  }
  {
    // The group held: nothing of it is taken apart.
    Watch watch;
    pfScene scene = pfdLoadFile(path.c_str());
    ASSERT_TRUE(scene);
    osg::ref_ptr<osg::Group> group = scene.get()->asGroup();
    scene.reset();
    ASSERT_NE(group->getUserDataContainer(), nullptr);
    EXPECT_EQ(group->getUserDataContainer()->getUserObject(0), group.get());
    EXPECT_EQ(group->getNumChildren(), 1u);
    group->setUserDataContainer(nullptr);  // the test's own cycle
    group = nullptr;
    EXPECT_EQ(watch.Alive(), 0);
  }
}

}  // namespace KORVEL_UNITY_ID
