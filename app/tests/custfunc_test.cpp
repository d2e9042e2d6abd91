// Customer functions with the test library: two functions of one library
// load it once and removing both unloads it; the file's first line (blanks
// after the version accepted, another version refused with 243); a
// misspelt function shows 186 and the next entries are still read; Cancel
// on a filled table changes nothing; a saved set reads back.
#include "app/shell/custfunc.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

const std::string kLib = std::string(KORVEL_TEST_MODULE_DIR) + "/custlib_test.so";

class CustFuncTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    KV_CustFuncReset();
    answer_ = [this](DM_ID box) {
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) messages_ += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_ += "|";
      if (!press_.empty())
        for (int k = 1; k <= 5; ++k) {
          DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
          if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == press_)
            DM_QueueEvent(b, DM_EV_select, 0);
        }
    };
  }
  void TearDown() override {
    KV_CustFuncReset();
    ShellTest::TearDown();
  }
  void Type(const char* menu, const char* function, const std::string& library) {
    BdmSetString(Id("W_KV_CustomerFunctions.GB_NewFunction.ET_MenueEntry"), DMA_content, 0, menu);
    BdmSetString(Id("W_KV_CustomerFunctions.GB_NewFunction.ET_FuncName"), DMA_content, 0, function);
    BdmSetString(Id("W_KV_CustomerFunctions.GB_NewFunction.ET_LibName"), DMA_content, 0,
                 library.c_str());
  }
  static bool Loaded() {
    void* h = dlopen(kLib.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }
  int Items() { return BdmGetInteger(Id("W_KV_Main.ME_Toolkit.M_Programming"), DMA_childcount, 0); }
  std::string File(const std::string& entries, const char* header = "CUSTOMER_FUNCTIONS_V1.0") {
    return dir_.write("set.txt", std::string(header) + "\n# written by hand\n" + entries);
  }
  static std::string Entry(const char* menu, const char* function) {
    return std::string("\n# function\nMenu Entry:\t") + menu + "\nFunction Name:\t" + function +
           "\nLibrary:\t" + kLib + "\n";
  }
  std::string messages_, press_;
  korvel_test::TempDir dir_;
};

TEST_F(CustFuncTest, OneLibraryLoadedOnceAndUnloadedWithItsLastRow) {
  ASSERT_FALSE(Loaded());
  Type("One", "CustCountOne", kLib);
  ASSERT_EQ(KV_AddCustomerFunc(), 0);
  Type("Ten", "CustCountTen", kLib);
  ASSERT_EQ(KV_AddCustomerFunc(), 0);
  EXPECT_EQ(KV_CustFuncCount(), 2);
  EXPECT_EQ(KV_CustFuncLibraryCount(), 1);
  EXPECT_TRUE(Loaded());
  ASSERT_EQ(Items(), 2);
  // The menu items call their functions.
  DM_ID menu = Id("W_KV_Main.ME_Toolkit.M_Programming");
  EXPECT_EQ(KV_InvokeCustomerFunction(BdmGetObject(menu, DMA_child, 2)), 1);
  EXPECT_EQ(KV_InvokeCustomerFunction(BdmGetObject(menu, DMA_child, 1)), 1);
  void* h = dlopen(kLib.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(h, "CustCalls"))(), 11);
  dlclose(h);
  DM_ID table = Id("W_KV_CustomerFunctions.GB_CustFunctions.TF_FuncTable");
  EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 3, 2), "CustCountTen");
  // Removing one keeps the library, removing both unloads it.
  BdmSetBooleanIdx(table, DMA_active, 2, 1, 1);
  ASSERT_EQ(KV_RemoveCustomerFunc(), 0);
  EXPECT_EQ(KV_CustFuncCount(), 1);
  EXPECT_TRUE(Loaded());
  EXPECT_EQ(Items(), 1);
  BdmSetBooleanIdx(table, DMA_active, 2, 1, 1);
  ASSERT_EQ(KV_RemoveCustomerFunc(), 0);
  EXPECT_EQ(KV_CustFuncCount(), 0);
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(Items(), 0);
  // The fields' checks.
  Type("", "f", kLib);
  EXPECT_EQ(KV_AddCustomerFunc(), 189);
  Type("m", " ", kLib);
  EXPECT_EQ(KV_AddCustomerFunc(), 187);
  Type("m", "f", "");
  EXPECT_EQ(KV_AddCustomerFunc(), 188);
  Type("m", "f", dir_.file("none.so"));
  EXPECT_EQ(KV_AddCustomerFunc(), 185);
}

TEST_F(CustFuncTest, FilesAndTheirFirstLine) {
  const struct {
    const char* header;
    int count;
    bool refused;
  } kCases[] = {{"CUSTOMER_FUNCTIONS_V1.0", 2, false},
                {"CUSTOMER_FUNCTIONS_V1.0  \t", 2, false},
                {"CUSTOMER_FUNCTIONS_V1.1", 0, true},
                {" CUSTOMER_FUNCTIONS_V1.0", 0, true}};
  for (const auto& c : kCases) {
    KV_CustFuncReset();
    messages_.clear();
    const std::string path =
        File(Entry("A", "CustCountOne") + Entry("B", "CustCountTen"), c.header);
    EXPECT_EQ(KV_CustFuncLoadFile(path.c_str()), 0) << c.header;
    EXPECT_EQ(KV_CustFuncCount(), c.count) << c.header;
    EXPECT_EQ(messages_.find("no customer functions file") != std::string::npos, c.refused)
        << c.header;
  }
  // A misspelt function: 186, and the next entry is still read.
  KV_CustFuncReset();
  messages_.clear();
  const std::string path =
      File(Entry("A", "CustCountOen") + Entry("B", "CustCountTen") + "\nMenu Entry:\tC\n");
  EXPECT_EQ(KV_CustFuncLoadFile(path.c_str()), 0);
  EXPECT_EQ(KV_CustFuncCount(), 1);
  EXPECT_NE(messages_.find("has no function CustCountOen"), std::string::npos) << messages_;
  // Cancel on a filled table changes nothing; Replace replaces.
  press_ = "Cancel";
  const std::string other =
      dir_.write("other.txt", "CUSTOMER_FUNCTIONS_V1.0\n" + Entry("Z", "CustCountOne"));
  EXPECT_EQ(KV_CustFuncLoadFile(other.c_str()), 0);
  EXPECT_EQ(KV_CustFuncCount(), 1);
  press_ = "Replace";
  EXPECT_EQ(KV_CustFuncLoadFile(other.c_str()), 0);
  ASSERT_EQ(KV_CustFuncCount(), 1);
  EXPECT_STREQ(BdmGetStringIdx(Id("W_KV_CustomerFunctions.GB_CustFunctions.TF_FuncTable"),
                               DMA_content, 2, 1),
               "Z");
  // A saved set reads back the same.
  press_.clear();
  const std::string saved = dir_.file("saved.txt");
  ASSERT_EQ(KV_CustFuncSaveFile(saved.c_str()), 0);
  std::vector<tCustFuncEntry> entries;
  ASSERT_EQ(KV_CustFuncParse(korvel_test::TempDir::read(saved), &entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].function, "CustCountOne");
  EXPECT_EQ(entries[0].library, kLib);
  EXPECT_EQ(KV_CustFuncParse("", &entries), 61);
  EXPECT_EQ(KV_CustFuncLoadFile(dir_.file("missing").c_str()), 1);
}

}  // namespace KORVEL_UNITY_ID
