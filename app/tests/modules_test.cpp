// Plug-in modules with the test module of the build: the list's lines (all,
// another system, a missing library, a one-word line), the local module
// before the installed one, MOD_Init's answers 0 and 363, the menus a
// module adds after given entries and the dispatch of their entry function.
#include "app/shell/modules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/tests/shell_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// Drives the module loader from outside: a test writes a list file or sets an environment
// variable, calls the loader, and checks its return code, the trace the test module writes, the
// menus of the main window and the texts of message boxes. The fixture owns the temporary
// directories and the variables that point the loader at them. Menus are compared as differences,
// because those of an earlier list may still stand when the next one is read.
class ModulesTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // Each box's static texts are joined and closed with a bar, so two boxes can be told from one
    // and an empty string means that no box came up.
    answer_ = [this](DM_ID box) {
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) messages_ += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_ += "|";
    };
  }
  void List(const std::string& text) { rt_.write("KorvelModules", text); }
  std::string Trace() { return korvel_test::TempDir::read(trace_.file("trace")); }
  int Menus(const char* title) {
    int found = 0;
    DM_ID main = Id("W_KV_Main");
    const int n = BdmGetInteger(main, DMA_childcount, 0);
    for (int k = 1; k <= n; ++k) {
      DM_ID c = BdmGetObject(main, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_menu && BdmGetStringEx(c, DMA_text, 0, 0) == std::string(title))
        ++found;
    }
    return found;
  }
  // The directories come before the variables because members are built in this order and the
  // initializers below use their paths.
  korvel_test::TempDir rt_, trace_;
  korvel_test::ScopedEnv rtEnv_{"KORVEL_RT", rt_.path()};
  korvel_test::ScopedEnv binEnv_{"KORVEL_BIN", KORVEL_TEST_MODULE_DIR};
  korvel_test::ScopedEnv localEnv_{"LOCAL_DIR", std::nullopt};
  korvel_test::ScopedEnv systemEnv_{"SYSTEM", "linux"};
  korvel_test::ScopedEnv traceEnv_{"KORVEL_TEST_MODULE_TRACE", trace_.file("trace")};
  std::string messages_;
};

TEST_F(ModulesTest, ListLines) {
  EXPECT_EQ(KV_LoadModuleList(0), 0) << "no list: no modules";
  const struct {
    const char* list;
    int rc;
    const char* trace;
    int menus;
    const char* messages;
  } kCases[] = {
      {"all : test\n", 0, "init 1\n", 1, ""},
      {"other : test\n\n", 0, "", 0, ""},
      {"linux : missing\nall : test\n", 0, "init 1\n", 1, "A plug-in module could not be loaded.|"},
      {"all : ../test\n", 0, "", 0, "A plug-in module could not be loaded.|"},
      {"all : test\n# a comment\nall : test\n", 23, "init 1\n", 1, ""},
  };
  // The cases share one fixture, so trace and messages are cleared each time. The last list stops
  // at its comment line with 23: the module before it is loaded and the one after it is not, hence
  // one init and one menu.
  for (const auto& c : kCases) {
    std::remove(trace_.file("trace").c_str());
    messages_.clear();
    const int menus = Menus("Test module");
    List(c.list);
    EXPECT_EQ(KV_LoadModuleList(1), c.rc) << c.list;
    const std::string trace = Trace();
    EXPECT_EQ(trace.substr(0, trace.find("point")), c.trace) << c.list;
    EXPECT_EQ(Menus("Test module") - menus, c.menus) << c.list;
    EXPECT_EQ(messages_, c.messages) << c.list;
  }
  // The module called the plug-in interface: a point of its own.
  EXPECT_NE(Trace().find("point "), std::string::npos);
  EXPECT_EQ(Trace().find("(none)"), std::string::npos);
  korvel_test::ScopedEnv unset("SYSTEM", std::nullopt);
  EXPECT_EQ(KV_LoadModuleList(0), 23);
}

