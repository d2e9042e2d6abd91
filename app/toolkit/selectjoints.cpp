/*
 * Keeps a dialog table of joints with their current angles and computes a six-value load table
 * from the active manikin's posture. Joints arrive from picks in the 3D view through Picked or as
 * typed names through KV_SelectJointsModified; both go through FillRow, which reads the kernel and
 * writes the cells. FillRow also stores the manikin, name and type in the row's user data, from
 * which KV_SelectJointsUpdate refills the rows later. Joint rows start at 2 and the last row is a
 * blank entry line, so loops over joints stop before it. One shared state records which update
 * functions are registered and whether a pick is on.
 */
#include "app/toolkit/selectjoints.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/toolkit/select.h"
#include "app/toolkit/torsoangle.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kTable = "W_KV_SelectJoints.TF_SelectInfoList";
constexpr const char* kLoadTable = "W_KV_LoadDistribution.TF_Data";
// Row types kept in user data column 5. kNone marks a row filled while no manikin was active.
constexpr int kJoint = 2, kNone = 15;

// Coefficients a (total lumbar curvature), b (torso angle - 2.2), c.
constexpr double kLoad[6][3] = {{-0.053, -0.268, 23.749}, {-0.133, -0.387, 64.53},
                                {-0.027, 0.149, 0.532},   {-0.02, 0.685, 11.035},
                                {0.09, -0.089, 14.961},   {0, 0, 4}};

struct State {
  bool setUp = false;
  bool picking = false;
  bool loadRegistered = false;
};
State& S() {
  static State s;
  return s;
}

long ActiveManikin() {
  long id = 0;
  // Gives -1 both when the kernel call fails and when no manikin is active, so callers need only
  // test the sign.
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : -1;
}

void Show(const char* owner, long number) {
  KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

std::string Cell(DM_ID t, int r, int c) {
  const char* s = BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
  return s ? s : "";
}
void SetCell(DM_ID t, int r, int c, const std::string& text) {
  BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c), text.c_str());
}
// A missing table counts as 0 rows, so loops over the rows end at once without a check of their
// own.
int Rows(DM_ID t) { return t ? BdmGetInteger(t, DMA_rowcount, 0) : 0; }

// Takes over a string allocated by the kernel: copies it, frees the original and turns null into
// an empty string.
std::string TakeKernelText(char* text) {
  std::string out = text ? text : "";
  if (text) kvsFreeString(&text);
  return out;
}

void UpdateFn(int) { KV_SelectJointsUpdate(); }
void LoadUpdateFn(int) { KV_LoadDistributionUpdate(); }

void SetUp() {
  State& s = S();
  // Registers the update function once; the flag holds until KV_SelectJointsResetState removes the
  // registration.
  if (s.setUp) return;
  KV_AddUpdateFunction("W_KV_SelectJoints", 33, UpdateFn);
  s.setUp = true;
}

void CallEnableRule(bool on) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = on ? 1 : 0;
  DM_Value result{};
  DM_CallRule(KV_GetDialogID(), "SelectJointsEnableSelect", 1, &arg, &result);
}

// Fills a joint row; 1 (after message 23) when the joint's angles cannot
// be read, the row then unchanged.
int FillRow(DM_ID table, int row, long manikin, const std::string& name, int type) {
  // The defaults remain where the kernel has no answer: a name it cannot map still gives a row
  // with dashes and the result 0. Only unreadable limits or angles count as a failure.
  std::string cells[5] = {name, "", "---", "---", "---"};
  const bool valid = manikin >= 1 && !name.empty();
  if (valid) {
    char* element = nullptr;
    long kind = 0, id = 0;
    if (KVS_MapElement2Type(manikin, name.c_str(), &element, &kind) == KVSERR_OK) {
      TakeKernelText(element);
      if (KVS_MapName2Id(manikin, kind, name.c_str(), &id) == KVSERR_OK) {
        char* individual = nullptr;
        if (KVS_MapId2Name(manikin, kind, id, OF_INDIVIDUAL, &individual) == KVSERR_OK)
          cells[1] = TakeKernelText(individual);
        t3DDof limits{};
        t3DAngle angles{};
        if (KVS_GetJointAngleLimits(manikin, id, &limits) != KVSERR_OK ||
            KVS_GetJointAngles(manikin, id, &angles) != KVSERR_OK) {
          Show("W_KV_Main", 23);
          // Returns before the first write to the table, which is what keeps the row unchanged.
          return 1;
        }
        for (int k = 0; k < 3; ++k) {
          // A degree of freedom the joint lacks keeps its dashes; the others show one decimal, so
          // 12.34 becomes 12.3.
          if (!limits.dofExists[k]) continue;
          char text[64];
          std::snprintf(text, sizeof text, "%.1f", angles[k]);
          cells[2 + k] = text;
        }
      }
    }
  }
  // Columns 3 to 5 of the user data hold the manikin, the name and the type. The name is stored
  // even without a manikin, so the row can be filled again once one is active.
  BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 3, static_cast<DM_Int>(manikin));
  BdmSetStringIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 4, name.c_str());
  BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 5, manikin >= 1 ? type : kNone);
  for (int c = 1; c <= 5; ++c) SetCell(table, row, c, cells[c - 1]);
  if (DM_ID colour = KV_FindObject(manikin >= 1 ? "KV_TF_Background" : "KV_Error_Color"))
    for (int c = 1; c <= 5; ++c)
      BdmSetColorIdx(table, DMA_bgc, static_cast<DM_UInt>(row), static_cast<DM_UInt>(c), colour);
  return 0;
}

