// The force editor against a kernel double that keeps forces and support
// points: tables, arrows, editing, deleting, the file and its errors.
#include "app/geometry/forceedit.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/macroplay.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"
#include "base/memory.h"
#include "graphic/kdsvect3d.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_points.h"

namespace KORVEL_UNITY_ID {

// Forces and support points as a kernel that keeps them would.
struct KernelDouble {
  struct Force {
    long bodyPoint;
    t3DVector f;
  };
  std::map<long, Force> forces;
  std::vector<long> supports;
  long next = 100;
};
KernelDouble* gDouble = nullptr;

long GetForces(long, tForceList* out) {
  const int n = static_cast<int>(gDouble->forces.size());
  out->count = n;
  out->bodyPointIds = static_cast<long*>(MemAlloc0F2((n + 1) * sizeof(long), __FILE__, __LINE__));
  out->forces =
      static_cast<t3DVector*>(MemAlloc0F2((n + 1) * sizeof(t3DVector), __FILE__, __LINE__));
  out->forceIds = static_cast<long*>(MemAlloc0F2((n + 1) * sizeof(long), __FILE__, __LINE__));
  int k = 0;
  for (const auto& f : gDouble->forces) {
    out->forceIds[k] = f.first;
    out->bodyPointIds[k] = f.second.bodyPoint;
    out->forces[k] = f.second.f;
    ++k;
  }
  return 0;
}
long DefineForce(long, long bodyPoint, const t3DVector* f, long* id) {
  *id = gDouble->next++;
  gDouble->forces[*id] = {bodyPoint, *f};
  return 0;
}
long DeleteForce(long, long id) { return gDouble->forces.erase(id) ? 0 : 1; }
long GetSupports(long, tIDList* out) {
  const int n = static_cast<int>(gDouble->supports.size());
  out->count = n;
  out->ids = static_cast<long*>(MemAlloc0F2((n + 1) * sizeof(long), __FILE__, __LINE__));
  for (int k = 0; k < n; ++k) out->ids[k] = gDouble->supports[k];
  return 0;
}
long DefineSupport(long, long bodyPoint, long* id) {
  gDouble->supports.push_back(bodyPoint);
  *id = bodyPoint;
  return 0;
}
long DeleteSupport(long, long id) {
  for (auto it = gDouble->supports.begin(); it != gDouble->supports.end(); ++it)
    if (*it == id) {
      gDouble->supports.erase(it);
      return 0;
    }
  return 1;
}

class ForceEditTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    gDouble = &double_;
    static const tForceKernel kDouble{GetForces,   DefineForce,   DeleteForce,
                                      GetSupports, DefineSupport, DeleteSupport};
    KV_ForceEditSetKernel(&kDouble);
    static const DM_FuncMap kFunctions[] = {
        {"KV_ForceEditForceModified", Two<KV_ForceEditForceModified>, nullptr},
        {"KV_ForceEditSupportPointMod", Two<KV_ForceEditSupportPointMod>, nullptr},
    };
    DM_BindFunctions(kFunctions, 2, 0, 0, 0);
    forces_ = KV_FindObject("W_KV_ForceEditor.GB_Forces.TF_Forces");
    supports_ = KV_FindObject("W_KV_ForceEditor.GB_SupportPoints.TF_SupportPoints");
    ASSERT_NE(forces_, 0u);
    path_ = ::testing::TempDir() + "forces_" + std::to_string(::getpid()) + ".txt";
  }
  void TearDown() override {
    KV_ForceEditDeInit();
    KV_ForceEditSetKernel(nullptr);
    gDouble = nullptr;
    std::remove(path_.c_str());
    WorkspaceSceneTest::TearDown();
  }
  template <int (*F)(int, int)>
  static DM_Boolean Two(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
    auto arg = [&](DM_UInt i) { return i < argc ? static_cast<int>(argv[i].value.integer) : 0; };
    const int rc = F(arg(0), arg(1));
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  long Point(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), 0) << name;
    return id;
  }
  std::string Cell(DM_ID t, int r, int c) {
    const char* s =
        BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    return s ? s : "";
  }
  int Rows(DM_ID t) { return static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& text) { std::ofstream(path_) << text; }
  KernelDouble double_;
  DM_ID forces_ = 0, supports_ = 0;
  std::string path_;
};

