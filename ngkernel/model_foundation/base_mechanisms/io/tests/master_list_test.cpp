// Master lists: the list file, reading definitions on first use, adding
// objects and definitions, definitions destroyed elsewhere, and removal.
#include "ngkernel/model_foundation/base_mechanisms/io/master_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/scoped_env.h"
#include "testsupport/test_storable.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using korvel_test::KernelInstallation;
using korvel_test::TempDir;
using korvel_test::TestStorable;
using NSModelFoundation::ChangeSender;
using NSModelFoundation::IModelNode;
using NSModelFoundation::Log;
using NSModelFoundation::MasterList;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;
using NSModelFoundation::RegisterStorable;
using NSModelFoundation::Storable;

// A definition that is a change sender.
class SenderDef : public Storable, public ChangeSender {
 public:
  explicit SenderDef(const std::string& text) : Storable("", ""), text(text) {}
  SenderDef(const IModelNode& node, const std::string&)
      : Storable("", ""), text(node.getStringAttribute("Text")) {}
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new SenderDef(node, prefix);
  }
  void save(OModelNode& node, OModelNode::SaveType type, bool) const override {
    node.createChild("SenderDef", type).setAttribute("Text", text);
  }
  void restore(const IModelNode&) override {}
  std::string getClassNameForObject() const override { return "SenderDef"; }
  std::string text;
};

const RegisterStorable kRegisterSenderDef("SenderDef", &SenderDef::create, typeid(SenderDef));

// A definition that asks its list for another definition ("Ref") while it
// is being read, as a model built over other models does.
class RefDef : public Storable {
 public:
  RefDef(const std::string& text, const std::string& ref)
      : Storable("", ""), text(text), ref(ref) {}
  RefDef(const IModelNode& node, const std::string&)
      : Storable("", ""),
        text(node.getStringAttribute("Text")),
        ref(node.getStringAttribute("Ref")) {
    resolved = list->get(ref);
  }
  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new RefDef(node, prefix);
  }
  void save(OModelNode& node, OModelNode::SaveType type, bool) const override {
    OModelNode element = node.createChild("RefDef", type);
    element.setAttribute("Text", text);
    element.setAttribute("Ref", ref);
  }
  void restore(const IModelNode&) override {}
  std::string getClassNameForObject() const override { return "RefDef"; }

  std::string text;
  std::string ref;
  RefDef* resolved = nullptr;
  inline static MasterList<RefDef>* list = nullptr;
};

const RegisterStorable kRegisterRefDef("RefDef", &RefDef::create, typeid(RefDef));

// An installation whose key "DEFS" names a private directory, with the log
// level "FileAccess" switched on.
class MasterListTest : public testing::Test {
 protected:
  MasterListTest()
      : installation_(
            ini_dir_.write("korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() +
                                               "/runtime\"\n"
                                               "ERR_MSG \"$RUNTIME/msg\"\n"
                                               "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                               "DEFS \"" +
                                               defs_.path() + "\"\n")) {
    TestStorable::registerClass();
    installation_.temp().write("LogLevels", "FileAccess YES\nFailedFileAccess YES\n");
  }

  void writeDefinition(const std::string& file, const Storable& object) {
    ModelFile(defs_.file(file)).save(object, ModelFile::Plain);
  }
  // How often the log mentions `text`.
  static int logCount(const std::string& text) {
    const std::string log = TempDir::read(Log::getInstance().getFileName());
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++count;
    return count;
  }

  TempDir ini_dir_;
  TempDir defs_;
  KernelInstallation installation_;
};

TEST_F(MasterListTest, ListFileWordsBecomeEntries) {
  struct Case {
    const char* content;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"a b\na\n", {"a", "b"}},
      {"b\ta\r\nc", {"a", "b", "c"}},  // CRLF, no line end after the last word
      {"", {}},
      {"  \n\n\t", {}},
      {"Zeta alpha zeta", {"Zeta", "alpha", "zeta"}},  // byte order
  };
  for (const Case& c : cases) {
    defs_.write("List", c.content);
    MasterList<TestStorable> list("DEFS", "List", ".def");
    EXPECT_EQ(list.getNames(), c.names) << c.content;
  }
  EXPECT_EQ(logCount("Opening file List for reading"), 5);
}

