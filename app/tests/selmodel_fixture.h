// The selection models' tests: the scene fixture with the selection
// framework reaching the display records, entries made from the dialog's
// models in a shown window, and what the models' callbacks received.
#ifndef KORVEL_APP_TESTS_SELMODEL_FIXTURE_H
#define KORVEL_APP_TESTS_SELMODEL_FIXTURE_H

#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/select.h"

// Gives tests of selection models a scene in which entries can be created, filled in and clicked
// for, with a log of what the entries report back. Setup hands the selection framework a lookup
// into the display records before initialising it; a test then makes entries inside the shown
// window. The static callback helpers append to the shared calls_, which setup empties because it
// outlives the single test.
struct ModelCalls {
  std::vector<std::string> order;  // "pre", "point", "direction", "name", "error", "cancel"
  std::vector<std::vector<double>> values;
  std::vector<int> errors;
  std::vector<int> cancels;
  std::vector<std::string> names;
};

class SelModelScene : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A failed assertion in the base setup only returns from that function, so the failure has to
    // be asked for before the scene is used.
    if (HasFatalFailure()) return;
    calls_ = ModelCalls{};
    KV_SelectSetGraphLookup(&SelModelScene::Lookup);
    ASSERT_EQ(KV_SelectInit(), 0);
    KV_SelectClear();
    window_ = T("W_Shown");
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    KV_SelectInit();
    KV_SelectClear();
    KV_SelectSetGraphLookup(nullptr);
    WorkspaceSceneTest::TearDown();
  }
  static void* Lookup(int kind, int graph) {
    if (kind == KV_SELECT_MANIKIN) return KV_DisplayManikinRecord(graph);
    if (kind == KV_SELECT_ENVIRONMENT) return KV_DisplayEnvironmentRecord(graph);
    return nullptr;
  }
  // An entry made from the model, in the shown test window.
  DM_ID Entry(const char* model) {
    const DM_ID m = Id(model);
    EXPECT_NE(m, 0u) << model;
    const DM_ID e = DM_CreateObject(m, window_, 0);
    EXPECT_NE(e, 0u) << model;
    return e;
  }
  std::string Text(DM_ID entry, const char* path) {
    return BdmGetStringEx(DM_PathToID(entry, path), DMA_content, 0, 0);
  }
  void SetText(DM_ID entry, const char* path, const char* text) {
    BdmSetString(DM_PathToID(entry, path), DMA_content, 0, text);
  }
  bool Visible(DM_ID entry, const char* path) {
    return BdmGetBoolean(DM_PathToID(entry, path), DMA_visible, 0) != 0;
  }
  void ClickOn(const t3DPoint& p, DM_UInt flags = 0) {
    const float world[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
    ClickAt(workspace_, world, flags);
  }

  static ModelCalls calls_;
  // Coordinates are stored only here while order also takes errors and cancels, so the indexes
  // differ: if order reads point, error, point, the second point is values[1].
  static void Values(const char* what, const double* v) {
    calls_.order.push_back(what);
    calls_.values.push_back({v[0], v[1], v[2]});
  }
  static void Error(int number, void*) {
    calls_.order.push_back("error");
    calls_.errors.push_back(number);
  }
  static void Cancelled(int byCall, void*) {
    calls_.order.push_back("cancel");
    calls_.cancels.push_back(byCall);
  }
  DM_ID window_ = 0;
};
// Inline, so that several test sources can include this header without defining the variable
// twice.
inline ModelCalls SelModelScene::calls_;

#endif  // KORVEL_APP_TESTS_SELMODEL_FIXTURE_H