TEST_F(ForceEditTest, TablesArrowsAndEditing) {
  long id = 0;
  const t3DVector f{3, 0, 4};
  DefineForce(man_, Point("PHPT"), &f, &id);
  long sp = 0;
  DefineSupport(man_, Point("GHZ"), &sp);
  ASSERT_EQ(KV_ForceEditInit(), 0);
  ASSERT_EQ(Rows(forces_), 3);
  EXPECT_EQ(Cell(forces_, 2, 1), "PHPT");
  EXPECT_EQ(Cell(forces_, 2, 3), "3.00, 0.00, 4.00");
  EXPECT_EQ(Cell(forces_, 3, 1), "");
  ASSERT_EQ(Rows(supports_), 3);
  EXPECT_EQ(Cell(supports_, 2, 1), "GHZ");
  // The arrow: at the body point, 10·|f| long.
  const int arrow = KV_ForceEditArrowOf(id);
  ASSERT_NE(arrow, 0);
  KDS_Vect3D v = KV_DisplayVectorRecord(arrow);
  ASSERT_NE(v, nullptr);

  // A new force in the empty row adds a row below it.
  BdmSetTFActiveitem(forces_, 3, 3);
  BdmSetStringIdx(forces_, DMA_content, 3, 1, "GHZ");
  BdmSetStringIdx(forces_, DMA_content, 3, 3, "0, 0, 1");
  ASSERT_EQ(KV_ForceEditForceModified(3, 3), 0);
  EXPECT_EQ(Rows(forces_), 4);
  EXPECT_EQ(double_.forces.size(), 2u);
  // Editing the first force's vector replaces it: the row keeps its place
  // and holds the new identifier; the old arrow is gone.
  BdmSetStringIdx(forces_, DMA_content, 2, 3, "1 2 2");
  ASSERT_EQ(KV_ForceEditForceModified(2, 3), 0);
  EXPECT_EQ(double_.forces.count(id), 0u);
  const long replaced = static_cast<long>(BdmGetIntegerIdx(forces_, DMA_userdata, 2, 1));
  EXPECT_NE(replaced, id);
  EXPECT_EQ(KV_ForceEditArrowOf(id), 0) << "the replaced force's arrow is removed";
  EXPECT_NE(KV_ForceEditArrowOf(replaced), 0);
  EXPECT_EQ(double_.forces[replaced].f.z, 2);
  // An invalid vector: 43; a name that is no body point: 38.
  BdmSetStringIdx(forces_, DMA_content, 2, 3, "1 2");
  EXPECT_EQ(KV_ForceEditForceModified(2, 3), 43);
  BdmSetStringIdx(forces_, DMA_content, 2, 1, "NOT_A_POINT");
  EXPECT_EQ(KV_ForceEditForceModified(2, 1), 38);

  // Deleting the selected force removes its arrow and row.
  ASSERT_EQ(KV_ForceEditInit(), 0);
  BdmSetBooleanIdx(forces_, DMA_active, 2, 1, 1);
  const long first = static_cast<long>(BdmGetIntegerIdx(forces_, DMA_userdata, 2, 1));
  ASSERT_EQ(KV_ForceEditDeleteForce(), 0);
  EXPECT_EQ(double_.forces.count(first), 0u);
  EXPECT_EQ(KV_ForceEditArrowOf(first), 0);
  // Closing removes the arrows of the current forces, the forces stay.
  ASSERT_EQ(KV_ForceEditDeInit(), 0);
  for (const auto& kept : double_.forces) EXPECT_EQ(KV_ForceEditArrowOf(kept.first), 0);
  EXPECT_FALSE(double_.forces.empty());
}

