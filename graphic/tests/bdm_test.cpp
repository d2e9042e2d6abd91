// Dialog access: typed values, strings and their buffers, lists, windows,
// the busy cursor, error texts, the callback dump and external events.
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "graphic/tests/bdm_fixture.h"
#include "platform/gl/kgl.h"

namespace KORVEL_UNITY_ID {

TEST_F(BdmTest, StringsTrimAndShareTheirBuffers) {
  DM_ID padded = Id("TX_Padded"), log = Id("TX_Log"), tf = Id("W_Main.TF_Table");
  char* a = BdmGetString(padded, DMA_text, 0);
  EXPECT_STREQ(a, "two blanks");
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  // The index form strips leading blanks only.
  ASSERT_EQ(BdmSetStringIdx(tf, DMA_content, 1, 2, "  two blanks  "), 0);
  EXPECT_STREQ(BdmGetStringIdx(tf, DMA_content, 1, 2), "two blanks  ");
  // Consecutive reads share buffer A: the first result is overwritten.
  a = BdmGetString(log, DMA_text, 0);
  char* b = BdmGetString(Id("W_Main.LB_Single"), DMA_content, 2);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a, "beta");
  // Growth: to the text's length plus 2, never back.
  EXPECT_EQ(BdmStringBufferSize('A'), 20u);
  const std::string longText(50, 'x');
  ASSERT_EQ(BdmSetString(log, DMA_text, 0, longText.c_str()), 0);
  EXPECT_EQ(BdmGetString(log, DMA_text, 0), longText);
  EXPECT_EQ(BdmStringBufferSize('A'), 52u);
  BdmGetString(padded, DMA_text, 0);
  EXPECT_EQ(BdmStringBufferSize('A'), 52u);
  // A failed read gives the empty string, never a stale one.
  char* failed = BdmGetString(Id("W_Main"), DMA_width, 0);
  ASSERT_NE(failed, nullptr);
  EXPECT_STREQ(failed, "");
  EXPECT_EQ(GetBSXresult(), BDM_E_DM);
}

