// The file checks before a dialog reads or writes a file or a data set, on
// real files in a private folder; refused permissions also as an
// unprivileged user.
#include "app/toolkit/BaseFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tests/shell_fixture.h"
#include "graphic/bdm.h"
#include "testsupport/unprivileged.h"

namespace KORVEL_UNITY_ID {

class BaseFileTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    char pattern[] = "/tmp/basefile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    existing_ = dir_ + "/existing.txt";
    std::FILE* f = std::fopen(existing_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("data\n", f);
    std::fclose(f);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
    ShellTest::TearDown();
  }
  // The text a numbered message shows, its first parameter filled in.
  static std::string Message(const std::string& textObject, const std::string& name = "") {
    const char* text = BdmGetString(BdmGetObjectID(0, 0, textObject.c_str()), DMA_text, 0);
    std::string s = text ? text : "";
    const std::size_t at = s.find("%1%");
    if (at != std::string::npos) s.replace(at, 3, name);
    return s;
  }
  // Checks with the box answered by button `press`; gives the refusal and
  // the text shown ("" when no box came up).
  bool Check(const std::string& name, bool write, BaseFile::FileMode mode, int press,
             std::string* shown) {
    PressBox(press);
    shown_.lines.clear();
    const int before = modals_;
    const bool refused = BaseFile::checkFileName("W_KV_Main", name, write, mode);
    shown->clear();
    if (modals_ != before)
      for (const std::string& line : shown_.lines) *shown += line;
    return refused;
  }

  std::string dir_, existing_;
};

TEST_F(BaseFileTest, ChecksOfNamesTheUserChose) {
  const std::string missing = dir_ + "/missing.kvs";
  const struct {
    const char* what;
    std::string name;
    bool write;
    BaseFile::FileMode mode;
    int press;  // button pressed on a box
    bool refused;
    std::string shown;  // "" no box
  } cases[] = {
      {"empty name", "", false, BaseFile::PlainFile, 1, true, Message("TX_KV_ERR_14")},
      {"empty name to write", "", true, BaseFile::DataSet, 1, true, Message("TX_KV_ERR_14")},
      {"missing file", missing, false, BaseFile::PlainFile, 1, true,
       Message("TX_KV_ERR_704", missing)},
      {"missing data set", missing, false, BaseFile::DataSet, 1, true,
       Message("TX_KV_ERR_221", missing)},
      {"existing file", existing_, false, BaseFile::PlainFile, 1, false, ""},
      {"trailing backslash", existing_ + "\\", false, BaseFile::DataSet, 1, false, ""},
      {"new file", missing, true, BaseFile::PlainFile, 1, false, ""},
      {"overwrite: yes", existing_, true, BaseFile::PlainFile, 1, false,
       Message("TX_KV_QUE_2", existing_)},
      {"overwrite: no", existing_, true, BaseFile::DataSet, 2, true,
       Message("TX_KV_QUE_2", existing_)},
      {"new file in a missing folder", dir_ + "/none/new.kvs", true, BaseFile::PlainFile, 1, true,
       Message("TX_KV_ERR_322")},
      {"folder as data set", dir_, false, BaseFile::DataSet, 1, true,
       Message("TX_KV_ERR_359", dir_)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string shown;
    EXPECT_EQ(Check(c.name, c.write, c.mode, c.press, &shown), c.refused);
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));  // a check creates nothing
  EXPECT_TRUE(BaseFile::fileIsNew(missing));
  EXPECT_FALSE(BaseFile::fileIsNew(existing_));
}

TEST_F(BaseFileTest, FlatChecksGiveOneForARefusal) {
  const std::string missing = dir_ + "/missing.kvs";
  PressBox(2);  // "No" to the overwrite question
  EXPECT_EQ(KV_FileIsNotReadable("W_KV_Main", existing_.c_str()), 0);
  EXPECT_EQ(KV_FileIsNotReadable("W_KV_Main", missing.c_str()), 1);
  EXPECT_EQ(KV_FileIsNotReadable("W_KV_Main", nullptr), 1);
  EXPECT_EQ(KV_FileIsNotWriteable("W_KV_Main", missing.c_str()), 0);
  EXPECT_EQ(KV_FileIsNotWriteable("W_KV_Main", existing_.c_str()), 1);
  EXPECT_EQ(KV_DataSetIsNotReadable("W_KV_Main", missing.c_str()), 1);
  EXPECT_EQ(KV_DataSetIsNotReadable(nullptr, existing_.c_str()), 0);
  EXPECT_EQ(KV_DataSetIsNotWriteable("W_KV_Main", missing.c_str()), 0);
}

// Files the user may not read or write, and a folder nothing may be added to.
TEST_F(BaseFileTest, RefusedPermissions) {
  const std::string unreadable = dir_ + "/unreadable.kvs", readOnly = dir_ + "/readonly.txt";
  const std::string closed = dir_ + "/closed";
  for (const std::string& name : {unreadable, readOnly}) {
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(mkdir(closed.c_str(), 0555), 0);
  const bool ran = korvel_test::RunUnprivileged({dir_}, [&] {
    std::string shown;
    EXPECT_TRUE(Check(unreadable, false, BaseFile::PlainFile, 1, &shown));
    EXPECT_EQ(shown, Message("TX_KV_ERR_322"));
    EXPECT_TRUE(Check(unreadable, false, BaseFile::DataSet, 1, &shown));
    EXPECT_EQ(shown, Message("TX_KV_ERR_359", unreadable));
    // Refused before any question about overwriting.
    EXPECT_TRUE(Check(readOnly, true, BaseFile::PlainFile, 1, &shown));
    EXPECT_EQ(shown, Message("TX_KV_ERR_322"));
    EXPECT_FALSE(Check(readOnly, false, BaseFile::PlainFile, 1, &shown));
    EXPECT_TRUE(Check(closed + "/new.kvs", true, BaseFile::DataSet, 1, &shown));
    EXPECT_EQ(shown, Message("TX_KV_ERR_359", closed + "/new.kvs"));
  });
  EXPECT_TRUE(ran);
}

}  // namespace KORVEL_UNITY_ID