TEST_F(ForceEditTest, TheFileWrittenReadAndRefused) {
  long id = 0;
  const t3DVector f{1.5, -2, 0.25};
  DefineForce(man_, Point("PHPT"), &f, &id);
  long sp = 0;
  DefineSupport(man_, Point("GHZ"), &sp);
  ASSERT_EQ(KV_ForceEditInit(), 0);
  ASSERT_EQ(KV_ForceEditSaveForces(path_.c_str()), 0);
  EXPECT_EQ(Read(path_),
            "FORCES_AND_SUPPORT_POINTS_V1_0\n1\n\"H-point\", 1.500000, -2.000000, 0.250000\n1\n"
            "\"Hip centre\"\n")
      << "individual names where the rows have them";
  // Read back with Replace: the same forces and points again.
  PressBoxButton("Replace");
  ASSERT_EQ(KV_ForceEditLoadForces(path_.c_str()), 0);
  ASSERT_EQ(double_.forces.size(), 1u);
  EXPECT_EQ(double_.forces.begin()->second.f.y, -2);
  EXPECT_EQ(double_.supports, std::vector<long>{Point("GHZ")});
  // Merge adds them; Cancel reads nothing.
  PressBoxButton("Merge");
  ASSERT_EQ(KV_ForceEditLoadForces(path_.c_str()), 0);
  EXPECT_EQ(double_.forces.size(), 2u);
  PressBoxButton("Cancel");
  ASSERT_EQ(KV_ForceEditLoadForces(path_.c_str()), 0);
  EXPECT_EQ(double_.forces.size(), 2u);

  // Refusals, each after what came before it was defined.
  struct Case {
    const char* text;
    int rc;
  } cases[] = {
      {"forces_and_support_points_v1_0\n0\n0\n", 83},
      {"FORCES_AND_SUPPORT_POINTS_V1_0\n0\n0\n", 0},
      {"FORCES_AND_SUPPORT_POINTS_V1_0\n1\n\"PHPT\", 1, 2\n0\n", 83},
      {"FORCES_AND_SUPPORT_POINTS_V1_0\n1\n\"NO_SUCH_BODY_POINT\", 1, 2, 3\n0\n", 99},
      {"FORCES_AND_SUPPORT_POINTS_V1_0\n0\n1\nGHZ\n", 83},
      {"FORCES_AND_SUPPORT_POINTS_V1_0\n", 83},
  };
  for (const Case& c : cases) {
    Write(c.text);
    double_.forces.clear();
    double_.supports.clear();
    KV_ForceEditInit();
    answer_ = [](DM_ID) {};
    PressBox(1);
    EXPECT_EQ(KV_ForceEditLoadForces(path_.c_str()), c.rc) << c.text;
  }
  EXPECT_EQ(KV_ForceEditLoadForces("/nonexistent/forces.txt"), 13);

  // A name longer than 29 characters is written cut and does not map again.
  double_.forces.clear();
  double_.supports.clear();
  ASSERT_EQ(KV_ForceEditInit(), 0);
  BdmSetInteger(forces_, DMA_rowcount, 0, 3);
  BdmSetStringIdx(forces_, DMA_content, 2, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  BdmSetStringIdx(forces_, DMA_content, 2, 3, "1, 0, 0");
  ASSERT_EQ(KV_ForceEditSaveForces(path_.c_str()), 0) << "Yes to overwrite";
  EXPECT_NE(Read(path_).find("\"ABCDEFGHIJKLMNOPQRSTUVWXYZ012\","), std::string::npos);
  PressBox(1);
  EXPECT_EQ(KV_ForceEditLoadForces(path_.c_str()), 99);
}

TEST_F(ForceEditTest, AFailingSaveKeepsThePreviousFile) {
  Write("previous content\n");
  ASSERT_EQ(KV_ForceEditInit(), 0);
  // A row without a vector fails the write (204).
  BdmSetInteger(forces_, DMA_rowcount, 0, 3);
  BdmSetStringIdx(forces_, DMA_content, 2, 1, "PHPT");
  BdmSetStringIdx(forces_, DMA_content, 2, 3, "");
  PressBox(1);  // Yes, overwrite; then the error's OK
  EXPECT_EQ(KV_ForceEditSaveForces(path_.c_str()), 204);
  EXPECT_EQ(Read(path_), "previous content\n");
  std::ifstream left(path_ + ".tmp");
  EXPECT_FALSE(left.good()) << "no temporary file stays";
  // No, do not overwrite: 0 and the file unchanged.
  BdmSetStringIdx(forces_, DMA_content, 2, 3, "1 1 1");
  PressBox(2);
  EXPECT_EQ(KV_ForceEditSaveForces(path_.c_str()), 0);
  EXPECT_EQ(Read(path_), "previous content\n");
}

// Fills the stack below the caller's frame with a pattern, so that what a
// callee reads of its frame without having set it is not zero by chance.
__attribute__((noinline)) void DirtyStack() {
  volatile unsigned char bytes[16384];
  for (auto& b : bytes) b = 0xA5;
}

// The program's own kernel refuses the force and support point lists (it
// writes nothing into them): opening, updating and closing the editor say
// so and free nothing the kernel did not hand over.
TEST_F(ForceEditTest, AKernelThatRefusesTheListsIsReported) {
  KV_ForceEditSetKernel(nullptr);
  const struct {
    const char* what;
    int (*call)();
  } calls[] = {{"open", KV_ForceEditInit},
               {"update", KV_ForceEditUpdateVectors},
               {"close", KV_ForceEditDeInit}};
  for (const auto& c : calls) {
    shown_ = Shown{};
    PressBox(1);
    DirtyStack();
    EXPECT_EQ(c.call(), 204) << c.what;
    EXPECT_EQ(shown_.lines,
              std::vector<std::string>{"The forces or support points cannot be read."})
        << c.what;
  }
  answer_ = nullptr;
}

// The macro command OpenForceDataSet loads a file as the editor's Open does.
TEST_F(ForceEditTest, OpenForceDataSetMacroCommand) {
  Write("FORCES_AND_SUPPORT_POINTS_V1_0\n1\n\"PHPT\", 0, 0, -9.81\n0\n");
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  Tcl_Obj* line = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(line);
  Tcl_ListObjAppendElement(nullptr, line, Tcl_NewStringObj("OpenForceDataSet", -1));
  Tcl_ListObjAppendElement(nullptr, line, Tcl_NewStringObj(path_.c_str(), -1));
  Tcl_EvalObjEx(interp, line, 0);
  Tcl_DecrRefCount(line);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  KV_MacroSetState(MACRO_STATE_IDLE);
  Tcl_DeleteInterp(interp);
  ASSERT_EQ(double_.forces.size(), 1u);
  EXPECT_DOUBLE_EQ(double_.forces.begin()->second.f.z, -9.81);
  EXPECT_EQ(Rows(forces_), 3);
}

}  // namespace KORVEL_UNITY_ID