TEST_F(BdmTest, TypedReadsAndWrites) {
  DM_ID main = Id("W_Main"), cb = Id("W_Main.CB_Flag"), tf = Id("W_Main.TF_Table");
  // Any non-zero boolean is written as 1.
  ASSERT_EQ(BdmSetBoolean(cb, DMA_active, 0, 7), 0);
  DM_Value raw{};
  raw.type = DT_boolean;
  ASSERT_TRUE(DM_GetValue(cb, DMA_active, 0, &raw, 0));
  EXPECT_EQ(raw.value.boolean, 1);
  EXPECT_EQ(BdmGetBoolean(cb, DMA_active, 0), 1);
  ASSERT_EQ(BdmSetInteger(main, DMA_height, 0, 123), 0);
  EXPECT_EQ(BdmGetInteger(main, DMA_height, 0), 123);
  ASSERT_EQ(BdmSetEnum(Id("setup"), DMA_language, 0, 1), 0);
  EXPECT_EQ(BdmGetEnum(Id("setup"), DMA_language, 0), 1);
  ASSERT_EQ(BdmSetColor(main, DMA_bgc, 0, Id("BgcObjectActive")), 0);
  ASSERT_EQ(BdmSetFont(main, DMA_font, 0, Id("F_Fixed")), 0);
  ASSERT_EQ(BdmSetFunction(Id("W_Main.C_Other"), DMA_canvasfunc, 0, Id("KV_Canvas")), 0);
  ASSERT_EQ(BdmSetObject(Id("W_Main.I_Logo"), DMA_picture, 0, Id("W_Main.I_Logo")), 0);
  EXPECT_EQ(BdmGetObject(Id("W_Main.I_Logo"), DMA_picture, 0), Id("W_Main.I_Logo"));
  EXPECT_EQ(BdmGetClass(main), DMC_window);
  EXPECT_EQ(BdmGetClass(dialog_), DMC_dialog);
  EXPECT_EQ(BdmGetClass(Id("W_Main.LB_Single")), DMC_listbox);
  EXPECT_EQ(BdmGetClass(Id("W_Main.I_Logo")), DMC_image);
  ASSERT_EQ(BdmSetOverrideCursor(Id("Arrow")), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), Id("Arrow"));
  // Table cells and the active cell by two-part index.
  ASSERT_EQ(BdmSetStringIdx(tf, DMA_content, 3, 2, "cell"), 0);
  EXPECT_STREQ(BdmGetStringIdx(tf, DMA_content, 3, 2), "cell");
  ASSERT_EQ(BdmSetTFActiveitem(tf, 2, 1), 0);
  DM_UInt row = 0, col = 0;
  ASSERT_EQ(BdmGetTFActiveitem(tf, &row, &col), 0);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(col, 1u);
  // Failures: set -1 and get 0, both with BDM_E_DM.
  EXPECT_EQ(BdmSetInteger(main, DMA_title, 0, 5), -1);
  EXPECT_EQ(GetBSXresult(), BDM_E_DM);
  EXPECT_EQ(BdmGetInteger(main, DMA_title, 0), 0);
  EXPECT_EQ(GetBSXresult(), BDM_E_DM);
  EXPECT_EQ(BdmSetStringIdx(tf, DMA_content, 4, 1, "x"), -1);
  EXPECT_EQ(BdmGetTFActiveitem(main, &row, &col), -1);
  // Paths: found with code 1, missing with 0 and BDM_E_DM.
  EXPECT_EQ(BdmGetObjectID(0, 0, "W_Main.GB_Outer"), Id("W_Main.GB_Outer"));
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(BdmGetObjectID(dialog_, Id("W_Main"), "GB_Outer.GB_Inner"),
            Id("W_Main.GB_Outer.GB_Inner"));
  EXPECT_EQ(BdmGetObjectID(0, 0, "W_Main.NoSuchObject"), 0u);
  EXPECT_EQ(GetBSXresult(), BDM_E_DM);
}

