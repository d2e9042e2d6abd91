// The common data-set file selection: the data sets of the chosen type
// listed by name, the chosen one's preview file shown (else the no-preview
// picture), the chosen path returned on OK and nothing on cancel, and the
// path built from the window's directory.
#include "app/toolkit/kvcommonfsb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvpreview.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// The window's rules call these as the program binds them.
DM_Boolean SelectCall(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  const int item =
      argc > 0 && argv[0].type == DT_integer ? static_cast<int>(argv[0].value.integer) : 0;
  const int rc = KV_Preview(item);
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = rc;
  }
  return DM_TRUE;
}
DM_Boolean SetTypeCall(DM_UInt, const DM_Value*, DM_Value* retval) {
  const int rc = KV_NGCommonFSBSetType();
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = rc;
  }
  return DM_TRUE;
}
const DM_FuncMap kRuleCalls[] = {{"KV_Preview", SelectCall, nullptr},
                                 {"KV_NGCommonFSBSetType", SetTypeCall, nullptr}};

class CommonFsb : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    DM_BindFunctions(kRuleCalls, 2, 0, 0, 0);
    dir_.write("b.pos", "");
    dir_.write("a.POS", "");
    // A picture of one pixel.
    dir_.write("b.GIF", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                    "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                                    "\x01\x00\x00\x02\x02"
                                    "D\x01\x00;",
                                    43));
    dir_.write("c.SAT", "");
    dir_.write("notes.txt", "");
  }
  DM_ID W(const char* path) { return DM_PathToID(Id("W_KV_NGCommonFSB"), path); }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    const DM_ID list = W("LB_Files");
    for (int k = 1; k <= BdmGetInteger(list, DMA_itemcount, 0); ++k)
      out.push_back(BdmGetStringEx(list, DMA_content, static_cast<DM_UInt>(k), 0));
    return out;
  }
  std::string PictureFile() {
    const char* s =
        BdmGetStringEx(W("GB_Preview.BI_Preview"), KV_GetUserAttribute(".picturefile"), 0, 0);
    return s ? s : "";
  }
  // Records the list, selects its item `item` (0: none) and presses
  // `button`.
  void Choose(int item, const char* button) {
    answer_ = [this, item, button](DM_ID) {
      listed_ = Listed();
      if (item) DM_QueueEvent(W("LB_Files"), DM_EV_select, item);
      DM_QueueEvent(W(button), DM_EV_select, 0);
    };
  }
  // What the window shows once it is closed: the name and the preview file.
  void Shown() {
    picture_ = PictureFile();
    name_ = BdmGetStringEx(W("ET_FileToOpen"), DMA_content, 0, 0);
  }

  korvel_test::TempDir dir_;
  std::vector<std::string> listed_;
  std::string picture_, name_;
};

TEST_F(CommonFsb, ListsTheTypesDataSetsShowsThePreviewAndReturnsTheChoice) {
  char path[256];
  Choose(2, "PB_Ok");
  ASSERT_EQ(KV_NGCommonFileSelect(DST_POSTURE, dir_.path().c_str(), path, sizeof path), 0);
  Shown();
  EXPECT_EQ(listed_, (std::vector<std::string>{"a.POS", "b.pos"}));
  EXPECT_EQ(name_, "b.pos");
  EXPECT_EQ(picture_, dir_.file("b.GIF"));
  EXPECT_EQ(std::string(path), dir_.file("b.pos"));

  // The first data set is chosen on opening; it has no preview file.
  Choose(0, "PB_Ok");
  ASSERT_EQ(KV_NGCommonFileSelect(DST_POSTURE, dir_.path().c_str(), path, sizeof path), 0);
  Shown();
  EXPECT_EQ(name_, "a.POS");
  EXPECT_EQ(picture_, "");
  EXPECT_EQ(BdmGetObject(W("GB_Preview.BI_Preview"), DMA_picture, 0), Id("TI_KV_NoPreview"));
  EXPECT_EQ(std::string(path), dir_.file("a.POS"));

  // Geometry archives; cancel leaves the buffer alone.
  std::snprintf(path, sizeof path, "kept");
  Choose(1, "PB_Cancel");
  EXPECT_EQ(KV_NGCommonFileSelect(DST_GEOMETRY, dir_.path().c_str(), path, sizeof path), 1);
  EXPECT_EQ(listed_, std::vector<std::string>{"c.SAT"});
  EXPECT_EQ(BdmGetInteger(W("MT_DataSetType"), DMA_activeitem, 0), 2);
  EXPECT_STREQ(path, "kept");
}

TEST_F(CommonFsb, TheTypeMenuRelistsAndRefusesOtherTypes) {
  char path[256];
  answer_ = [this](DM_ID) {
    DM_QueueEvent(W("MT_DataSetType"), DM_EV_select, 2);
    DM_QueueEvent(W("PB_Ok"), DM_EV_select, 0);
  };
  ASSERT_EQ(KV_NGCommonFileSelect(DST_POSTURE, dir_.path().c_str(), path, sizeof path), 0);
  EXPECT_EQ(Listed(), std::vector<std::string>{"c.SAT"});
  EXPECT_EQ(std::string(path), dir_.file("c.SAT"));
  EXPECT_EQ(KV_NGCommonFileSelect(DST_TASK, dir_.path().c_str(), path, sizeof path), 3);
  EXPECT_EQ(KV_NGCommonFileSelect(DST_POSTURE, nullptr, path, sizeof path), 3);
  // An empty directory: no name, and OK accepts nothing.
  korvel_test::TempDir empty;
  Choose(0, "PB_Ok");
  EXPECT_EQ(KV_NGCommonFileSelect(DST_POSTURE, empty.path().c_str(), path, sizeof path), 1);
  Shown();
  EXPECT_TRUE(listed_.empty());
  EXPECT_EQ(picture_, "");
}

TEST_F(CommonFsb, SelectedPathFromTheWindowsDirectory) {
  char path[256];
  Choose(2, "PB_Cancel");
  KV_NGCommonFileSelect(DST_POSTURE, dir_.path().c_str(), path, sizeof path);
  // The name field still names b.pos.
  EXPECT_EQ(KV_GetCurrentSelectedPath(path, sizeof path, 1), 0);
  EXPECT_EQ(std::string(path), dir_.file("b.pos"));
  char small[4];
  EXPECT_EQ(KV_GetCurrentSelectedPath(small, sizeof small, 0), 2);
  EXPECT_EQ(KV_GetCurrentSelectedPath(nullptr, 10, 0), 3);
  BdmSetString(W("ET_FileToOpen"), DMA_content, 0, "gone.pos");
  EXPECT_EQ(KV_GetCurrentSelectedPath(path, sizeof path, 0), 0);
  EXPECT_EQ(KV_GetCurrentSelectedPath(path, sizeof path, 1), 2);
  BdmSetString(W("ET_FileToOpen"), DMA_content, 0, "");
  EXPECT_EQ(KV_GetCurrentSelectedPath(path, sizeof path, 0), 1);
}

}  // namespace KORVEL_UNITY_ID
