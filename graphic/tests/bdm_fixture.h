// The dialog-access tests' fixture: the dialog manager with the fixture
// dialog of platform/dialog/tests, and a reader of the debug output.
#ifndef KORVEL_GRAPHIC_TESTS_BDM_FIXTURE_H
#define KORVEL_GRAPHIC_TESTS_BDM_FIXTURE_H

#include "korvel_source_dir.h"
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/bsxresult.h"
#include "base/dbg.h"
#include "graphic/bdm.h"

class BdmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/platform/dialog/tests/fixture.dlg";
    dialog_ = DM_LoadDialog(path.c_str(), 0);
    ASSERT_NE(dialog_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    DbgSetDebugLevel("2,10,20");
  }
  void TearDown() override { DM_ShutDown(); }
  DM_ID Id(const char* path) { return DM_DialogPathToID(dialog_, 0, path); }
  // Drops the pending dialog-manager errors.
  static void ClearErrors() {
    DM_ErrorCode codes[64];
    while (DM_QueryError(codes, 64, 0)) {
    }
  }
  // The texts of captured debug output without the 12-character line heads.
  static std::string DebugText(const std::string& captured) {
    std::istringstream in(captured);
    std::string line, out;
    while (std::getline(in, line))
      out += (line.size() > 12 ? line.substr(12) : std::string()) + "\n";
    return out;
  }
  DM_ID dialog_ = 0;
};

#endif  // KORVEL_GRAPHIC_TESTS_BDM_FIXTURE_H