TEST_F(BdmTest, ListBoxesAndOptionMenus) {
  DM_ID single = Id("W_Main.LB_Single"), multi = Id("W_Main.LB_Multi"),
        empty = Id("W_Main.LB_Empty");
  struct Search {
    DM_ID object;
    bool menu;
    const char* text;
    int index;
    BsxResult code;
  } searches[] = {
      {single, false, "alpha", 1, BSX_NORMAL},  // stored as " alpha ", found trimmed
      {single, false, " alpha ", 0, BDM_E_NOTFOUND},
      {single, false, "gamma", 3, BSX_NORMAL},
      {single, false, "Gamma", 0, BDM_E_NOTFOUND},
      {empty, false, "x", 0, BDM_E_NOTFOUND},
      {Id("W_Main.OM_Choice"), true, "Green", 2, BSX_NORMAL},
      {Id("W_Main.OM_Choice"), true, "Black", 0, BDM_E_NOTFOUND},
      {Id("W_Main"), false, "x", -1, BDM_E_DM},
  };
  for (const Search& s : searches) {
    int got = s.menu ? BdmGetMTIndex(s.object, s.text) : BdmGetLBIndex(s.object, s.text);
    EXPECT_EQ(got, s.index) << s.text;
    EXPECT_EQ(GetBSXresult(), s.code) << s.text;
  }
  EXPECT_EQ(BdmAppLBEntry(empty, "first"), 1);
  EXPECT_EQ(BdmAppLBEntry(empty, "second"), 2);
  EXPECT_EQ(BdmGetLBIndex(empty, "second"), 2);
  // Deleting the middle item keeps the first and the third in order.
  ASSERT_EQ(BdmDelLBEntry(single, 2), 0);
  EXPECT_EQ(BdmGetInteger(single, DMA_itemcount, 0), 2);
  EXPECT_STREQ(BdmGetString(single, DMA_content, 1), "alpha");
  EXPECT_STREQ(BdmGetString(single, DMA_content, 2), "gamma");
  // The last one only lowers the count; one past the end is refused.
  EXPECT_EQ(BdmDelLBEntry(single, 3), -1);
  EXPECT_EQ(GetBSXresult(), BDM_E_BADIDX);
  EXPECT_EQ(BdmDelLBEntry(single, 0), -1);
  ASSERT_EQ(BdmDelLBEntry(single, 2), 0);
  EXPECT_EQ(BdmGetInteger(single, DMA_itemcount, 0), 1);
  EXPECT_STREQ(BdmGetString(single, DMA_content, 1), "alpha");
  // Active items.
  EXPECT_EQ(BdmGetLBActiveitem(multi), 3);  // items 3 and 5 are active
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(BdmGetLBActiveCount(multi), 2);
  ASSERT_EQ(BdmSetLBActiveitem(multi, 3, 0), 0);
  EXPECT_EQ(BdmGetLBActiveitem(multi), 5);
  ASSERT_EQ(BdmSetLBActiveitem(multi, 5, 0), 0);
  EXPECT_EQ(BdmGetLBActiveitem(multi), 0);
  EXPECT_EQ(GetBSXresult(), BDM_W_NOACTIVE);
  DM_ID lb = Id("W_Main.OM_Choice");      // single selection, nothing active
  EXPECT_EQ(BdmGetLBActiveitem(lb), -1);  // an option menu has no .multisel
  ASSERT_EQ(BdmAppLBEntry(single, "beta"), 2);
  EXPECT_EQ(BdmGetLBActiveitem(single), 0);
  EXPECT_EQ(GetBSXresult(), BDM_W_NOACTIVE);
  ASSERT_EQ(BdmSetLBActiveitem(single, 2, 1), 0);
  EXPECT_EQ(BdmGetLBActiveitem(single), 2);
  EXPECT_EQ(BdmSetLBActiveitem(single, 2, 0), -1);
  EXPECT_EQ(GetBSXresult(), BDM_E_BADPARAM);
  EXPECT_EQ(BdmGetLBActiveitem(single), 2);
  EXPECT_EQ(BdmGetLBActiveCount(single), 1);
}

TEST_F(BdmTest, ContentArraysBuiltByTheCaller) {
  DM_Content records[3] = {};
  records[0].string = StrNewF2("one", "test", __LINE__);
  records[2].string = StrNewF2("three", "test", __LINE__);
  ASSERT_TRUE(DM_SetContent(Id("W_Main.LB_Empty"), nullptr, nullptr, records, 3, 0));
  EXPECT_EQ(BdmClearLBContent(records, 3), 0);
  EXPECT_EQ(records[0].string, nullptr);
  EXPECT_EQ(records[2].string, nullptr);
  EXPECT_EQ(BdmClearLBContent(records, 0), 0);
  EXPECT_EQ(BdmGetLBIndex(Id("W_Main.LB_Empty"), "three"), 3);
}

