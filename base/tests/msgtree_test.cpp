#include "base/msgtree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/avl_tree.h"
#include "base/cfg3.h"
#include "base/msgfile.h"
#include "testsupport/message_lookup.h"
#include "testsupport/msgfile_writer.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::BuildMessageFile;
using korvel_test::MsgQuote;
using korvel_test::MsgSpec;
using korvel_test::RestartMessageLookup;
using korvel_test::TempDir;

// Two files: a.msg (English, Deutsch) holds facilities BSXCFG (3, one
// message), BSXMEM (11, one variable and three messages) and BSXSTR (5,
// two messages); b.msg (Deutsch only) holds BSXMEM again with "7" once more
// and "second".  Index entries: BSXCFG 1, BSXMEM 5, BSXSTR 2.
class MsgTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RestartMessageLookup();
    MsgSpec a;
    a.languages = {"English", "Deutsch"};
    MsgSpec::Facility mem;
    mem.number = 11;
    mem.name = "BSXMEM";
    mem.description = MsgQuote("Memory");
    mem.variables = {{"NAME", {{0, MsgQuote("World")}, {1, MsgQuote("Welt")}}}};
    mem.messages = {{"1", {{0, {MsgQuote("NOMEM"), MsgQuote("Hello ") + " + NAME", ""}}}},
                    {"7", {{0, {MsgQuote("BADARG"), MsgQuote("first file"), ""}}}},
                    {"german", {{1, {MsgQuote("G"), MsgQuote("nur deutsch"), ""}}}}};
    MsgSpec::Facility cfg;
    cfg.number = 3;
    cfg.name = "BSXCFG";
    cfg.messages = {{"1", {{0, {MsgQuote("C"), MsgQuote("configuration"), ""}}}}};
    MsgSpec::Facility str;
    str.number = 5;
    str.name = "BSXSTR";
    str.messages = {{"1", {{0, {MsgQuote("S1"), MsgQuote("string one"), ""}}}},
                    {"2", {{0, {MsgQuote("S2"), MsgQuote("string two"), ""}}}}};
    a.facilities = {mem, cfg, str};
    MsgSpec b;
    b.languages = {"Deutsch"};
    MsgSpec::Facility mem2;
    mem2.number = 11;
    mem2.name = "BSXMEM";
    mem2.messages = {{"7", {{0, {MsgQuote("B2"), MsgQuote("second file"), ""}}}},
                     {"second", {{0, {MsgQuote("S"), MsgQuote("aus der zweiten"), ""}}}}};
    b.facilities = {mem2};
    file_a_ = dir_.write("a.msg", BuildMessageFile(a));
    file_b_ = dir_.write("b.msg", BuildMessageFile(b));
    const std::string ini = dir_.write(
        "msg.ini", "[Messages]\nLanguage=English\nFile1=" + file_a_ + "\nFile2=" + file_b_ + "\n");
    CFGUndefineFile(1);
    ASSERT_EQ(CFGDefineFile(1, ini.c_str()), 0);
  }

  void TearDown() override {
    MsgSetIndexAllocLimit(-1);
    FacilityListFree(&list_);
    RestartMessageLookup();
    CFGUndefineFile(1);
  }

  // The facilities of both files with the positions of `language`.
  void Enumerate(const char* language) {
    int count = 0;
    ASSERT_EQ(MsgEnumFacNames(file_a_.c_str(), &list_, &count), 0);
    ASSERT_EQ(MsgEnumFacNames(file_b_.c_str(), &list_, &count), 0);
    EXPECT_EQ(count, 3);
    std::strcpy(language_, language);
    SetDefLangPos(list_, language_);
  }

  FacilityList* Facility(int number) { return FacilityListGetItem(list_, nullptr, number); }
  long UseCount(int number) {
    return FacilityListGetItem(MsgGetMsgFacilityList(), nullptr, number)->use_count;
  }

  TempDir dir_;
  std::string file_a_, file_b_;
  FacilityList* list_ = nullptr;
  char language_[32] = "";
};

