#include "base/cfg3.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/scoped_env.h"

using korvel_test::TempDir;

namespace KORVEL_UNITY_ID {

// Binds an id for one test and releases it afterwards.
struct Bound {
  int id;
  Bound(int i, const std::string& files) : id(i) { EXPECT_EQ(CFGDefineFile(i, files.c_str()), 0); }
  ~Bound() { CFGUndefineFile(id); }
};

std::string GetStr(int id, const char* section, const char* key, int size = 100) {
  char buf[100] = "unchanged";
  CFGGetString(id, section, key, buf, size);
  return buf;
}

const CFGDefaultEntry kTable[] = {
    {"[Main]", nullptr},   {"Mode", "fast"},     {"Level", "3"},
    {"[Window]", nullptr}, {"Pos", "1,2,3,4,0"}, {nullptr, nullptr},
};

TEST(Cfg, TwoFileLookupAndDefaults) {
  TempDir dir;
  const std::string a = dir.write("a.ini", "[Main]\nOnlyA=from a\nBoth=a\n");
  const std::string b = dir.write("b.ini", "[Main]\nOnlyB=from b\nBoth=b\nNum=12abc\n");
  Bound cfg(5, " " + a + " |\t" + b + " ");  // white space is dropped
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    BsxResult code;
  } cases[] = {
      {"Main", "OnlyB", "from b", BSX_NORMAL},
      {"[Main]", "OnlyB", "from b", BSX_NORMAL},
      {"[Main", "Both", "a", BSX_NORMAL},
      {"Main", "Mode", "", CFG_I_OWNDEF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetStr(5, c.section, c.key), c.value) << c.key;
    EXPECT_EQ(GetBSXresult(), c.code) << c.key;
  }
  ASSERT_EQ(CFGSetDefaultTable(5, kTable), 0);
  EXPECT_EQ(GetStr(5, "main", "MODE"), "fast");
  EXPECT_EQ(GetBSXresult(), CFG_I_TABLEDEF);
  EXPECT_EQ(GetStr(5, "Main", "Other"), "");
  EXPECT_EQ(GetBSXresult(), CFG_I_OWNDEF);
  EXPECT_EQ(GetStr(5, "Main", "OnlyA", 5), "from");  // cut to size - 1

  int i = -1;
  long l = -1;
  double d = -1;
  EXPECT_EQ(CFGGetInteger(5, "Main", "Num", &i), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(CFGGetInteger(5, "Main", "Level", &i), 0);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(GetBSXresult(), CFG_I_TABLEDEF);
  EXPECT_EQ(CFGGetLong(5, "Main", "Nothing", &l), 0);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(GetBSXresult(), CFG_I_OWNDEF);
  EXPECT_EQ(CFGGetDouble(5, "Main", "OnlyA", &d), 0);  // not a number
  EXPECT_EQ(d, 0.0);

  // Puts go into the first file.
  EXPECT_EQ(CFGPutString(5, "[Main]", "OnlyB", "now in a"), 0);
  EXPECT_EQ(GetStr(5, "Main", "OnlyB"), "now in a");
  EXPECT_NE(TempDir::read(a).find("OnlyB=now in a"), std::string::npos);
  EXPECT_EQ(TempDir::read(b).find("now in a"), std::string::npos);
  EXPECT_EQ(CFGPutDouble(5, "Main", "D", 0.5), 0);
  EXPECT_EQ(GetStr(5, "Main", "D"), "0.500000");
  EXPECT_EQ(CFGPutInteger(5, "Main", "I", -3), 0);
  EXPECT_EQ(CFGGetInteger(5, "Main", "I", &i), 0);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(CFGPutString(5, "Main", "I", nullptr), 0);  // removes the key
  EXPECT_EQ(GetStr(5, "Main", "I"), "");
  EXPECT_EQ(GetBSXresult(), CFG_I_OWNDEF);
}

TEST(Cfg, ArgumentAndBindingErrors) {
  TempDir dir;
  const std::string a = dir.file("a.ini");
  char buf[10];
  int i;
  struct Case {
    int result;
    BsxResult code;
  } cases[] = {
      {CFGDefineFile(0, a.c_str()), CFG_E_BADARG},
      {CFGDefineFile(32001, a.c_str()), CFG_E_BADARG},
      {CFGGetString(7, "S", "K", buf, sizeof buf), CFG_E_NOTBOUND},
      {CFGGetString(7, "S", "K", buf, 1), CFG_E_BADARG},
      {CFGGetString(7, "", "K", buf, sizeof buf), CFG_E_BADARG},
      {CFGGetString(7, "S", nullptr, buf, sizeof buf), CFG_E_BADARG},
      {CFGGetInteger(7, "S", "K", &i), CFG_E_NOTBOUND},
      {CFGPutString(7, "S", "K", "v"), CFG_E_NOTBOUND},
      {CFGUndefineFile(7), CFG_E_NOTBOUND},
      {CFGSetDefaultTable(7, kTable), CFG_E_NOTBOUND},
      {CFGFlushFile(32001), CFG_E_BADARG},
  };
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    EXPECT_EQ(cases[k].result, -1) << k;
  }
  // The codes are checked one call at a time, as each call overwrites it.
  EXPECT_EQ((CFGDefineFile(0, a.c_str()), GetBSXresult()), CFG_E_BADARG);
  EXPECT_EQ((CFGGetString(7, "S", "K", buf, sizeof buf), GetBSXresult()), CFG_E_NOTBOUND);
  EXPECT_EQ((CFGGetString(7, "S", "K", buf, 1), GetBSXresult()), CFG_E_BADARG);
  EXPECT_EQ((CFGFlushFile(32001), GetBSXresult()), CFG_E_BADARG);
  EXPECT_EQ(CFGFlushFile(7), 0);