TEST_F(BdmTest, WindowsPositionsAndCentring) {
  DM_ID main = Id("W_Main"), ok = Id("W_Main.GB_Outer.GB_Inner.PB_Ok");
  EXPECT_EQ(BdmGetWindow(main), main);
  EXPECT_EQ(GetBSXresult(), BDM_W_ISWINDOW);
  EXPECT_EQ(BdmGetWindow(ok), main);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(BdmGetWindow(Id("BgcObject")), BDM_NO_OBJECT);  // no window above it
  DM_Int x, y, w, h, flags = 0;
  ASSERT_EQ(BdmGetWindowPos(main, &x, &y, &w, &h, &flags), 0);
  EXPECT_EQ(std::vector<DM_Int>({x, y, w, h, flags}), std::vector<DM_Int>({10, 20, 200, 100, 3}));
  EXPECT_EQ(BdmGetWindowPos(main, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  SetBSXresult(BDM_E_FULL);
  EXPECT_EQ(BdmGetWindowPos(ok, &x, &y, &w, &h, &flags), -1);  // no native window
  EXPECT_EQ(GetBSXresult(), BDM_E_FULL);
  // The native window is an offscreen window of the OpenGL layer of the
  // window's size (when the layer has a display).
  void* data = nullptr;
  ASSERT_TRUE(DM_GetToolkitData(main, DMA_WinHandle, &data));
  if (kglInitialize() == KGL_OK) {
    auto* native = static_cast<KglWindow*>(static_cast<DM_ToolkitWindow*>(data)->native);
    ASSERT_EQ(kglWindowExists(native), 1);
    int cw = 0, ch = 0;
    ASSERT_EQ(kglGetClientSize(native, &cw, &ch), KGL_OK);
    EXPECT_EQ(std::vector<int>({cw, ch}), std::vector<int>({200, 100}));
  }
  // Centred on the 1280 x 1024 screen.
  ASSERT_EQ(BdmCenterObject(main, 0), 0);
  ASSERT_EQ(BdmGetWindowPos(main, &x, &y, &w, &h, nullptr), 0);
  EXPECT_EQ(std::vector<DM_Int>({x, y, w, h}), std::vector<DM_Int>({540, 462, 200, 100}));
  // Centred over another window: the canvas (20, 40, 100 x 50) in raster
  // units turned into pixels by the position write.
  DM_ID modal = Id("W_ModalA");
  ASSERT_EQ(BdmSetWindowPos(modal, 0, 0, 60, 30, 0, 0), 0);
  ASSERT_EQ(BdmCenterObject(modal, main), 0);
  ASSERT_EQ(BdmGetWindowPos(modal, &x, &y, &w, &h, nullptr), 0);
  EXPECT_EQ(std::vector<DM_Int>({x, y, w, h}), std::vector<DM_Int>({540 + 70, 462 + 35, 60, 30}));
  // A window of width 0 is not moved; flags 3 write nothing.
  ASSERT_EQ(BdmSetWindowPos(modal, 5, 6, 0, 30, 0, 0), 0);
  ASSERT_EQ(BdmCenterObject(modal, 0), 0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  ASSERT_EQ(BdmGetWindowPos(modal, &x, &y, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<DM_Int>({x, y}), std::vector<DM_Int>({5, 6}));
  ASSERT_EQ(BdmSetWindowPos(modal, 99, 99, 99, 99, 0, 3), 0);
  ASSERT_EQ(BdmGetWindowPos(modal, &x, &y, &w, &h, nullptr), 0);
  EXPECT_EQ(std::vector<DM_Int>({x, y, w, h}), std::vector<DM_Int>({5, 6, 0, 30}));
}

TEST_F(BdmTest, ScreenUpdatesAndColours) {
  DM_ID setup = Id("setup");
  ASSERT_EQ(BdmUpdateScreen(dialog_), 0);
  EXPECT_EQ(BdmGetInteger(setup, DMA_screenupdates, 0), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BdmUpdateScreen(Id("W_Main")), -1);
  EXPECT_EQ(DebugText(::testing::internal::GetCapturedStderr()),
            "BdmUpdateScreen: id is not a dialog\n");
  EXPECT_EQ(GetBSXresult(), BDM_E_DM);
  // Active and normal colours; images also get their image colours.
  DM_ID logo = Id("W_Main.I_Logo"), et = Id("W_Main.ET_Name");
  ASSERT_EQ(BdmDrawActiveObject(logo, 1), 0);
  EXPECT_EQ(BdmGetObject(logo, DMA_fgc, 0), 0u);  // read as plain object: wrong type
  DM_Value c{};
  c.type = DT_color;
  ASSERT_TRUE(DM_GetValue(logo, DMA_imagebgc, 0, &c, 0));
  EXPECT_EQ(c.value.object, Id("BgcObjectActive"));
  ASSERT_TRUE(DM_GetValue(logo, DMA_fgc, 0, &c, 0));
  EXPECT_EQ(c.value.object, Id("FgcObjectActive"));
  ASSERT_EQ(BdmDrawActiveObject(logo, 0), 0);
  ASSERT_TRUE(DM_GetValue(logo, DMA_bgc, 0, &c, 0));
  EXPECT_EQ(c.value.object, Id("BgcObject"));
  EXPECT_EQ(BdmGetInteger(setup, DMA_screenupdates, 0), 3);
  struct Case {
    int (*fn)(DM_ID, int);
    DM_Attribute attr;
    int on;
    const char* colour;
  } cases[] = {
      {BdmSetETSensitive, DMA_sensitive, 1, "BgcEdittextSensitive"},
      {BdmSetETSensitive, DMA_sensitive, 0, "BgcObject"},
      {BdmSetETEditable, DMA_editable, 1, "KV_ET_Background"},
      {BdmSetETEditable, DMA_editable, 0, "KV_ET_RO_Background"},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(k.fn(et, k.on), 0) << k.colour;
    EXPECT_EQ(BdmGetBoolean(et, k.attr, 0), k.on) << k.colour;
    ASSERT_TRUE(DM_GetValue(et, DMA_bgc, 0, &c, 0));
    EXPECT_EQ(c.value.object, Id(k.colour)) << k.colour;
  }
}

TEST_F(BdmTest, BusyCursorNestsAndForces) {
  DM_ID arrow = Id("Arrow"), hourglass = Id("Hourglass");
  ASSERT_EQ(BdmSetOverrideCursor(arrow), 0);
  // Before any busy request the default is unknown.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BdmResetBusyCursor(dialog_, 0), -1);
  EXPECT_EQ(DebugText(::testing::internal::GetCapturedStderr()),
            "BdmResetBusyCursor(): Default cursor unknown\n");
  EXPECT_EQ(GetBSXresult(), BDM_E_NOTFOUND);
  EXPECT_EQ(BdmResetBusyCursor(dialog_, 1), -1);  // the counter is back at 0
  ASSERT_EQ(BdmSetBusyCursor(dialog_), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), hourglass);
  ASSERT_EQ(BdmSetBusyCursor(dialog_), 0);
  ASSERT_EQ(BdmResetBusyCursor(dialog_, 0), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), hourglass);  // the outer request is open
  ASSERT_EQ(BdmResetBusyCursor(dialog_, 0), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), arrow);
  // Forced: after three requests one reset restores the default; the next
  // request shows the hourglass again.
  for (int k = 0; k < 3; ++k) ASSERT_EQ(BdmSetBusyCursor(0), 0);
  ASSERT_EQ(BdmResetBusyCursor(dialog_, 1), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), arrow);
  ASSERT_EQ(BdmSetBusyCursor(dialog_), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), hourglass);
  ASSERT_EQ(BdmResetBusyCursor(dialog_, 0), 0);
  EXPECT_EQ(BdmGetOverrideCursor(), arrow);
}