// The joint's generic name: 0, 10, 261 or 23.
int GenericJointName(const std::string& text, std::string* generic) {
  const long manikin = ActiveManikin();
  if (manikin <= 0) return 10;
  long id = 0;
  if (KVS_MapName2Id(manikin, MPM_JOINT, text.c_str(), &id) != KVSERR_OK) return 261;
  char* name = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, id, OF_GENERIC, &name) != KVSERR_OK) return 23;
  *generic = TakeKernelText(name);
  return 0;
}

int Picked(KDS_InputList* selected) {
  if (!selected || !selected->first) return 0;
  const KDS_InputElem* e = selected->first;
  if (e->kind != KDS_INPUT_MANIKIN) return 0;
  DM_ID table = KV_FindObject(kTable);
  if (!table) return 0;
  const KDS_ManikinSelection& m = e->payload.manikin;
  // The last row is the blank entry line. The pick fills it and then adds a new one: with 2 rows,
  // row 2 is filled and the count becomes 3. If FillRow fails, the count does not grow.
  const int last = Rows(table);
  if (FillRow(table, last, m.manId, m.name ? m.name : "", m.selType) != 0) return 1;
  BdmSetInteger(table, DMA_rowcount, 0, last + 1);
  // Scrolls so that the new blank line is in view: with height 8 and last 10, the first row
  // becomes 3.
  const int height = BdmGetInteger(table, DMA_height, 0);
  if (height < last + 1)
    if (DM_Attribute a = KV_GetUserAttribute(".rowfirst"))
      BdmSetInteger(table, a, 0, last + 1 - height);
  return 0;
}

int Cancelled(int) {
  KV_SelectJointsClose();
  return 0;
}

}  // namespace

