// Scene files read by the scene layer: the formats as OpenSceneGraph reads
// them by name, files that are not scenes refused; a file whose identifiers make its
// objects refer to each other in a cycle is freed whole when the scene is
// released, whether the read failed or not; what the caller still holds is
// kept.  Every object a read makes is watched through the osg::Object
// wrapper's read-finished callback.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <osg/Geode>
#include <osg/Group>
#include <osg/Image>
#include <osg/Notify>
#include <osg/ProxyNode>
#include <osg/Texture2D>
#include <osg/UserDataContainer>
#include <osg/observer_ptr>
#include <osgDB/InputStream>
#include <osgDB/ObjectWrapper>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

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

// An image whose data the file gives inline with no level at all: the
// plug-in's reader throws (std::out_of_range) on it.
const char* const kImageWithoutLevels =
    "osg::Geode {\n UniqueID 1\n StateSet TRUE {\n  osg::StateSet {\n   UniqueID 2\n"
    "   TextureAttributeList 1 {\n    Data 1 {\n     osg::Texture2D {\n      UniqueID 3\n"
    "      Image TRUE {\n       ClassName osg::Image\n       UniqueID 4\n"
    "       FileName \"a.png\"\n       WriteHint 0 0\n       Origin 0\n       Size 1 1 1\n"
    "       InternalTextureFormat 0\n       PixelFormat 0\n       DataType 0\n"
    "       Packing 0\n       AllocationMode 0\n       Data 0 {\n       }\n      }\n"
    "     }\n     Value OFF\n    }\n   }\n  }\n }\n}\n";

// A texture's image naming the identifier of the state set that holds it.
const char* const kImageNamingAStateSet =
    "osg::Geode {\n UniqueID 1\n StateSet TRUE {\n  osg::StateSet {\n   UniqueID 2\n"
    "   TextureAttributeList 1 {\n    Data 1 {\n     osg::Texture2D {\n      UniqueID 3\n"
    "      Image TRUE {\n       ClassName osg::Image\n       UniqueID 2\n      }\n"
    "     }\n     Value OFF\n    }\n   }\n  }\n }\n}\n";

// Each format is taken by its content where OpenSceneGraph takes it by the
// file's name: a text file named binary is read, a binary file named text
// is not; XML only from .osgx.  Files that are no scene are refused, among
// them a text ending within a quoted name and an XML document type
// declaration never closed; a text ending without a line end is read.  A
// file on which the plug-in's reader throws is refused as well, and so is
// an image naming an object that is no image.
TEST(SceneFile, FormatsAsByName) {
  TempDir dir;
  osg::ref_ptr<osg::Group> g = new osg::Group;
  g->setName("top");
  std::string content[3];  // text, binary, XML
  const char* const ext[3] = {"osgt", "osgb", "osgx"};
  for (int i = 0; i < 3; ++i) {
    const std::string f = dir.file(std::string("w.") + ext[i]);
    ASSERT_TRUE(osgDB::writeNodeFile(*g, f));
    content[i] = TempDir::read(f);
    ASSERT_FALSE(content[i].empty());
  }
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"a.osgt", content[0], true},
      {"b.osgb", content[1], true},
      {"c.osgx", content[2], true},
      {"d.osgb", content[0], true},
      {"e.osgt", content[1], false},
      {"f.osgx", content[0], false},
      {"g.osgt", "Scene\n", false},
      {"h.osgb", "", false},
      {"i.osgt", content[0].substr(0, content[0].size() / 2), false},
      {"j.osgt", content[0].substr(0, content[0].find_last_not_of(" \n") + 1), true},
      {"k.osgt", content[0].substr(0, content[0].find("top") + 2), false},
      {"l.osgt", content[0].substr(0, content[0].find("top")) + "to\\", false},
      {"m.osgx", content[2] + "<!DOCTYPE x [ ]", false},
      {"n.osgx", content[2] + "<!DOCTYPE x [ ]>", true},
      {"o.osgt", std::string(kHead) + kImageWithoutLevels, false},
      {"p.osgt", std::string(kHead) + kImageNamingAStateSet, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(c.name, c.text);
    pfScene scene = pfdLoadFile(path.c_str());
    EXPECT_EQ(static_cast<bool>(scene), c.loads);
    if (c.loads && scene) {
      EXPECT_EQ(scene.get()->getName(), "top");
    }
  }
  EXPECT_FALSE(pfdLoadFile(dir.file("missing.osgt").c_str()));
  EXPECT_FALSE(pfdLoadFile(nullptr));
}