TEST_F(BdmTest, ErrorTextsAndReports) {
  ClearErrors();
  EXPECT_STREQ(BdmGetDMErrorString(), "[I] no idm message available");
  DM_PathToID(0, "Missing.One");
  EXPECT_STREQ(BdmGetDMErrorString(), "object not found");
  DM_PathToID(0, "Missing.One");
  DM_Value v{};
  v.type = DT_string;
  DM_GetValue(Id("W_Main"), DMA_width, 0, &v, 0);
  EXPECT_STREQ(BdmGetDMErrorString(), "object not found\nvalue type does not fit the attribute");
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  // Many errors grow buffer C to fit them all.
  for (int k = 0; k < 10; ++k) DM_PathToID(0, "Missing");
  std::string ten = BdmGetDMErrorString();
  EXPECT_EQ(ten.size(), 10 * std::strlen("object not found") + 9);
  EXPECT_GE(BdmStringBufferSize('C'), ten.size() + 1);
  DM_PathToID(0, "Missing");
  ::testing::internal::CaptureStderr();
  BdmDspDMError("restrutil", 42, "value %d", 7);
  EXPECT_EQ(DebugText(::testing::internal::GetCapturedStderr()),
            "error encountered\nBSX facility BDM(restrutil,42)\n[value 7]\nobject not found\n");
}

