// The camera overview "W_KV_CameraOverview" and the camera definition
// window "W_KV_CameraDefinition": the bound callbacks over the GUI's
// camera list (app/toolkit/kvcamera.h).
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/camfile.h"
#include "app/toolkit/camrotwin.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/kvcamera.h"
#include "app/toolkit/kvcameragui.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/tools/enum_texts.h"

namespace {

constexpr const char* kOverview = "W_KV_CameraOverview";
constexpr const char* kDefinition = "W_KV_CameraDefinition";

// The camera shown in each table row from row 2 on (the table's own order:
// an apply moves a camera to the end of the list, not of the table).
std::vector<std::string> g_rows;
// Guards only the registration of the clear-all callback, which would otherwise be entered again
// at each call of KV_CameraInit; the hooks of the cameras file are set every time.
bool g_initialised = false;

// Resolves a window by name, or an object inside it by its dotted path. The result is 0 when the
// dialog or the window is not found, so callers test it and skip the access.
DM_ID Object(const char* window, const char* path = nullptr) {
  DM_ID dialog = KV_GetDialogID();
  if (!dialog) return 0;
  DM_ID w = DM_DialogPathToID(dialog, 0, window);
  if (!w || !path) return w;
  return DM_DialogPathToID(dialog, w, path);
}

DM_UInt U(int n) { return static_cast<DM_UInt>(n); }

// Falls back to the built-in English text when the string table gives null or the word "unknown",
// so a missing entry never reaches a title or table cell.
std::string Text(const char* name, const char* fallback) {
  const char* t = KV_GetString(name);
  return t && std::string(t) != "unknown" ? t : fallback;
}

std::string OneDecimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Used where cameras are added, removed or redefined, as the analysis has to follow these changes
// too. Steps that alter only the display call UpdateExistingWorkspaces directly.
void Updates(int workspaces) {
  UpdateExistingWorkspaces(workspaces);
  KV_UpdateAnalysis(16);
}

// Writes nothing unless the table, the camera and its record all exist, so the camera must be in
// the list before its row is filled. Column 1 is the name, column 2 the current angles U / V / W,
// such as "10.0 / -5.0 / 0.0", and column 3 the displayed state from the record.
void FillRow(int row, const std::string& name) {
  DM_ID table = Object(kOverview, "TF_CameraList");
  const Camera* camera = KV_GetCameraDefinition(name.c_str());
  const CameraGuiData* r = KV_CameraGetGuiData(name);
  if (!table || !camera || !r) return;
  char angles[128];
  std::snprintf(angles, sizeof angles, "%.1f / %.1f / %.1f", camera->getRotationU().currentAngle,
                camera->getRotationV().currentAngle, camera->getRotationW().currentAngle);
  BdmSetStringIdx(table, DMA_content, U(row), 1, name.c_str());
  BdmSetStringIdx(table, DMA_content, U(row), 2, angles);
  const std::string shown = r->displayed ? Text("TX_KV_CameraDisplayed", "displayed")
                                         : Text("TX_KV_CameraConcealed", "concealed");
  BdmSetStringIdx(table, DMA_content, U(row), 3, shown.c_str());
}

// The name is recorded even when the table is absent, so that g_rows still covers the new camera.
void AppendRow(const std::string& name) {
  DM_ID table = Object(kOverview, "TF_CameraList");
  g_rows.push_back(name);
  if (!table) return;
  // Row 1 holds no camera, so the last row is the number of cameras plus one: the first camera
  // gives size 1 and row 2. The same number is the new row count, which must be set before the row
  // is filled.
  const int row = static_cast<int>(g_rows.size()) + 1;
  BdmSetInteger(table, DMA_rowcount, 0, row);
  FillRow(row, name);
}

// Maps a name to its table row, index 0 being row 2. The 0 for an unknown name cannot be mistaken
// for a camera row, so callers use the result directly as a condition.
int RowOf(const std::string& name) {
  for (std::size_t k = 0; k < g_rows.size(); ++k)
    if (g_rows[k] == name) return static_cast<int>(k) + 2;
  return 0;
}

void SetButtons(int sensitive) {
  for (const char* b : {"PB_Remove", "PB_Edit", "PB_Rotate", "PB_Show"})
    if (DM_ID button = Object(kOverview, b)) BdmSetBoolean(button, DMA_sensitive, 0, sensitive);
}

// Ends the wait cursor before the message appears and hands the number back, so a callback can
// report and leave in one statement.
int Error(const char* window, int number) {
  KV_SetGUIWaitCursor(0);
  KV_Message(window, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

// Serves both the shell's clear-all and the hook of the cameras file. g_rows and the table are
// emptied together, since the row numbers of one index the other; the row count 1 keeps the row
// above the cameras.
void ClearAll(void*) {
  KV_CameraDeleteAll();
  g_rows.clear();
  if (DM_ID table = Object(kOverview, "TF_CameraList")) BdmSetInteger(table, DMA_rowcount, 0, 1);
  Updates(24);
}

void WriteVector(const char* path, const t3DVector& v) {
  const t3DPoint p{v.x, v.y, v.z};
  if (DM_ID group = Object(kDefinition, path)) KV_InsertPointIntoETs(group, &p);
}

void WriteText(const char* path, const std::string& text) {
  if (DM_ID entry = Object(kDefinition, path)) BdmSetString(entry, DMA_content, 0, text.c_str());
}

std::string ReadText(const char* path) {
  DM_ID entry = Object(kDefinition, path);
  if (!entry) return "";
  const char* text = BdmGetStringEx(entry, DMA_content, 0, 0);
  return text ? text : "";
}

// A missing entry group counts as unreadable, like entries that cannot be converted. The result
// becomes a "Read" flag of the definition input, which the checks turn into the message for that
// entry.
bool ReadPoint(const char* path, t3DPoint* p) {
  DM_ID group = Object(kDefinition, path);
  return group && KV_GetPointFromETs(group, p) == 0;
}

void FillDefinition(const Camera& c) {
  DM_ID window = Object(kDefinition);
  if (!window) return;
  const std::string name = c.getName();
  DM_Value v{};
  // The window's userdata is the key that tells which camera is being edited; DefinitionName reads
  // it back for apply, delete and rename. The title only displays the name.
  v.type = DT_string;
  v.value.string = const_cast<char*>(name.c_str());
  DM_SetValue(window, DMA_userdata, 0, &v, 0);
  const std::string title =
      Text("TX_KV_CameraDefinitionTitle", "Camera definition") + " (" + name + ")";
  BdmSetString(window, DMA_title, 0, title.c_str());
  const t3DPoint centre = c.getRotationCenter();
  if (DM_ID group = Object(kDefinition, "GB_CoordSystem.GB_Center"))
    KV_InsertPointIntoETs(group, &centre);
  WriteVector("GB_CoordSystem.GB_ViewDirection", c.getViewDirection());
  WriteVector("GB_CoordSystem.GB_UpVector", c.getUpVector());
  WriteVector("GB_CameraGeometry.GB_Offset", c.getOffset());
  WriteText("GB_CameraGeometry.ET_OpeningAngleHorizontal",
            OneDecimal(c.getOpeningAngleHorizontal()));
  WriteText("GB_CameraGeometry.ET_OpeningAngleVertical", OneDecimal(c.getOpeningAngleVertical()));
  WriteText("GB_CameraGeometry.GB_BaseFrame.ET_Name", c.getBaseFrame());
  // U goes with the Hor entries, V with Ver and W with Torsion. KV_CameraDefApply reads them back
  // by the same pairing, so both places must change together.
  const Camera::Rotation r[3] = {c.getRotationU(), c.getRotationV(), c.getRotationW()};
  const char* names[3][2] = {{"GB_DOF.ET_MinHor", "GB_DOF.ET_MaxHor"},
                             {"GB_DOF.ET_MinVer", "GB_DOF.ET_MaxVer"},
                             {"GB_DOF.ET_MinTorsion", "GB_DOF.ET_MaxTorsion"}};
  for (int k = 0; k < 3; ++k) {
    WriteText(names[k][0], OneDecimal(r[k].minAngle));
    WriteText(names[k][1], OneDecimal(r[k].maxAngle));
  }
}

// Gives "" when the window is missing or carries no string. A hidden window keeps its name, so a
// match here does not mean that the window is open.
std::string DefinitionName() {
  DM_ID window = Object(kDefinition);
  if (!window) return "";
  DM_Value v{};
  v.type = DT_string;
  if (!DM_GetValue(window, DMA_userdata, 0, &v, 0) || v.type != DT_string || !v.value.string)
    return "";
  return v.value.string;
}

// The camera a camera window shows (its .userdata).
std::string WindowCamera(DM_ID window) {
  if (!window) return "";
  DM_Value v{};
  v.type = DT_string;
  if (!DM_GetValue(window, DMA_userdata, 0, &v, 0) || v.type != DT_string || !v.value.string)
    return "";
  return v.value.string;
}

// Searches from a given window instead of by window name: every camera has its own window made
// from the same model, so the name would not single one out.
DM_ID Below(DM_ID window, const char* path) {
  DM_ID dialog = KV_GetDialogID();
  return dialog && window ? DM_DialogPathToID(dialog, window, path) : 0;
}

// The camera's view: a workspace of kind 4 on the window's drawing area.
int OpenView(const std::string& name, DM_ID window) {
  // Fails with 23 before anything is created when the window has no drawing area.
  DM_ID area = Below(window, "GB_Vis.CA_View");
  if (!area) return 23;
  tWspContext* w = nullptr;
  if (const int rc = CreateWspCntxt(&w)) return rc;
  w->input.canvas = area;
  w->window = window;
  // The workspace is bound to its camera before it enters the workspace list, so it is never
  // listed as one without a camera.
  KV_CameraAttachView(name, w);
  InsertWspCntxt(w);
  // The drawing area carries its workspace as a pointer. It is stored before the canvas function
  // is bound below, so it is in place at that function's first call.
  DM_Value v{};
  v.type = DT_pointer;
  v.value.pointer = w;
  DM_SetValue(area, DMA_userdata, 0, &v, 0);
  if (DM_ID function = DM_DialogPathToID(KV_GetDialogID(), 0, "KV_Workspace"))
    BdmSetFunction(area, DMA_canvasfunc, 0, function);
  KV_SetWspCursorState(w, 1);
  return 0;
}

// The camera of the first selected row ("" none).
std::string SelectedCamera() {
  // Only the first selected row counts, for edit, rotate and show alike; deletion walks the
  // selection itself and takes every selected row.
  DM_ID table = Object(kOverview, "TF_CameraList");
  for (std::size_t k = 0; table && k < g_rows.size(); ++k)
    if (BdmGetBooleanIdx(table, DMA_active, U(static_cast<int>(k) + 2), 1)) return g_rows[k];
  return "";
}

}  // namespace

extern "C" {

// Every call first takes the present view down and hides the window, then rebuilds what is asked
// for: show 0 leaves it hidden, show 1 with vision 0 opens it collapsed, and show 1 with vision 1
// opens it with a new camera workspace. A camera without a record or window is ignored with 0.
int KV_CameraShow(const char* name, int show, int vision) {
  CameraGuiData* r = name ? KV_CameraGetGuiData(name) : nullptr;
  if (!r || !r->cameraWindow) return 0;
  DM_ID window = r->cameraWindow;
  KV_SetGUIWaitCursor(1);
  DM_ID wire = Below(window, "GB_Vis.GB_Tools.I_WireframeGeometry");
  // The visible wireframe icon stands for wire mode, 0; a hidden or missing icon gives 1, shaded.
  // It is read now because KV_CameraDetachView saves it with the view settings.
  const int shade = wire && BdmGetBoolean(wire, DMA_visible, 0) ? 0 : 1;
  // Must come before OpenView, which binds a new workspace to the same record; the saved settings
  // are then restored at the next view update.
  KV_CameraDetachView(name, shade);
  BdmSetBoolean(window, DMA_visible, 0, 0);
  DM_ID close = Below(window, "PB_Close");
  if (show) {
    if (vision) {
      if (const int rc = OpenView(name, window)) {
        KV_SetGUIWaitCursor(0);
        return rc;
      }
      if (close) {
        // The userdata of the close button keeps the window's full height while the vision is
        // hidden. A window 40 high is stored as 40 and shrunk to 6, then gets its 40 back here; a
        // value of 0 or less leaves the height alone.
        const DM_Int height = BdmGetInteger(close, DMA_userdata, 0);
        if (height > 0) BdmSetInteger(window, DMA_height, 0, height);
      }
    } else {
      if (close) BdmSetInteger(close, DMA_userdata, 0, BdmGetInteger(window, DMA_height, 0));
      BdmSetInteger(window, DMA_height, 0, 6);
    }
    if (DM_ID vis = Below(window, "GB_Vis")) BdmSetBoolean(vis, DMA_visible, 0, vision);
    BdmSetBoolean(window, DMA_visible, 0, 1);
    // The two buttons share the vision flag with opposite sense, so just the one that can change
    // the state is visible.
    if (DM_ID b = Below(window, "PB_ShowCameraVision")) BdmSetBoolean(b, DMA_visible, 0, !vision);
    if (DM_ID b = Below(window, "PB_HideCameraVision")) BdmSetBoolean(b, DMA_visible, 0, vision);
  }
  // Set before FillRow, which takes the displayed text of column 3 from this flag.
  r->displayed = show ? 1 : 0;
  if (const int row = RowOf(name)) FillRow(row, name);
  UpdateExistingWorkspaces(25);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_CameraViewPyramidShow(DM_ID window, int on) {
  const std::string name = WindowCamera(window);
  KV_SetGUIWaitCursor(1);
  if (on) {
    KV_CameraBuildShownPyramid(name);
    // The pyramid has just been built anew, so the highlight of the selected cameras is applied
    // again to include its group.
    KV_CameraHighlightSelected();
  } else {
    KV_CameraDeleteShownPyramid(name);
  }
  UpdateExistingWorkspaces(8);
  KV_SetGUIWaitCursor(0);
  return 0;
}

// The text goes unparsed to KV_CameraSetPyramidDepth, which judges it. With a stored depth of
// 5000, typing "5" gives 306, the record stays as it is and the entry is set back to "5000.0". On
// success the entry keeps the text as typed and the workspaces are updated.
int KV_CameraViewPyramidDepthChgd(DM_ID window) {
  const std::string name = WindowCamera(window);
  CameraGuiData* r = KV_CameraGetGuiData(name);
  DM_ID entry = Below(window, "GB_Pyramid.ET_Depth");
  if (!r || !entry) return 0;
  const char* text = BdmGetStringEx(entry, DMA_content, 0, 0);
  const std::string typed = text ? text : "";
  const int rc = KV_CameraSetPyramidDepth(name, typed.c_str());
  if (rc == 904) {
    KV_Message(kOverview, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
  } else if (rc == 306) {
    // Unlike 904, this message takes the two permitted limits as parameters; they must agree with
    // the range that KV_CameraSetPyramidDepth checks.
    KV_Message(kOverview, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_DOUBLE, 10.0, MSG_PAR_DOUBLE,
               100000.0, MSG_PAR_END);
  }
  if (rc != 0)
    BdmSetString(entry, DMA_content, 0, OneDecimal(r->pyramidDepth).c_str());
  else
    UpdateExistingWorkspaces(8);
  return 0;
}

int KV_CameraViewPyramidCreateAsGeo(DM_ID window) {
  KV_SetGUIWaitCursor(1);
  KV_CameraCreatePyramidAsGeo(WindowCamera(window));
  UpdateExistingWorkspaces(8);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_CameraInit() {
  if (!g_initialised) {
    g_initialised = true;
    KV_RegisterClearAllCallback(ClearAll, nullptr);
  }
  // The cameras file works on this list, its records, bodies and table
  // (lent again at every start of the overview: the same hooks).
  tKvCamerasFileHooks hooks{};
  hooks.list = [] { return &KV_CameraGetList(); };
  hooks.clearAll = [] { ClearAll(nullptr); };
  hooks.newRecord = KV_CameraNewRecord;
  hooks.buildCamera = KV_CameraBuildCamera;
  hooks.refillTable = [] { KV_CameraRefillTable(); };
  KV_CamerasFileSetHooks(&hooks);
  return 0;
}

int KV_CameraAdd() {
  KV_SetGUIWaitCursor(1);
  // The camera is created before its row, because FillRow looks up both the camera and its record
  // by name.
  AppendRow(KV_CameraAddDefault());
  Updates(25);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_CameraDeleteSelected() {
  int answer = 0;
  KV_Message(kOverview, KV_SEV_QUERY, KV_MB_YESNO, 500, &answer, MSG_PAR_END);
  if (answer != KV_ANS_YES) return 0;
  KV_SetGUIWaitCursor(1);
  DM_ID table = Object(kOverview, "TF_CameraList");
  // Runs from the last row upwards, since deleting a row moves those below it up. With rows 2 and
  // 4 selected, row 4 goes first and row 2 still has its number.
  for (int row = static_cast<int>(g_rows.size()) + 1; row >= 2; --row) {
    if (!table || !BdmGetBooleanIdx(table, DMA_active, U(row), 1)) continue;
    const std::string name = g_rows[static_cast<std::size_t>(row - 2)];
    // The definition window is closed when it shows the camera about to go, so it does not stay
    // open on a name that is no longer in the list.
    if (DefinitionName() == name)
      if (DM_ID window = Object(kDefinition)) BdmSetBoolean(window, DMA_visible, 0, 0);
    KV_CameraDelete(name);
    g_rows.erase(g_rows.begin() + (row - 2));
    KV_DeleteTFRow(table, row);
  }
  // The selected rows are gone, so the buttons that act on a selection are switched off.
  SetButtons(0);
  Updates(24);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_CameraEdit(const char* name) {
  const Camera* camera = KV_GetCameraDefinition(name);
  DM_ID window = Object(kDefinition);
  if (!camera || !window) return 0;
  // A window already open on this camera is left alone; filling it again would overwrite entries
  // typed but not yet applied.
  if (DefinitionName() == name && BdmGetBoolean(window, DMA_visible, 0)) return 0;
  FillDefinition(*camera);
  // The entries have just been filled from the camera, so there is nothing to apply yet.
  if (DM_ID apply = Object(kDefinition, "PB_Apply")) BdmSetBoolean(apply, DMA_sensitive, 0, 0);
  BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

int KV_CameraEditSelected() {
  const std::string name = SelectedCamera();
  return name.empty() ? 0 : KV_CameraEdit(name.c_str());
}

int KV_CameraRotateSelected() {
  const std::string name = SelectedCamera();
  return name.empty() ? 0 : KV_CameraRotate(name.c_str());
}

// Opens the camera window collapsed, without its vision.
int KV_CameraShowSelected() {
  const std::string name = SelectedCamera();
  return name.empty() ? 0 : KV_CameraShow(name.c_str(), 1, 0);
}

// Collects the entries of the window, lets KV_CameraApplyDefinition check and store them, then
// shows the stored result. The camera is the one named in the window's userdata; if it is no
// longer listed, nothing happens.
int KV_CameraDefApply() {
  const std::string name = DefinitionName();
  if (!KV_GetCameraDefinition(name.c_str())) return 0;
  KV_SetGUIWaitCursor(1);
  tCameraDefinitionInput in;
  in.centerRead = ReadPoint("GB_CoordSystem.GB_Center", &in.center);
  // One point serves the three reads in turn, and each is copied into its vector before the next.
  // Whether a read succeeded is told by its flag, not by the coordinates.
  t3DPoint p{};
  in.viewRead = ReadPoint("GB_CoordSystem.GB_ViewDirection", &p);
  in.view = {p.x, p.y, p.z};
  in.upRead = ReadPoint("GB_CoordSystem.GB_UpVector", &p);
  in.up = {p.x, p.y, p.z};
  in.offsetRead = ReadPoint("GB_CameraGeometry.GB_Offset", &p);
  in.offset = {p.x, p.y, p.z};
  // Angles and limits are passed as typed, since the definition checks do the reading and have a
  // message number for each kind of entry.
  in.horizontal = ReadText("GB_CameraGeometry.ET_OpeningAngleHorizontal");
  in.vertical = ReadText("GB_CameraGeometry.ET_OpeningAngleVertical");
  in.baseFrame = ReadText("GB_CameraGeometry.GB_BaseFrame.ET_Name");
  in.minU = ReadText("GB_DOF.ET_MinHor");
  in.maxU = ReadText("GB_DOF.ET_MaxHor");
  in.minV = ReadText("GB_DOF.ET_MinVer");
  in.maxV = ReadText("GB_DOF.ET_MaxVer");
  in.minW = ReadText("GB_DOF.ET_MinTorsion");
  in.maxW = ReadText("GB_DOF.ET_MaxTorsion");
  // On a refusal the camera list is unchanged and the window keeps the typed values, so the user
  // can correct them.
  if (const int rc = KV_CameraApplyDefinition(name, in)) return Error(kDefinition, rc);
  // The camera is looked up again because the apply replaced it in the list, and a pointer is
  // valid only until the list changes.
  if (const Camera* camera = KV_GetCameraDefinition(name.c_str())) FillDefinition(*camera);
  KV_CameraRotationSetUp(name.c_str());
  // The row can change although no angle was typed: a current U of 80 is moved to 45 when the new
  // maximum is 45, and column 2 must show that.
  if (const int row = RowOf(name)) FillRow(row, name);
  Updates(25);
  if (DM_ID apply = Object(kDefinition, "PB_Apply")) BdmSetBoolean(apply, DMA_sensitive, 0, 0);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_CameraRotationOk(const char* name) {
  if (name)
    if (const int row = RowOf(name)) FillRow(row, name);
  return 0;
}

// Takes the table row, not the index: with three cameras, rows 2 to 4 are accepted. The cell
// already holds the typed text, while g_rows still has the old name needed for the rename.
int KV_CameraNameChanged(int row) {
  DM_ID table = Object(kOverview, "TF_CameraList");
  if (!table || row < 2 || row > static_cast<int>(g_rows.size()) + 1) return 0;
  const std::string old = g_rows[static_cast<std::size_t>(row - 2)];
  std::string typed = BdmGetStringIdxEx(table, DMA_content, U(row), 1, 0);
  // StrTrim works in place on a C string, hence the writable copy with its own terminator.
  std::vector<char> buffer(typed.begin(), typed.end());
  buffer.push_back('\0');
  StrTrim(buffer.data(), 3);
  const std::string name = buffer.data();
  int refused = 0;
  if (name.empty())
    refused = 38;
  else if (KV_GetCameraDefinition(name.c_str()))
    refused = 1800;
  if (refused) {
    // Puts the old name back into the cell, so that the table keeps agreeing with g_rows and the
    // camera list.
    BdmSetStringIdx(table, DMA_content, U(row), 1, old.c_str());
    KV_Message(kOverview, KV_SEV_ERROR, KV_MB_OK, refused, nullptr, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_END);
    return refused;
  }
  if (!KV_CameraGetList().rename(old, name)) return 23;
  // Changed only after the list has accepted the rename; the cell is rewritten as well, because
  // the typed text may have had blanks that were trimmed.
  g_rows[static_cast<std::size_t>(row - 2)] = name;
  BdmSetStringIdx(table, DMA_content, U(row), 1, name.c_str());
  // An open definition window must follow the rename, or its apply would look for the old name.
  // Only the key and the title are replaced, so values being edited in the entries survive.
  if (DefinitionName() == old)
    if (const Camera* camera = KV_GetCameraDefinition(name.c_str())) {
      DM_ID window = Object(kDefinition);
      DM_Value v{};
      v.type = DT_string;
      v.value.string = const_cast<char*>(name.c_str());
      DM_SetValue(window, DMA_userdata, 0, &v, 0);
      const std::string title =
          Text("TX_KV_CameraDefinitionTitle", "Camera definition") + " (" + camera->getName() + ")";
      BdmSetString(window, DMA_title, 0, title.c_str());
    }
  KV_CameraRelabel(name);
  UpdateExistingWorkspaces(8);
  return 0;
}

// Sets every camera's highlight, on or off, so a row that lost its selection is cleared too. With
// the overview hidden no camera counts as selected, and all highlights go off.
int KV_CameraHighlightSelected() {
  DM_ID window = Object(kOverview);
  DM_ID table = Object(kOverview, "TF_CameraList");
  const bool shown = window && BdmGetBoolean(window, DMA_visible, 0);
  for (std::size_t k = 0; k < g_rows.size(); ++k) {
    const int row = static_cast<int>(k) + 2;
    const bool selected = shown && table && BdmGetBooleanIdx(table, DMA_active, U(row), 1);
    // The mode is inverted against the flag: 0 switches the highlight on, 1 off.
    KV_CameraHighlight(g_rows[k].c_str(), selected ? 0 : 1);
  }
  UpdateExistingWorkspaces(8);
  return 0;
}

// Rebuilds g_rows in the order of the camera list, which may differ from the former table order,
// and then fills every row. The names are taken over even when there is no table.
int KV_CameraRefillTable() {
  g_rows.clear();
  DM_ID table = Object(kOverview, "TF_CameraList");
  for (const std::string& name : KV_GetCameraNames()) g_rows.push_back(name);
  if (!table) return 0;
  BdmSetInteger(table, DMA_rowcount, 0, static_cast<int>(g_rows.size()) + 1);
  for (std::size_t k = 0; k < g_rows.size(); ++k) FillRow(static_cast<int>(k) + 2, g_rows[k]);
  return 0;
}

}  // extern "C"