extern "C" {

int KV_SelectJointsInit() {
  SetUp();
  CallEnableRule(true);
  S().picking = true;
  // Kind 0 in mode 0 admits the active manikin only and requires it; no environment is part of the
  // filter.
  KV_InitSelection(0, 0, 1, 0, Picked, Cancelled, 10);
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  return 0;
}

int KV_SelectJointsClose() {
  CallEnableRule(false);
  if (S().picking) {
    // The flag and both functions are cleared before KV_SelectInit, whose exit handler would
    // otherwise call Cancelled and come back here. When Cancelled itself is the caller, the exit
    // handler is already running and keeps the selection installed here.
    S().picking = false;
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
  }
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_SelectJointsModified(int row, int column, const char* previous) {
  SetUp();
  DM_ID table = KV_FindObject(kTable);
  if (!table || row < 2) return 0;
  std::string text = Cell(table, row, column);
  std::string generic;
  int rc = GenericJointName(text, &generic);
  // Without an active manikin the typed text stays in the cell and no message appears.
  if (rc == 10) return 10;
  if (rc != 0) {
    // The name is tried as typed first and in upper case second. The cell shows the upper-case
    // form during the second try and gets its previous text back if that fails too.
    std::string upper = text;
    StrUpper(&upper[0]);
    SetCell(table, row, column, upper);
    rc = GenericJointName(upper, &generic);
    if (rc != 0) {
      Show("W_KV_SelectJoints", rc);
      SetCell(table, row, column, previous ? previous : "");
      return rc;
    }
  }
  std::string saved[5];
  for (int c = 1; c <= 5; ++c) saved[c - 1] = Cell(table, row, c);
  // The table already holds the edited text, so the previous text is put in its place here. The
  // column indexes the array of five directly and must lie between 1 and 5.
  saved[column - 1] = previous ? previous : "";
  if (int fill = FillRow(table, row, ActiveManikin(), generic, kJoint)) {
    // FillRow wrote nothing, but the edited cell still shows the new text, so the saved row is
    // written back.
    for (int c = 1; c <= 5; ++c) SetCell(table, row, c, saved[c - 1]);
    return fill;
  }
  // Filling the blank entry line uses it up, so a new one is added below it.
  if (row == Rows(table)) BdmSetInteger(table, DMA_rowcount, 0, row + 1);
  return 0;
}

int KV_SelectJointsUpdate() {
  DM_ID table = KV_FindObject(kTable);
  const long manikin = ActiveManikin();
  for (int r = 2; r < Rows(table); ++r) {
    const char* name = BdmGetStringIdx(table, DMA_userdata, static_cast<DM_UInt>(r), 4);
    const int type = BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(r), 5);
    // The name becomes a string of its own before FillRow overwrites the user data it was read
    // from. Rows marked kNone are tried again as joints, so they recover when a manikin becomes
    // active.
    FillRow(table, r, manikin, name ? name : "", type == kNone ? kJoint : type);
  }
  return 0;
}

int KV_SelectJointsDelete() {
  DM_ID table = KV_FindObject(kTable);
  // Deletes row 2 again and again as the rows below move up. With 5 rows that is 3 deletions,
  // which leaves row 1 and the blank line.
  for (int n = Rows(table) - 2; n > 0; --n) {
    DM_Value args[1]{};
    args[0].type = DT_integer;
    args[0].value.integer = 2;
    DM_CallMethod(table, ":delete", 1, args, nullptr);
  }
  return 0;
}

int KV_SelectJointsGetValues(tListObject** list) {
  if (!list) return 3;
  // The pointer must be null or hold a list from an earlier call, which is freed here with its
  // contents. An early return with 0 therefore leaves null, not an old list.
  if (*list) {
    DestroyListObjectCont(*list, LT_JOINTS);
    MemFreeF2(reinterpret_cast<void**>(list), __FILE__, __LINE__);
  }
  *list = nullptr;
  const long manikin = ActiveManikin();
  DM_ID table = KV_FindObject(kTable);
  const int rows = Rows(table) - 2;  // joint rows
  if (manikin <= 0 || rows <= 0) return 0;
  auto* out = static_cast<tListObject*>(MemAlloc0F2(sizeof(tListObject), __FILE__, __LINE__));
  if (!out) return 8;
  out->joints.angles =
      static_cast<t3DAngle*>(MemAlloc0F2(sizeof(t3DAngle) * rows, __FILE__, __LINE__));
  out->joints.ids = static_cast<long*>(MemAlloc0F2(sizeof(long) * rows, __FILE__, __LINE__));
  if (!out->joints.angles || !out->joints.ids) {
    DestroyListObjectCont(out, LT_JOINTS);
    MemFreeF2(reinterpret_cast<void**>(&out), __FILE__, __LINE__);
    return 8;
  }
  int n = 0;
  for (int r = 2; r < Rows(table); ++r) {
    const int type = BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(r), 5);
    // Passes over rows of other types, among them those filled without a manikin.
    if (type != 2 && type != 3) continue;
    long id = 0;
    // The name is looked up in the manikin active now, not the one stored in the row. Rows that do
    // not resolve are left out and n does not advance, so the arrays stay packed: three rows with
    // one unknown give a count of 2.
    if (KVS_MapName2Id(manikin, MPM_JOINT, Cell(table, r, 1).c_str(), &id) != KVSERR_OK) continue;
    out->joints.ids[n] = id;
    // A degree of freedom the joint lacks shows "---": its value is 0.0.
    for (int k = 0; k < 3; ++k) {
      double v = 0.0;
      // Values are read back from the cells, so they carry the one decimal that is shown.
      if (StrToDouble(Cell(table, r, 3 + k).c_str(), &v) != 0 || !std::isfinite(v)) v = 0.0;
      out->joints.angles[n][k] = v;
    }
    ++n;
  }
  out->joints.count = n;
  *list = out;
  return 0;
}

// Only flag 1 shows the boxes; any other value hides them.
int KV_SelectJointsShowCBs(int flag) {
  DM_ID torso = KV_FindObject("W_KV_SelectJoints.CB_CheckTorsoAngle");
  DM_ID lumbar = KV_FindObject("W_KV_SelectJoints.CB_CheckLumbarCurvature");
  for (DM_ID box : {torso, lumbar})
    if (box) BdmSetBoolean(box, DMA_visible, 0, flag == 1);
  if (flag == 1 && lumbar) BdmSetBoolean(lumbar, DMA_sensitive, 0, 1);
  return 0;
}