// The files a scene names are found beside it.
TEST(SceneFile, NamedFilesBesideTheScene) {
  TempDir dir;
  osg::ref_ptr<osg::Group> child = new osg::Group;
  child->setName("child");
  ASSERT_TRUE(osgDB::writeNodeFile(*child, dir.file("child.osgt")));
  const std::string path = dir.write(
      "parent.osgt", std::string(kHead) +
                         "osg::ProxyNode {\n UniqueID 1\n FileNames 1 {\n  \"child.osgt\"\n"
                         " }\n}\n");
  pfScene scene = pfdLoadFile(path.c_str());
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene.get()->asGroup()->getNumChildren(), 1u);
  EXPECT_EQ(scene.get()->asGroup()->getChild(0)->getName(), "child");
}

// The file names of a scene reach only its own folder and below: a
// ProxyNode's files and a texture's image beside the scene or in a folder
// below it are read; an absolute name, one with "..", one whose real path
// (a symbolic link) lies elsewhere and one that is missing are refused with
// a warning that names them, and the rest of the scene is read.
struct Warnings : osg::NotifyHandler {
  std::string text;
  void notify(osg::NotifySeverity, const char* message) override { text += message; }
};

class CatchWarnings {
 public:
  CatchWarnings() : old_(osg::getNotifyHandler()), caught_(new Warnings) {
    osg::setNotifyHandler(caught_.get());
  }
  ~CatchWarnings() { osg::setNotifyHandler(old_.get()); }
  CatchWarnings(const CatchWarnings&) = delete;
  CatchWarnings& operator=(const CatchWarnings&) = delete;
  const std::string& text() const { return caught_->text; }

 private:
  osg::ref_ptr<osg::NotifyHandler> old_;
  osg::ref_ptr<Warnings> caught_;
};

std::string Proxy(const std::string& name) {
  return std::string(kHead) + "osg::Group {\n UniqueID 1\n Name \"top\"\n Children 1 {\n" +
         "  osg::ProxyNode {\n   UniqueID 2\n   FileNames 1 {\n    \"" + name +
         "\"\n   }\n  }\n }\n}\n";
}

// The name of the child the scene's ProxyNode brought, empty for none.
std::string ProxiedName(const pfScene& scene) {
  osg::Group* top = scene ? scene.get()->asGroup() : nullptr;
  if (top == nullptr || top->getNumChildren() != 1) return "?";
  osg::Group* proxy = top->getChild(0)->asGroup();
  if (proxy == nullptr) return "?";
  return proxy->getNumChildren() == 1 ? proxy->getChild(0)->getName() : "";
}

void WriteNamed(const std::string& path, const std::string& name) {
  osg::ref_ptr<osg::Group> g = new osg::Group;
  g->setName(name);
  ASSERT_TRUE(osgDB::writeNodeFile(*g, path));
}