TEST_F(MasterListTest, MissingListFileFails) {
  std::string info;
  EXPECT_EQ(ErrorOf([] { MasterList<TestStorable> list("DEFS", "Nothing", ".def"); }, &info), 54);
  EXPECT_EQ(info, defs_.file("Nothing"));
  EXPECT_EQ(logCount("File Nothing not found"), 2);  // FileAccess and FailedFileAccess
  EXPECT_EQ(ErrorOf([] { MasterList<TestStorable> list("NO_SUCH_KEY", "List", ".def"); }), 54);
}

TEST_F(MasterListTest, DefinitionIsReadOnceOnFirstUse) {
  defs_.write("List", "first\n");
  writeDefinition("first.def", TestStorable("", 1, 0.5, "one"));
  writeDefinition("ghost.def", TestStorable("", 2, 0.5, "ghost"));
  MasterList<TestStorable> list("DEFS", "List", ".def");

  EXPECT_EQ(list.get("ghost"), nullptr);
  EXPECT_EQ(logCount(defs_.file("ghost.def") + " for reading"), 0);

  // The model file logs one line per storage form it tries; a second get
  // adds none.
  const std::string reading = "Opening file " + defs_.file("first.def") + " for reading";
  TestStorable* first = list.get("first");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text, "one");
  const int lines = logCount(reading);
  EXPECT_GT(lines, 0);
  EXPECT_EQ(list.get("first"), first);
  EXPECT_EQ(logCount(reading), lines);
}

TEST_F(MasterListTest, EmptySuffixReadsTheListedName) {
  defs_.write("List", "plain.pos\n");
  writeDefinition("plain.pos", TestStorable("", 3, 0.5, "plain"));
  MasterList<const TestStorable> list("DEFS", "List", "");
  const TestStorable* plain = list.get("plain.pos");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->count, 3);
}

TEST_F(MasterListTest, FailingDefinitionsLeaveTheEntryUnloaded) {
  defs_.write("List", "broken wrong\n");
  defs_.write("broken.def", "<KORVELModelNode><VersionInfoNode");
  writeDefinition("wrong.def", SenderDef("not a test storable"));
  MasterList<TestStorable> list("DEFS", "List", ".def");

  EXPECT_GT(ErrorOf([&] { list.get("broken"); }), 0);
  std::string info;
  // The object of the wrong class is deleted (the leak checker would see it).
  EXPECT_EQ(ErrorOf([&] { list.get("wrong"); }, &info), 55);
  EXPECT_EQ(info, "wrong");

  // A directory, or a name with a zero byte (which would name the
  // directory), is no model file.
  ASSERT_EQ(mkdir(defs_.file("dir.def").c_str(), 0700), 0);
  list.addDefinition("dir", defs_.file("dir.def"));
  EXPECT_EQ(ErrorOf([&] { list.get("dir"); }), 10);
  const std::string zero("\0zero", 5);
  list.addDefinition(zero, defs_.path() + "/" + zero);
  EXPECT_EQ(ErrorOf([&] { list.get(zero); }), 10);

  writeDefinition("broken.def", TestStorable("", 4, 0.5, "mended"));
  ASSERT_NE(list.get("broken"), nullptr);
  EXPECT_EQ(list.get("broken")->text, "mended");
}