TEST_F(BdmTest, CallbackRecordDump) {
  DM_CallBackArgs record{};
  record.evmask =
      0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x800000;
  record.object = Id("W_Main.GB_Outer.GB_Inner.PB_Ok");
  record.accelerator = 0;
  record.index = -3;
  ::testing::internal::CaptureStderr();
  BdmDumpCallstruct(2, &record);
  std::string text = DebugText(::testing::internal::GetCapturedStderr());
  char head[64];
  std::snprintf(head, sizeof head, "0x%08lX",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&record)));
  EXPECT_EQ(text, "Dump of DM_CallBackArgs structure at " + std::string(head) +
                      "\nevbits=0x00807C1F changed activate deactivate move \nresize select "
                      "deselect dbselect key \n"
                      "start extevent \nobject=" +
                      std::to_string(record.object) +
                      " (FIXTURE.W_Main.GB_Outer.GB_Inner.PB_Ok)\naccel=0 (<null>)\n"
                      "index= -3\n");
  // Not written when its level is off.
  ::testing::internal::CaptureStderr();
  BdmDumpCallstruct(3, &record);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

std::vector<DM_CallBackArgs> g_calls;
std::string g_text;
void Record(DM_CallBackArgs* a) {
  g_calls.push_back(*a);
  if (a->argc > 1 && a->argv[1].type == DT_string) g_text = a->argv[1].value.string;
}

TEST_F(BdmTest, QueueExtEventRefusesWhatItCannotCopy) {
  g_calls.clear();
  DM_ID ok = Id("W_Main.GB_Outer.GB_Inner.PB_Ok");
  const DM_CallBackMap map[] = {{"Cb_Button", Record}};
  DM_BindCallBacks(map, 1, dialog_, 0);
  int marker = 0;
  ASSERT_EQ(BdmQueueExtEvent(ok, 4, 2048, 3001, DT_integer, -9, DT_string, "text", DT_pointer,
                             &marker, DT_index, (2 << 16) | 5),
            0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  // Nine pairs or a type outside the list: refused, nothing queued.
  EXPECT_EQ(
      BdmQueueExtEvent(ok, 9, 0, 1, DT_integer, 1, DT_integer, 2, DT_integer, 3, DT_integer, 4,
                       DT_integer, 5, DT_integer, 6, DT_integer, 7, DT_integer, 8, DT_integer, 9),
      -1);
  EXPECT_EQ(GetBSXresult(), BDM_E_BADPARAM);
  EXPECT_EQ(BdmQueueExtEvent(ok, 2, 0, 1, DT_integer, 1, DT_color, 2), -1);
  EXPECT_EQ(GetBSXresult(), BDM_E_BADPARAM);
  EXPECT_EQ(BdmQueueExtEvent(ok, -1, 0, 1), -1);
  EXPECT_EQ(DM_PendingEvents(), 1u);
  EXPECT_EQ(BdmQueueExtEvent(999999, 0, 0, 1), -1);
  EXPECT_EQ(GetBSXresult(), BDM_E_DM);
  DM_EventLoop(1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].event, 3001);
  ASSERT_EQ(g_calls[0].argc, 4u);
  EXPECT_EQ(g_calls[0].argv[0].value.integer, -9);
  EXPECT_EQ(g_text, "text");
  EXPECT_EQ(g_calls[0].argv[2].value.pointer, &marker);
  EXPECT_EQ(g_calls[0].argv[3].value.index.first, 2);
  EXPECT_EQ(g_calls[0].argv[3].value.index.second, 5);
}

}  // namespace KORVEL_UNITY_ID