TEST(SceneFile, NamesReachOnlyTheScenesFolder) {
  TempDir dir;
  const std::string in = dir.file("in"), out = dir.file("out");
  ASSERT_EQ(::mkdir(in.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((in + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(out.c_str(), 0700), 0);
  WriteNamed(in + "/child.osgt", "beside");
  WriteNamed(in + "/sub/deep.osgt", "below");
  WriteNamed(out + "/other.osgt", "outside");
  ASSERT_EQ(::symlink((out + "/other.osgt").c_str(), (in + "/link.osgt").c_str()), 0);
  const struct {
    std::string name;
    const char* child;  // the child's name, empty when refused
  } proxies[] = {
      {"child.osgt", "beside"},  {"sub/deep.osgt", "below"}, {out + "/other.osgt", ""},
      {"../out/other.osgt", ""}, {"sub/../child.osgt", ""},  {"link.osgt", ""},
      {"missing.osgt", ""},
  };
  for (const auto& c : proxies) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("in/parent.osgt", Proxy(c.name));
    CatchWarnings warnings;
    pfScene scene = pfdLoadFile(path.c_str());
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene.get()->getName(), "top");
    EXPECT_EQ(ProxiedName(scene), c.child);
    const bool named = warnings.text().find("\"" + c.name + "\"") != std::string::npos;
    EXPECT_EQ(named, *c.child == '\0') << warnings.text();
  }

  // A texture's image, by the name the scene gives it.
  osg::ref_ptr<osg::Image> picture = new osg::Image;
  picture->allocateImage(2, 2, 1, GL_RGB, GL_UNSIGNED_BYTE);
  ASSERT_TRUE(osgDB::writeImageFile(*picture, in + "/tex.png"));
  ASSERT_TRUE(osgDB::writeImageFile(*picture, out + "/secret.png"));
  osg::ref_ptr<osg::Image> named = new osg::Image;
  named->setFileName("NAME.png");
  osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(named.get());
  osg::ref_ptr<osg::Geode> geode = new osg::Geode;
  geode->getOrCreateStateSet()->setTextureAttribute(0, texture.get());
  osg::ref_ptr<osgDB::Options> external = new osgDB::Options("WriteImageHint=UseExternal");
  ASSERT_TRUE(osgDB::writeNodeFile(*geode, dir.file("textured.osgt"), external.get()));
  const std::string textured = TempDir::read(dir.file("textured.osgt"));
  const std::size_t at = textured.find("NAME.png");
  ASSERT_NE(at, std::string::npos) << textured;
  const struct {
    std::string name;
    bool read;
  } images[] = {{"tex.png", true}, {"../out/secret.png", false}, {out + "/secret.png", false}};
  for (const auto& c : images) {
    SCOPED_TRACE(c.name);
    std::string text = textured;
    text.replace(at, 8, c.name);
    const std::string path = dir.write("in/textured.osgt", text);
    CatchWarnings warnings;
    pfScene scene = pfdLoadFile(path.c_str());
    ASSERT_TRUE(scene);
    const osg::StateSet* state = scene.get()->getStateSet();
    ASSERT_NE(state, nullptr);
    const auto* t = dynamic_cast<const osg::Texture2D*>(
        state->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(t, nullptr);
    const osg::Image* image = t->getImage();
    EXPECT_EQ(image != nullptr && image->s() == 2, c.read);
    const bool warned = warnings.text().find("\"" + c.name + "\"") != std::string::npos;
    EXPECT_EQ(warned, !c.read) << warnings.text();
  }
}

// A scene that names itself, or two that name each other, are read once
// each: the repeated name is refused.
TEST(SceneFile, AFileBeingReadIsNotReadAgain) {
  TempDir dir;
  const std::string self = dir.write("self.osgt", Proxy("self.osgt"));
  {
    CatchWarnings warnings;
    pfScene scene = pfdLoadFile(self.c_str());
    ASSERT_TRUE(scene);
    EXPECT_EQ(ProxiedName(scene), "");
    EXPECT_NE(warnings.text().find("\"self.osgt\""), std::string::npos) << warnings.text();
  }
  dir.write("a.osgt", Proxy("b.osgt"));
  dir.write("b.osgt", Proxy("a.osgt"));
  CatchWarnings warnings;
  pfScene scene = pfdLoadFile(dir.file("a.osgt").c_str());
  ASSERT_TRUE(scene);
  EXPECT_EQ(ProxiedName(scene), "top");
  EXPECT_NE(warnings.text().find("\"a.osgt\""), std::string::npos) << warnings.text();
}

}  // namespace KORVEL_UNITY_ID