TEST_F(MasterListTest, AddAndAddDefinition) {
  defs_.write("List", "listed\n");
  writeDefinition("other.xml", TestStorable("", 5, 0.5, "other file"));
  MasterList<TestStorable> list("DEFS", "List", ".def");

  auto* object = new TestStorable("", 6, 0.5, "added");
  list.add("added", object);
  list.registerObject("added", object);  // the same object again
  EXPECT_EQ(list.get("added"), object);
  TestStorable another("", 7, 0.5, "another");
  EXPECT_EQ(ErrorOf([&] { list.add("added", &another); }), 60);
  EXPECT_EQ(list.get("added"), object);

  // A known name keeps its entry, also its (empty) file name.
  list.addDefinition("listed", defs_.file("other.xml"));
  EXPECT_EQ(list.getEntries().at("listed").fileName, "");
  list.addDefinition("extra", defs_.file("other.xml"));
  EXPECT_EQ(list.getEntries().at("extra").fileName, defs_.file("other.xml"));
  ASSERT_NE(list.get("extra"), nullptr);
  EXPECT_EQ(list.get("extra")->text, "other file");
  EXPECT_EQ(list.getEntries().at("extra").fileName, "");
}

TEST_F(MasterListTest, SenderDestroyedElsewhereIsReadAgain) {
  defs_.write("List", "s\n");
  writeDefinition("s.def", SenderDef("from file"));
  MasterList<SenderDef> list("DEFS", "List", ".def");
  const std::string reading = "Opening file " + defs_.file("s.def") + " for reading";
  SenderDef* first = list.get("s");
  ASSERT_NE(first, nullptr);
  const int lines = logCount(reading);
  delete first;  // another owner destroys it
  EXPECT_EQ(list.getEntries().at("s").object, nullptr);
  SenderDef* second = list.get("s");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->text, "from file");
  EXPECT_EQ(logCount(reading), 2 * lines);
}

TEST_F(MasterListTest, RemoveHandsTheObjectBack) {
  defs_.write("List", "s t\n");
  writeDefinition("s.def", SenderDef("s"));
  std::unique_ptr<SenderDef> removed;
  {
    MasterList<SenderDef> list("DEFS", "List", ".def");
    ASSERT_NE(list.get("s"), nullptr);
    removed.reset(list.remove("s"));
    EXPECT_FALSE(list.contains("s"));
    EXPECT_EQ(list.remove("t"), nullptr);  // known, not loaded
    EXPECT_EQ(list.remove("u"), nullptr);  // unknown
    EXPECT_TRUE(list.getNames().empty());
  }
  // The list is gone; the object no longer refers to it.
  ASSERT_NE(removed, nullptr);
  EXPECT_FALSE(removed->hasListeners());
}

TEST_F(MasterListTest, ReadingThatAsksForItselfGetsNull) {
  defs_.write("List", "self b c d e broken\n");
  writeDefinition("self.def", RefDef("self", "self"));
  writeDefinition("b.def", RefDef("b", "c"));  // b and c name each other
  writeDefinition("c.def", RefDef("c", "b"));
  writeDefinition("d.def", RefDef("d", "self"));
  writeDefinition("e.def", RefDef("e", "broken"));
  defs_.write("broken.def", "<KORVELModelNode><VersionInfoNode");
  MasterList<RefDef> list("DEFS", "List", ".def");
  RefDef::list = &list;

  RefDef* self = list.get("self");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->resolved, nullptr);
  EXPECT_EQ(list.get("self"), self);

  RefDef* b = list.get("b");
  ASSERT_NE(b, nullptr);
  RefDef* c = list.get("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b->resolved, c);
  EXPECT_EQ(c->resolved, nullptr);  // b was being read

  // A plain reference to a loaded entry resolves.
  RefDef* d = list.get("d");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->resolved, self);

  // A failure while reading leaves no entry marked: once the file is
  // mended, both read.
  EXPECT_GT(ErrorOf([&] { list.get("e"); }), 0);
  EXPECT_FALSE(list.getEntries().at("e").loading);
  EXPECT_FALSE(list.getEntries().at("broken").loading);
  writeDefinition("broken.def", RefDef("broken", "d"));
  RefDef* e = list.get("e");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->resolved, nullptr);
  EXPECT_EQ(e->resolved->text, "broken");
  EXPECT_EQ(e->resolved->resolved, d);
  RefDef::list = nullptr;
}

}  // namespace KORVEL_UNITY_ID