  Bound one(1, a);
  EXPECT_EQ(CFGDefineFile(1, a.c_str()), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_BOUND);
  EXPECT_EQ(CFGPutString(1, "", "K", "v"), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_BADARG);
  EXPECT_EQ(CFGPutString(1, "S", "", "v"), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_BADARG);
  // Ten ids fit; the eleventh does not.
  std::vector<std::unique_ptr<Bound>> more;
  for (int id = 2; id <= 10; ++id) more.emplace_back(new Bound(id, a));
  EXPECT_EQ(CFGDefineFile(11, a.c_str()), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_NOMEM);
  more.clear();
  Bound bad(11, " | ");
  EXPECT_EQ(CFGPutString(11, "S", "K", "v"), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_NOTBOUND);  // no file at all
  short chara = 5;
  EXPECT_EQ(CFGGetChara(&chara), 0);
  EXPECT_EQ(chara, 0);
}

TEST(Cfg, UnwritableFile) {
  Bound cfg(20, "/nonexistent-dir/x.ini");
  EXPECT_EQ(CFGPutString(20, "S", "K", "v"), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_WRITE);
}

TEST(Cfg, SectionContentsAndNames) {
  TempDir dir;
  const std::string a = dir.write("a.ini", "[Main]\nB=1\nA=2\nNoEq\n[Second]\nX=1\n");
  const std::string b = dir.write("b.ini", "[Main]\nC=3\nB=9\nb=8\n[Third]\n[Main]\nlate=1\n");
  Bound cfg(6, a + "|" + b + "|" + dir.file("missing.ini"));
  CFGSetDefaultTable(6, kTable);
  int count = -1;
  CFGEntry* list = nullptr;
  ASSERT_EQ(CFGGetSectionContents(6, "[Main]", &count, &list), 0);
  std::string got;
  for (int k = 0; k < count; ++k) got += std::string(list[k].key) + "=" + list[k].value + ";";
  // File order, then the table; names once (with case); values as CFGGetString.
  EXPECT_EQ(got, "B=1;A=2;C=3;b=1;Mode=fast;Level=3;");
  EXPECT_EQ(list[count].key, nullptr);
  EXPECT_EQ(CFGFreeCfgEntryList(&list, count), 0);
  EXPECT_EQ(list, nullptr);

  ASSERT_EQ(CFGGetSectionNames(6, &count, &list), 0);
  got.clear();
  for (int k = 0; k < count; ++k) got += std::string(list[k].key) + ";";
  EXPECT_EQ(got, "Main;Second;Third;");  // the table's [Window] is not listed
  EXPECT_EQ(list[0].value, nullptr);
  CFGFreeCfgEntryList(&list, count);
  EXPECT_EQ(CFGGetSectionContents(99, "Main", &count, &list), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_NOTBOUND);
}

TEST(Cfg, WindowPositions) {
  TempDir dir;
  const std::string a = dir.write("a.ini", "[W]\nFour=10,20,300,200\nWide=1,2,10001,4,0\n");
  Bound cfg(8, a);
  int v[5] = {-7, -7, -7, -7, -7};
  EXPECT_EQ(CFGGetWindowPos(8, "W", "Four", &v[0], &v[1], &v[2], &v[3], &v[4]), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_WINPOS);
  EXPECT_EQ(CFGGetWindowPos(8, "W", "Wide", &v[0], &v[1], &v[2], &v[3], &v[4]), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_WINPOS);
  EXPECT_EQ(v[0], -7);  // outputs unchanged
  EXPECT_EQ(CFGPutWindowPos(8, "W", "P", -101, 0, 0, 0, 0), -1);
  EXPECT_EQ(GetBSXresult(), CFG_E_BADARG);
  EXPECT_EQ(TempDir::read(a).find("P="), std::string::npos);
  EXPECT_EQ(CFGPutWindowPos(8, "W", "P", -100, 10000, 0, 10000, 3), 0);
  EXPECT_EQ(CFGGetWindowPos(8, "W", "P", &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
  EXPECT_EQ(std::vector<int>(v, v + 5), (std::vector<int>{-100, 10000, 0, 10000, 3}));
  CFGSetDefaultTable(8, kTable);
  EXPECT_EQ(CFGGetWindowPos(8, "Window", "Pos", &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
  EXPECT_EQ(v[3], 4);
}

}  // namespace KORVEL_UNITY_ID