int KV_SelectJointsGetAddValues(int* torsoChecked, double* torsoAngle, int* torsoValid,
                                int* lumbarChecked, double* lumbarCurvature, int* lumbarValid) {
  // The two validity pointers may be null, the other four may not.
  if (!torsoChecked || !torsoAngle || !lumbarChecked || !lumbarCurvature) return 1;
  DM_ID torso = KV_FindObject("W_KV_SelectJoints.CB_CheckTorsoAngle");
  DM_ID lumbar = KV_FindObject("W_KV_SelectJoints.CB_CheckLumbarCurvature");
  *torsoChecked = torso && BdmGetBoolean(torso, DMA_active, 0) ? 1 : 0;
  *lumbarChecked = lumbar && BdmGetBoolean(lumbar, DMA_active, 0) ? 1 : 0;
  tTorsoPostureReportData record{};
  int lv = 0, tv = 0;
  double angle = 0;
  KV_GetPlainTorsoPostureDataForReport(&record, &lv, &angle, &tv);
  // Values are written only for ticked boxes. For the others the caller's variables keep their
  // content, so the checked flags have to be read first.
  if (*torsoChecked) {
    *torsoAngle = angle;
    if (torsoValid) *torsoValid = tv;
  }
  if (*lumbarChecked) {
    *lumbarCurvature = record.lumbarCurvature;
    if (lumbarValid) *lumbarValid = lv;
  }
  return 0;
}

int KV_SelectJointsSelDeselectAll(int flag, DM_ID table) {
  if (!table) return 3;
  const int rows = Rows(table), cols = BdmGetInteger(table, DMA_colcount, 0);
  // Runs through the last row too, the blank entry line included, and works on whichever table is
  // passed.
  for (int r = 2; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c),
                       flag ? 1 : 0);
  return 0;
}

int KV_TFSelDeselectAll(int flag, DM_ID table) {
  return KV_SelectJointsSelDeselectAll(flag, table);
}

int KV_LoadDistributionCalculate(long manikin, double values[6]) {
  if (!values) return 3;
  double mn = 0, mx = 0, t = 0, w = 0;
  long state = 0;
  if (KVS_GetTLCData(manikin, &mn, &mx, &t, &state) != KVSERR_OK) return 23;
  double m = 0;
  // When this variable is set, its number replaces the kernel's body mass; text that is not a
  // finite number gives 80.
  if (const char* env = std::getenv("KORVEL_LOAD_DISTRIBUTION_MASS")) {
    if (StrToDouble(env, &m) != 0 || !std::isfinite(m)) m = 80.0;
    std::printf("KV_LoadDistributionCalculate(): using constant mass %.1f\n", m);
    std::fflush(stdout);
  } else if (KVS_CalcBodyMass(manikin, &m) != KVSERR_OK) {
    return 23;
  }
  if (KVS_GetTorsoAngleData(manikin, &mn, &mx, &w, &state) != KVSERR_OK) return 23;
  // With curvature 30, torso angle 12.2 and mass 80, the first value is (-1.59 - 2.68 + 23.749) *
  // 9.81 * 80 / 100, about 152.9. The array is written only here, so a failure leaves it
  // untouched.
  for (int i = 0; i < 6; ++i)
    values[i] = (kLoad[i][0] * t + kLoad[i][1] * (w - 2.2) + kLoad[i][2]) * 9.81 * m / 100.0;
  return 0;
}

int KV_LoadDistributionUpdate() {
  const long manikin = ActiveManikin();
  if (manikin <= 0) {
    Show("W_KV_Main", 10);
    return 10;
  }
  double values[6] = {};
  const int rc = KV_LoadDistributionCalculate(manikin, values);
  DM_ID table = KV_FindObject(kLoadTable);
  // Fills column 2 of rows 2 to 7. A failed calculation or a value that is not finite shows
  // dashes, so no outdated number stays visible.
  for (int i = 0; i < 6; ++i) {
    std::string text = "------";
    if (rc == 0 && std::isfinite(values[i])) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.1f", values[i]);
      text = buffer;
    }
    if (table) SetCell(table, 2 + i, 2, text);
  }
  // Registers for later updates only after a calculation has succeeded. The registered function
  // calls this one again, and the flag keeps it from registering twice.
  if (rc == 0 && !S().loadRegistered) {
    if (int reg = KV_AddUpdateFunction("", 0x882023, LoadUpdateFn)) {
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, reg, nullptr, MSG_PAR_END);
      return reg;
    }
    S().loadRegistered = true;
  }
  return 0;
}

int KV_LoadDistributionClose() {
  if (DM_ID w = KV_FindObject("W_KV_LoadDistribution")) BdmSetBoolean(w, DMA_visible, 0, 0);
  if (S().loadRegistered) {
    // Cleared before the removal, so the next successful update registers again even if the
    // removal reports an error.
    S().loadRegistered = false;
    if (int rc = KV_RemUpdateFunction("", 0x882023, LoadUpdateFn)) {
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
      return rc;
    }
  }
  return 0;
}

}  // extern "C"

void KV_SelectJointsResetState() {
  // The flags are the only record of what is registered, so both removals have to come before the
  // state is reset.
  if (S().setUp) KV_RemUpdateFunction("W_KV_SelectJoints", 33, UpdateFn);
  if (S().loadRegistered) KV_RemUpdateFunction("", 0x882023, LoadUpdateFn);
  S() = State{};
}
