// The option modules' tests: the program's dialog with an options window
// and the texts those modules show, and a recorder of the message boxes.
#ifndef KORVEL_APP_TESTS_OPTIONS_FIXTURE_H
#define KORVEL_APP_TESTS_OPTIONS_FIXTURE_H

#include "korvel_source_dir.h"
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "graphic/bdm.h"
#include "platform/dialog/dm.h"
#include "testsupport/dialog_files.h"

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
    const std::string path = korvel_test::ShippedDialogDir() + "/korvel.dlg";
    std::ifstream in(path);
    std::stringstream main;
    main << in.rdbuf();
    std::string text = main.str();
    // Our objects go in where the shipped dialog does not have them yet.
    const std::string shipped = korvel_test::ShippedDialogText();
    std::string extra;
    for (const auto& [name, xml] : Extras())
      if (shipped.find("name=\"" + std::string(name) + "\"") == std::string::npos) extra += xml;
    const std::size_t end = text.rfind("</dialog>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, extra);
    // Named by its path, so that its included files are found.
    dialog_ = DM_LoadDialogText(text.data(), text.size(), path.c_str());
    ASSERT_NE(dialog_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    ASSERT_EQ(KV_GetDialogID(), dialog_);
    DM_SetAnswerer(&OptionsTest::Answer, this);
  }
  void TearDown() override {
    DM_SetAnswerer(nullptr, nullptr);
    DM_ShutDown();
  }

  static std::vector<std::pair<const char*, std::string>> Extras() {
    auto text = [](const char* name, const char* value) {
      return std::make_pair(name, std::string("<text name=\"") + name + "\">" + value + "</text>");
    };
    return {
        {"W_KV_Options",
         "<window name=\"W_KV_Options\" visible=\"false\">"
         "<groupbox name=\"GB_OptMisc\">"
         "<groupbox name=\"GB_Wsp3DFrontClip\"><edittext name=\"ET_Value\"/>"
         "<statictext name=\"ST_Limit\"/></groupbox>"
         "<groupbox name=\"GB_Wsp3DBackClip\"><edittext name=\"ET_Value\"/>"
         "<statictext name=\"ST_Limit\"/></groupbox></groupbox>"
         "<groupbox name=\"GB_OptManVisCircles\">"
         "<groupbox name=\"GB_SharpSight\"><edittext name=\"ET_Value\"/></groupbox>"
         "<groupbox name=\"GB_OptimumSight\"><edittext name=\"ET_Value\"/></groupbox>"
         "<groupbox name=\"GB_MaximumSight\"><edittext name=\"ET_Value\"/></groupbox>"
         "</groupbox></window>"},
        {"W_KV_Comfort", "<window name=\"W_KV_Comfort\" visible=\"false\"/>"},
        text("TX_KV_FrontClipPlane", "Front clip plane"),
        text("TX_KV_FrontClipLimit", "(min. %1% mm)"),
        text("TX_KV_BackClipPlane", "Back clip plane"),
        text("TX_KV_BackClipLimit", "(max. %1% mm)"),
        text("TX_KV_ERR_452", "The value %1% was corrected."),
        text("TX_KV_ERR_508", "Please enter a number."),
        text("TX_KV_ERR_470", "The angle %1% is outside the allowed range."),
        text("TX_KV_ERR_471", "The angles must increase from sharp to maximum sight."),
    };
  }

  DM_ID Id(const char* path) { return DM_DialogPathToID(dialog_, 0, path); }
  std::string Content(const char* path) { return BdmGetStringEx(Id(path), DMA_content, 0, 0); }
  // Types `text` into the edit text (as the view would) and reports it.
  void Enter(const char* path, const char* text) { BdmSetString(Id(path), DMA_content, 0, text); }

  // Every box shown: its text lines joined by newlines.
  static void Answer(DM_ID box, void* self) {
    auto* t = static_cast<OptionsTest*>(self);
    std::string lines;
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) lines += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    t->boxes_.push_back(lines);
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  }

  DM_ID dialog_ = 0;
  std::vector<std::string> boxes_;
};

#endif  // KORVEL_APP_TESTS_OPTIONS_FIXTURE_H