TEST_F(ModulesTest, InitAnswers363LeavesNoTrace) {
  korvel_test::ScopedEnv answer("KORVEL_TEST_MODULE_INIT", "363");
  const int loaded = KV_LoadedModuleCount();
  EXPECT_EQ(KV_LoadModule("test", 0), 0);
  EXPECT_EQ(KV_LoadedModuleCount(), loaded);
  EXPECT_EQ(Menus("Test module"), 0);
  // 363 counts as success without keeping the module, while another non-zero answer such as 5
  // makes the load fail with 294.
  korvel_test::ScopedEnv failing("KORVEL_TEST_MODULE_INIT", "5");
  EXPECT_EQ(KV_LoadModule("test", 0), 294);
  EXPECT_EQ(KV_LoadedModuleCount(), loaded);
}

TEST_F(ModulesTest, TheLocalModuleWins) {
  korvel_test::TempDir local;
  ASSERT_EQ(std::system(("mkdir -p '" + local.path() +
                         "/modules' && cp '" KORVEL_TEST_MODULE_DIR "/modules/mod_test.so' '" +
                         local.path() + "/modules/'")
                            .c_str()),
            0);
  local.write("KorvelModules", "all : test\n");
  List("all : missing\n");
  korvel_test::ScopedEnv env("LOCAL_DIR", local.path());
  testing::internal::CaptureStdout();
  EXPECT_EQ(KV_LoadModuleList(0), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Using local module file\n\n" + local.path() + "/modules/mod_test.so\n\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(messages_, "") << "the local list is read, not the installed one";
  // The loader's argument reaches the module: 0 gives "init 0" here, 1 gives "init 1" in
  // ListLines.
  EXPECT_EQ(Trace().substr(0, 7), "init 0\n");
}

// The entry function takes no argument, so the test passes its answer through this variable.
int g_entryAnswer = 0;
int EntryFunction() { return g_entryAnswer; }

TEST_F(ModulesTest, MenusAfterGivenEntriesAndTheirDispatch) {
  DM_ID main = Id("W_KV_Main");
  DM_ID menu = 0, first = 0, second = 0, middle = 0, ruler = 0, front = 0;
  ASSERT_EQ(KV_CreateMenu(main, Id("W_KV_Main.M_Edit"), "Plug-in", &menu), 0);
  DM_UInt edit = 1;
  while (BdmGetObject(main, DMA_child, edit) != Id("W_KV_Main.M_Edit")) ++edit;
  EXPECT_EQ(BdmGetObject(main, DMA_child, edit + 1), menu) << "directly after M_Edit";
  // An entry of 0 appends, a child of the menu puts the new item directly after it, and an entry
  // from another menu, here M_Edit, puts it first.
  ASSERT_EQ(KV_CreateMenuItem(menu, 0, "First", EntryFunction, &first), 0);
  ASSERT_EQ(KV_CreateMenuItem(menu, 0, "Second", EntryFunction, &second), 0);
  ASSERT_EQ(KV_CreateMenuItem(menu, first, "Middle", EntryFunction, &middle), 0);
  ASSERT_EQ(KV_CreateHorizontalRuler(menu, middle, &ruler), 0);
  ASSERT_EQ(KV_CreateMenuItem(menu, Id("W_KV_Main.M_Edit"), "Front", EntryFunction, &front), 0);
  std::string order;
  for (int k = 1; k <= BdmGetInteger(menu, DMA_childcount, 0); ++k)
    order += std::string(BdmGetStringEx(BdmGetObject(menu, DMA_child, k), DMA_text, 0, 0)) + ",";
  EXPECT_EQ(order, "Front,First,Middle,----------,Second,");
  EXPECT_EQ(KV_CreateMenu(0, 0, "x", &menu), 1);

  g_entryAnswer = 0;
  EXPECT_EQ(KV_InvokeModuleEntryFunc(middle), 1);
  EXPECT_EQ(messages_, "");
  // The dispatcher returns 1 for either answer; the non-zero one shows up only as a message box.
  g_entryAnswer = 23;
  EXPECT_EQ(KV_InvokeModuleEntryFunc(middle), 1);
  EXPECT_EQ(messages_.substr(0, 14), "Internal error");
}

}  // namespace KORVEL_UNITY_ID