std::string Names(const FacilityList* list) {
  std::string s;
  for (; list; list = FacilityListGetNextItem(list)) s += std::string(list->name) + " ";
  return s;
}

TEST_F(MsgTreeTest, EnumeratesFacilitiesOfAllFiles) {
  Enumerate("English");
  EXPECT_EQ(Names(list_), "BSXCFG BSXMEM BSXSTR ");
  const FacilityList* mem = Facility(11);
  ASSERT_NE(mem, nullptr);
  EXPECT_STREQ(mem->description, "\"Memory\"");
  EXPECT_EQ(Facility(3)->description, nullptr);
  EXPECT_EQ(mem->use_count, -1);
  ASSERT_NE(mem->files, nullptr);
  EXPECT_STREQ(mem->files->file, file_a_.c_str());
  ASSERT_FALSE(MsgFileListIsLast(mem->files));
  EXPECT_STREQ(MsgFileListGetNextItem(mem->files)->file, file_b_.c_str());
  EXPECT_TRUE(MsgFileListIsLast(Facility(5)->files));

  // Enumerating a file again adds nothing.
  int count = 0;
  ASSERT_EQ(MsgEnumFacNames(file_b_.c_str(), &list_, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(MsgFileListIsLast(MsgFileListGetNextItem(Facility(11)->files)));

  const std::string good = TempDir::read(file_a_);
  struct Case {
    std::string file;
    BsxResult code;
  } cases[] = {
      {dir_.file("gone.msg"), FILE_E_OPEN},
      {dir_.write("cut10.msg", good.substr(0, 10)), FILE_E_READ},
      {dir_.write("cut40.msg", good.substr(0, 40)), FILE_E_READ},
  };
  for (const Case& c : cases) {
    FacilityList* other = nullptr;
    EXPECT_EQ(MsgEnumFacNames(c.file.c_str(), &other, &count), -1) << c.file;
    EXPECT_EQ(GetBSXresult(), c.code) << c.file;
    FacilityListFree(&other);
  }
  EXPECT_EQ(MsgEnumFacNames(nullptr, &list_, &count), -1);
}

TEST_F(MsgTreeTest, DefaultLanguagePositions) {
  struct Case {
    const char* language;
    const char* result;  // the language afterwards
    unsigned in_a, in_b;
    int status;
    BsxResult code;
  } cases[] = {
      {"deutsch", "deutsch", 1, 0, 0, BSX_NORMAL},
      {"English", "English", 0, 0, -1, MSG_W_NODEFLANG},  // b.msg lacks it
      {"", "English", 0, 0, -1, MSG_W_NODEFLANG},         // the first language found
      {"Klingon", "Klingon", 0, 0, -1, MSG_W_NODEFLANG},
  };
  Enumerate("English");
  for (const Case& c : cases) {
    std::strcpy(language_, c.language);
    // Positions from an earlier run are replaced.
    for (FacilityList* f = list_; f; f = f->next)
      for (MsgFileList* m = f->files; m; m = m->next) m->language_index = 7;
    EXPECT_EQ(SetDefLangPos(list_, language_), c.status) << c.language;
    EXPECT_EQ(GetBSXresult(), c.code) << c.language;
    EXPECT_STREQ(language_, c.result);
    const MsgFileList* mem = Facility(11)->files;
    EXPECT_EQ(mem->language_index, c.in_a) << c.language;
    EXPECT_EQ(mem->next->language_index, c.in_b) << c.language;
    EXPECT_EQ(Facility(3)->files->language_index, c.in_a) << c.language;
  }
  // A file that has gone stops the step.
  std::remove(file_b_.c_str());
  EXPECT_EQ(SetDefLangPos(list_, language_), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_OPEN);
}

TEST_F(MsgTreeTest, ReadsIndexBlocksIntoTrees) {
  Enumerate("English");
  FacilityList* mem = Facility(11);
  std::FILE* file = MsgFileOpen(file_a_.c_str(), 1);
  ASSERT_NE(file, nullptr);
  MsgFacilityEntry e;
  ASSERT_EQ(MoveToFacility(file, 11), 0);
  ASSERT_EQ(ReadFacility(file, &e), 0);
  AVL_Tree* messages = MsgCreateIndexTree();
  AVL_Tree* variables = MsgCreateIndexTree();
  ASSERT_EQ(ReadMsgTree(file, e.messages, mem->files, messages), 0);
  ASSERT_EQ(ReadVarTree(file, e.variables, mem->files, variables), 0);
  EXPECT_EQ(AVL_Tree_Size(messages), 3);
  EXPECT_EQ(AVL_Tree_Size(variables), 1);

  // Each entry leads through its language table to its record.
  struct Lookup {
    const char* name;
    const char* text;  // null: not in English
  } lookups[] = {{"1", "\"Hello \" + NAME"}, {"7", "\"first file\""}, {"german", nullptr}};
  for (const Lookup& l : lookups) {
    void* data = nullptr;
    ASSERT_TRUE(AVL_Contains_Element(messages, l.name, &data)) << l.name;
    const auto* entry = static_cast<const MsgIndexEntry*>(data);
    EXPECT_EQ(entry->file, mem->files);
    long at = static_cast<long>(entry->table);
    std::uint32_t record = 0;
    ASSERT_EQ(MsgFileSetPos(file, &at, 1), 0);
    ASSERT_EQ(ReadUlong(file, &record), 0);
    if (!l.text) {
      EXPECT_EQ(record, 0u) << l.name;
      continue;
    }
    at = static_cast<long>(record);
    char text[700];
    ASSERT_EQ(MsgFileSetPos(file, &at, 1), 0);
    ASSERT_EQ(ReadMessage(file, nullptr, text, nullptr), 0);
    EXPECT_STREQ(text, l.text);
  }

  // Reading the block again for another file takes every name over.
  MsgFileList* other = MsgFileListGetNextItem(mem->files);
  EXPECT_EQ(ReadMsgTree(file, e.messages, other, messages), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_DUPMSG);
  EXPECT_EQ(ReadVarTree(file, e.variables, other, variables), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_DUPVAR);
  void* data = nullptr;
  ASSERT_TRUE(AVL_Contains_Element(messages, "7", &data));
  EXPECT_EQ(static_cast<MsgIndexEntry*>(data)->file, other);
  EXPECT_EQ(AVL_Tree_Size(messages), 3);

  // Blocks that are not there, and no memory for a further entry.
  EXPECT_EQ(FreeTree(messages), 0);
  EXPECT_EQ(AVL_Tree_Size(messages), 0);
  const long size = static_cast<long>(TempDir::read(file_a_).size());
  struct Case {
    std::uint32_t offset;
    long limit;
    BsxResult code;
    int entries;  // left in the tree
  } cases[] = {
      {static_cast<std::uint32_t>(size + 8), -1, FILE_E_READ, 0},
      {static_cast<std::uint32_t>(size - 2), -1, FILE_E_READ, 0},
      {e.messages, 2, MSG_E_NOMEM, 1},  // the variable tree holds one of the two
      {e.messages, 1, MSG_E_NOMEM, 0},
  };
  for (const Case& c : cases) {
    FreeTree(messages);
    MsgSetIndexAllocLimit(c.limit);
    EXPECT_EQ(ReadMsgTree(file, c.offset, mem->files, messages), -1) << c.offset;
    EXPECT_EQ(GetBSXresult(), c.code) << c.offset;
    EXPECT_EQ(AVL_Tree_Size(messages), c.entries) << c.offset;
  }
  MsgSetIndexAllocLimit(-1);
  EXPECT_EQ(ReadMsgTree(nullptr, e.messages, mem->files, messages), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_BADARG);
  AVL_Dispose_Tree(&messages);
  AVL_Dispose_Tree(&variables);
  MsgFileClose(file);
}

TEST_F(MsgTreeTest, FacilityTreesFromAllFiles) {
  Enumerate("English");
  FacilityList* mem = Facility(11);
  // "7" is in both files: a warning, and the later file's entry is kept.
  EXPECT_EQ(ReadFacilityTrees(mem), -1);
  EXPECT_EQ(GetBSXresult(), MSG_W_DUPMSG);
  EXPECT_EQ(mem->use_count, 0);
  EXPECT_EQ(AVL_Tree_Size(mem->messages), 4);
  EXPECT_EQ(AVL_Tree_Size(mem->variables), 1);
  void* data = nullptr;
  ASSERT_TRUE(AVL_Contains_Element(mem->messages, "7", &data));
  EXPECT_EQ(static_cast<MsgIndexEntry*>(data)->file, mem->files->next);

  EXPECT_EQ(ReadFacilityTrees(Facility(5)), 0);
  EXPECT_EQ(AVL_Tree_Size(Facility(5)->messages), 2);

  // Without memory for all entries nothing of the facility stays loaded.
  MsgSetIndexAllocLimit(2 + 4);
  EXPECT_EQ(ReadFacilityTrees(mem), -1);
  EXPECT_EQ(GetBSXresult(), MSG_E_NOMEM);
  EXPECT_EQ(mem->use_count, -1);
  EXPECT_EQ(AVL_Tree_Size(mem->messages), 0);
  EXPECT_EQ(AVL_Tree_Size(mem->variables), 0);
  MsgSetIndexAllocLimit(-1);

  // A damaged second file fails the load as well.
  const std::string good = TempDir::read(file_b_);
  dir_.write("b.msg", good.substr(0, good.size() - 6));
  EXPECT_EQ(ReadFacilityTrees(mem), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_READ);
  EXPECT_EQ(mem->use_count, -1);
  EXPECT_EQ(AVL_Tree_Size(mem->messages), 0);
  EXPECT_EQ(ReadFacilityTrees(nullptr), -1);
}

TEST(MsgTree, LeastRecentlyUsedFacility) {
  struct Case {
    std::vector<long> use_counts;  // of facilities a, b, c
    const char* lru;               // null: none loaded
  } cases[] = {
      {{3, 1, 2}, "b"},        {{0, 5, -1}, "a"},
      {{-1, -1, -1}, nullptr}, {{4, 2, 2}, "b"},  // the first of equals
      {{-1, 9, 7}, "c"},
  };
  for (const Case& c : cases) {
    FacilityList* list = nullptr;
    for (const char* n : {"c", "a", "b"}) ASSERT_EQ(FacilityListAddItem(&list, n, n[0], ""), 0);
    int i = 0;
    for (FacilityList* f = list; f; f = f->next) f->use_count = c.use_counts[i++];
    const FacilityList* lru = FindLRUFacility(list);
    if (c.lru) {
      ASSERT_NE(lru, nullptr);
      EXPECT_STREQ(lru->name, c.lru);
    } else {
      EXPECT_EQ(lru, nullptr);
    }
    FacilityListFree(&list);
  }
  EXPECT_EQ(FindLRUFacility(nullptr), nullptr);
}

// The initialisation loads the indexes in list order (BSXCFG 1 entry,
// BSXMEM 5, BSXSTR 2) and stops at the first that does not fit, even when a
// later one would.
TEST_F(MsgTreeTest, InitialisationLoadsIndexesWhileMemoryLasts) {
  struct Case {
    long limit;
    long cfg, mem, str;  // use counts after MsgInit
  } cases[] = {{-1, 0, 0, 0}, {8, 0, 0, 0}, {7, 0, 0, -1}, {3, 0, -1, -1}, {0, -1, -1, -1}};
  for (const Case& c : cases) {
    MsgEnd();
    MsgSetIndexAllocLimit(c.limit);
    ASSERT_EQ(MsgInit(), 0) << c.limit;
    EXPECT_EQ(UseCount(3), c.cfg) << c.limit;
    EXPECT_EQ(UseCount(11), c.mem) << c.limit;
    EXPECT_EQ(UseCount(5), c.str) << c.limit;
    EXPECT_EQ(MsgGetMsgInitialised(), 1);
  }
}

// Index memory for 7 entries: the initialisation loads BSXCFG and BSXMEM
// (6 entries), BSXSTR has to wait.  Each later load releases the loaded
// facility with the smallest use count until the new index fits.
TEST_F(MsgTreeTest, ShortageReleasesLeastUsedFacility) {
  MsgSetIndexAllocLimit(7);
  ASSERT_EQ(MsgInit(), 0);
  EXPECT_EQ(UseCount(3), 0);
  EXPECT_EQ(UseCount(11), 0);
  EXPECT_EQ(UseCount(5), -1);
  char text[700];
  int size = sizeof text;
  ASSERT_EQ(MsgGetText(11, "1", text, &size), 0);
  EXPECT_STREQ(text, "Hello World");
  EXPECT_GT(UseCount(11), 0);

  struct Step {
    int facility;
    const char* name;
    const char* text;
    long cfg, mem, str;  // use counts afterwards
  } steps[] = {
      {5, "2", "string two", -1, 2, 1},     // BSXCFG (0) goes
      {3, "1", "configuration", 1, 2, -1},  // BSXSTR (1) goes
      {5, "1", "string one", -1, 2, 1},     // BSXCFG (1) goes, before BSXMEM (2)
  };
  for (const Step& s : steps) {
    size = sizeof text;
    ASSERT_EQ(MsgGetText(s.facility, s.name, text, &size), 0) << s.facility;
    EXPECT_STREQ(text, s.text);
    EXPECT_EQ(UseCount(3), s.cfg) << s.facility;
    EXPECT_EQ(UseCount(11), s.mem) << s.facility;
    EXPECT_EQ(UseCount(5), s.str) << s.facility;
  }
}

// The same lookups with the indexes loaded and with no index memory at all
// (every name searched in the files).  Only a name that two files hold
// differs: the index keeps the later file's, the search finds the first.
TEST_F(MsgTreeTest, DirectSearchWithoutIndexMemory) {
  struct Lookup {
    int facility;
    const char* name;
    const char* indexed;  // text with the index loaded
    const char* direct;   // text when searched in the files
    BsxResult code;
  } lookups[] = {
      {11, "1", "Hello World", "Hello World", BSX_NORMAL},
      {11, "7", "second file", "first file", BSX_NORMAL},
      {11, "second", "aus der zweiten", "aus der zweiten", BSX_NORMAL},
      {11, "german", "", "", MSG_E_NOLANGMSG},
      {11, "missing", "", "", MSG_E_NOMSG},
      {3, "1", "configuration", "configuration", BSX_NORMAL},
      {3, "2", "", "", MSG_E_NOMSG},
      {99, "1", "", "", MSG_E_NOFAC},
  };
  for (long limit : {-1L, 0L}) {
    MsgEnd();
    MsgSetIndexAllocLimit(limit);
    for (const Lookup& l : lookups) {
      char text[700] = "";
      int size = sizeof text;
      const int status = MsgGetText(l.facility, l.name, text, &size);
      EXPECT_STREQ(text, limit < 0 ? l.indexed : l.direct) << limit << " " << l.name;
      EXPECT_EQ(GetBSXresult(), l.code) << limit << " " << l.name;
      EXPECT_EQ(status, l.code == BSX_NORMAL ? 0 : -1);
    }
    EXPECT_EQ(UseCount(11) < 0, limit == 0);

    char value[64];
    int size = sizeof value;
    ASSERT_EQ(MsgGetVariable(11, "NAME", value, &size), 0);
    EXPECT_STREQ(value, "World");
    EXPECT_EQ(MsgSetVariable(11, "NOPE", "\"x\""), -1);
    EXPECT_EQ(GetBSXresult(), MSG_E_NOVAR);
    ASSERT_EQ(MsgSetVariable(11, "NAME", "\"Erde\""), 0);
    size = sizeof value;
    ASSERT_EQ(MsgGetText(11, "1", value, &size), 0);
    EXPECT_STREQ(value, "Hello Erde");
    char name[32];
    int name_size = sizeof name;
    size = sizeof value;
    ASSERT_EQ(MsgGetFacility(11, value, &size, name, &name_size), 0);
    EXPECT_STREQ(value, "Memory");
    EXPECT_STREQ(name, "BSXMEM");
  }
}

}  // namespace KORVEL_UNITY_ID
