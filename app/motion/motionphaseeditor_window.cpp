// The motion phase editor's window: the parameter selection, the key-frame
// table, the frame control and the parameter diagram.
#include "app/motion/motionphaseeditor_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/motion/motionphaseeditor.h"
#include "base/cm_interface.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsdiagr2d.h"
#include "graphic/kdsdiagr2daxis.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "misc/motion/inbetween.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

const char* const kWindow = "W_KV_MotionPhaseEditor";
// Keys under which lines and axes are drawn, and later removed by drawing nullptr. The curve
// itself has key 0 and markers count up from kMarkerId, so up to 10000 markers fit before the axis
// keys begin.
enum { kMarkerId = 10000, kAxisX = 20000, kAxisY = 20001, kCursorId = 30000 };

// The window's drawing state, shared by the functions here through E(). The current frame is not
// part of it: that lives in the frame field and is read back by MotPhaseEdit_CurrentFrame. The
// workspace and diagram survive closing the window and are given up in MotPhaseEdit_Reset.
struct Editor {
  tWspContext* workspace = nullptr;
  KDS_Diagr2DHandle diagram = nullptr;
  double minimum = 0, maximum = 1;  // before the first curve: 0 to 1
  // How many marker lines are drawn at present, needed to remove exactly those before the next
  // drawing.
  int markers = 0;
  bool cursor = false, axes = false;
  MotionPhaseCurves curves;  // of the last redraw
  // Entry k belongs to item k + 1 of the parameter control, as FillParameterList writes them in
  // this order.
  std::vector<MotionPhaseItem> items;
};

Editor& E() {
  static Editor e;
  return e;
}

// The path is relative to the editor window. Callers test the result, so a dialog without some
// control still works for the rest.
DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}

void SetText(const std::string& path, const std::string& text) {
  if (DM_ID o = Obj(path)) BdmSetString(o, DMA_text, 0, text.c_str());
}

int Frames() {
  const long man = MPK_Manikin();
  return man > 0 ? static_cast<int>(TW_GetNumOfKeyFrames(man)) : 0;
}

// Null until the canvas has received its workstation; the drawing functions do nothing until then.
KDS_Workst Workst() { return E().workspace ? E().workspace->workstation : nullptr; }

// Creates the diagram at first use and displays it if it is not yet shown, so it can be called
// before every drawing. False means there is nothing to draw on.
bool EnsureDiagram() {
  if (!Workst()) return false;
  if (!E().diagram && KDS_Diagr2D_Create(&E().diagram) != 0) return false;
  if (!KDS_Diagr2D_IsDisplayed(E().diagram, Workst())) KDS_Diagr2D_Display(E().diagram, Workst());
  return true;
}

// Spans the value range of the last curve. Lines drawn before the range changes keep their old
// height, so markers and cursor have to be redrawn after a new curve.
void VerticalLine(int key, double x, const ColorMaterial* colour, float width) {
  const float xy[4] = {static_cast<float>(x), static_cast<float>(E().minimum),
                       static_cast<float>(x), static_cast<float>(E().maximum)};
  const KDS_Diagr2DLineDef line{colour, 0, width, 2, xy};
  KDS_Diagr2D_DrawLine(E().diagram, key, &line);
}

// Removes the old marker lines first, because the number of definitions may have dropped and
// surplus lines would stay. Definitions without a valid number get no marker.
void DrawMarkers() {
  if (!EnsureDiagram()) return;
  for (int k = 0; k < E().markers; ++k) KDS_Diagr2D_DrawLine(E().diagram, kMarkerId + k, nullptr);
  E().markers = 0;
  for (const MotionPhaseKeyFrame& d : MPK_List())
    if (d.keyFrameNumber > 0)
      VerticalLine(kMarkerId + E().markers++, d.keyFrameNumber,
                   CM_GetColor(static_cast<tColorEnum>(1)), 1.0f);
}

// A frame below 1 just removes the cursor.
void DrawCursor(int f) {
  if (!EnsureDiagram()) return;
  if (E().cursor || f < 1) KDS_Diagr2D_DrawLine(E().diagram, kCursorId, nullptr);
  E().cursor = false;
  if (f >= 1) {
    VerticalLine(kCursorId, f, CM_GetColor(static_cast<tColorEnum>(2)), 3.0f);
    E().cursor = true;
  }
}

void DrawAxes(int n, const MotionPhaseParameter& p) {
  const double span = std::abs(E().maximum - E().minimum);
  // The whole part of the value span, at least 1, sets the tick sizes: a span of 7.6 gives b = 7,
  // so ticks 1.75 apart. The lower limit keeps the step above zero for a flat curve.
  const double b = std::max(1.0, static_cast<double>(static_cast<long>(span)));
  const int width = E().workspace->clientWidth > 0 ? E().workspace->clientWidth : 1;
  KDS_Diagr2DAxisDef x{};
  x.colour = CM_GetColor(static_cast<tColorEnum>(1));
  x.type = 0;
  x.position = static_cast<float>(E().minimum);
  x.start = x.firstTick = 1;
  x.end = x.lastTick = static_cast<float>(n);
  // Integer division gives about ten ticks: 95 frames have one every 9, while 10 frames or fewer
  // have one at every frame.
  x.tickStep = static_cast<float>(n > 10 ? n / 10 : 1);
  x.decimals = 0;
  x.label = "#";
  x.tickLength = static_cast<float>(0.05 * b);
  KDS_Diagr2D_DrawAxis(E().diagram, kAxisX, &x);
  // Kept in a local string because y.label points into it until the axis is drawn.
  const std::string label = MPP_AxisLabel(p);
  KDS_Diagr2DAxisDef y{};
  y.colour = x.colour;
  y.type = 2;
  y.position = 1.0001f;
  y.start = y.firstTick = static_cast<float>(E().minimum);
  y.end = y.lastTick = static_cast<float>(E().maximum);
  y.tickStep = static_cast<float>(b / 4);
  y.decimals = MPP_Decimals(p.type);
  y.label = label.c_str();
  // Tick length is in frames here, about 10 pixels if the n frames filled the width: 100 frames on
  // 500 pixels give 2.
  y.tickLength = static_cast<float>(n * 10.0 / width);
  KDS_Diagr2D_DrawAxis(E().diagram, kAxisY, &y);
  E().axes = true;
}

// The curve of n values with its axes and view; fewer than 3 values clear
// the curve, axes, markers and cursor.
void DrawCurve(const std::vector<double>& values, const MotionPhaseParameter& p) {
  if (!EnsureDiagram()) return;
  KDS_Diagr2D_DrawLine(E().diagram, 0, nullptr);
  const int n = static_cast<int>(values.size());
  if (n < 3) {
    KDS_Diagr2D_DrawAxis(E().diagram, kAxisX, nullptr);
    KDS_Diagr2D_DrawAxis(E().diagram, kAxisY, nullptr);
    for (int k = 0; k < E().markers; ++k) KDS_Diagr2D_DrawLine(E().diagram, kMarkerId + k, nullptr);
    KDS_Diagr2D_DrawLine(E().diagram, kCursorId, nullptr);
    E().markers = 0;
    E().cursor = E().axes = false;
    return;
  }
  std::vector<float> xy;
  for (int k = 0; k < n; ++k) {
    // The x coordinate is the key-frame number, which starts at 1, so markers and cursor can use
    // their frame numbers directly.
    xy.push_back(static_cast<float>(k + 1));
    xy.push_back(static_cast<float>(values[static_cast<std::size_t>(k)]));
  }
  // The range must be stored before axes, view and cursor are drawn, as they all take their
  // heights from it.
  MPP_ValueRange(values, &E().minimum, &E().maximum);
  const KDS_Diagr2DLineDef curve{CM_GetColor(static_cast<tColorEnum>(1)), 0, 1.0f, n, xy.data()};
  if (KDS_Diagr2D_DrawLine(E().diagram, 0, &curve) != 0) return;
  DrawAxes(n, p);
  KDS_Workst_BackgroundColour(Workst(), CM_GetConstColor(static_cast<tColorEnum>(0)));
  tWspContext* w = E().workspace;
  const int width = w->clientWidth > 105 ? w->clientWidth : 106;
  const int height = w->clientHeight > 0 ? w->clientHeight : 1;
  const MPP_Window win = MPP_DiagramWindow(n, E().minimum, E().maximum, width, height);
  KDS_ViewData2D view{static_cast<float>(win.left),
                      static_cast<float>(win.right),
                      static_cast<float>(win.bottom),
                      static_cast<float>(win.top),
                      0,
                      width,
                      height};
  // The workspace keeps one view: it is made here only if FirstView has not already done so, and
  // changed from then on.
  if (!w->view) {
    KDS_View created = nullptr;
    if (KDS_View_Create(KDS_VIEW_2D, &view, &created) != 0) return;
    w->view = created;
    KDS_Workst_View(Workst(), created);
  } else {
    // Handed to the workstation again: the window's workstation takes a
    // changed view only so (the curve stayed outside the canvas).
    KDS_View_Change(w->view, KDS_VIEW_2D, &view);
    KDS_Workst_View(Workst(), w->view);
  }
  // Redrawn because the range may be new. Markers are left to the caller;
  // KV_MotPhaseEditUpdateDiagram draws them next.
  DrawCursor(MotPhaseEdit_CurrentFrame());
}

// Takes the active item numbers directly as type, degree of freedom and dynamics, with 0 for a
// missing control. The parameter's item number is an index into the items list instead: item 3 is
// entry 2. While the list shows just "-", name stays empty.
MotionPhaseParameter ReadSelection() {
  MotionPhaseParameter p;
  auto active = [](const char* path) {
    DM_ID o = Obj(path);
    return o ? static_cast<int>(BdmGetInteger(o, DMA_activeitem, 0)) : 0;
  };
  p.type = active("GB_ParameterSelection.MT_Type");
  p.dof = active("GB_ParameterSelection.MT_DOF");
  p.dynamics = active("GB_ParameterSelection.MT_Dynamics");
  const int item = active("GB_ParameterSelection.MT_Parameter");
  if (item >= 1 && item <= static_cast<int>(E().items.size())) {
    p.name = E().items[static_cast<std::size_t>(item - 1)].name;
    p.objectId = E().items[static_cast<std::size_t>(item - 1)].id;
  }
  p.genericName = MPP_GenericName(MPK_Manikin(), p.type, p.objectId);
  return p;
}

// Refills the parameter control for the chosen type and makes its first item active, so an earlier
// choice is lost and a caller wanting a certain parameter has to select it afterwards. Without a
// manikin both groups are greyed out and the result is 10.
int FillParameterList() {
  DM_ID list = Obj("GB_ParameterSelection.MT_Parameter");
  const long man = MPK_Manikin();
  for (const char* g : {"GB_ParameterSelection", "GB_KeyFrames"})
    if (DM_ID o = Obj(g)) BdmSetBoolean(o, DMA_sensitive, 0, man > 0);
  E().items.clear();
  int rc = 10;
  if (man > 0) {
    // Just the type is used; the items were cleared above, so the rest of the selection means
    // nothing at this point.
    const int type = ReadSelection().type;
    rc = MPP_ParameterList(man, type, &E().items);
  }
  if (!list) return rc;
  // The control keeps one "-" entry when there is nothing to choose, so making item 1 active below
  // stays valid.
  if (E().items.empty()) {
    BdmSetString(list, DMA_text, 1, "-");
    BdmSetInteger(list, DMA_itemcount, 0, 1);
  } else {
    for (std::size_t k = 0; k < E().items.size(); ++k)
      BdmSetString(list, DMA_text, static_cast<DM_UInt>(k + 1), E().items[k].name.c_str());
    BdmSetInteger(list, DMA_itemcount, 0, static_cast<DM_Int>(E().items.size()));
  }
  BdmSetInteger(list, DMA_activeitem, 0, 1);
  return rc;
}

// Reads from the curves of the last redraw and computes nothing, so after a change of parameter
// the diagram has to be updated first. Frame f is element f - 1. An empty text clears the display
// when no value or name applies.
void ShowValueAndName() {
  const int f = MotPhaseEdit_CurrentFrame();
  std::string value;
  const MotionPhaseParameter p = ReadSelection();
  const std::vector<double>& c = MPP_SelectCurve(E().curves, p.dynamics);
  if (MPK_Manikin() > 0 && f >= 1 && f <= static_cast<int>(c.size())) {
    char text[64];
    StrFromDoubleDP(text, sizeof text, c[static_cast<std::size_t>(f - 1)], MPP_Decimals(p.type));
    value = text;
  }
  SetText("GB_ParameterCurve.ST_Value", value);
  std::string name;
  for (const MotionPhaseKeyFrame& d : MPK_List())
    if (d.keyFrameNumber == f) {
      name = d.name;
      break;
    }
  SetText("GB_ParameterCurve.ST_KeyFrameName", name);
}

// Writes the frame field, which is the sole store of the current frame. Below 1 it shows "-" and
// greys out the frame control; MotPhaseEdit_CurrentFrame then returns -1.
void SetCurrentFrame(int v) {
  if (DM_ID f = Obj("GB_MotionFrameControl.ET_Frame"))
    BdmSetString(f, DMA_content, 0, v >= 1 ? std::to_string(v).c_str() : "-");
  if (DM_ID g = Obj("GB_MotionFrameControl")) BdmSetBoolean(g, DMA_sensitive, 0, v >= 1);
}

DM_ID Table() { return Obj("GB_KeyFrames.TF_KeyFrames"); }

// Besides the eight cells it stores the id as user data of column 1 and the formula as that of
// column 3. ReadRow relies on both: the id links a row to its definition, and the formula need not
// be parsed from a translated text.
void WriteRow(int row, const MotionPhaseKeyFrame& d) {
  DM_ID t = Table();
  if (!t) return;
  char factor[32] = "-";
  if (d.factor >= 0) StrFromDoubleDP(factor, sizeof factor, d.factor, 3);
  const std::string cells[8] = {std::to_string(d.rank),
                                d.name,
                                MPK_FormulaText(d.formula),
                                factor,
                                d.startFrame,
                                d.endFrame,
                                MPP_Description(d.parameter),
                                std::to_string(d.keyFrameNumber)};
  for (int c = 0; c < 8; ++c)
    BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(c + 1),
                    cells[c].c_str());
  BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 1, d.id);
  BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 3, d.formula);
}

// Rewrites the rank and number columns of rows 2 on from the list.
void RefreshTable() {
  // Rows keep their place when ranks change, so row order may differ from list order and each row
  // finds its definition by id.
  DM_ID t = Table();
  if (!t) return;
  const int rows = BdmGetInteger(t, DMA_rowcount, 0);
  for (int r = 2; r <= rows; ++r) {
    const int id = static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 1));
    if (const MotionPhaseKeyFrame* d = MPK_FindId(id)) {
      BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), 1, std::to_string(d->rank).c_str());
      BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), 8,
                      std::to_string(d->keyFrameNumber).c_str());
    }
  }
}

// The first view until a curve sets its own.
void FirstView() {
  // Does nothing once a view exists, so a view set by DrawCurve is not overwritten.
  tWspContext* w = E().workspace;
  if (!w || !w->workstation || w->view) return;
  // Sized to the canvas, so the background fills it.
  KDS_ViewData2D first{-20,
                       20,
                       -50,
                       300,
                       0,
                       w->clientWidth > 0 ? w->clientWidth : 500,
                       w->clientHeight > 0 ? w->clientHeight : 200};
  KDS_View created = nullptr;
  if (KDS_View_Create(KDS_VIEW_2D, &first, &created) == 0) {
    w->view = created;
    KDS_Workst_View(w->workstation, created);
  }
}

void Display() {
  if (!Workst()) return;
  FirstView();
  KDS_Workst_BackgroundColour(Workst(), CM_GetConstColor(static_cast<tColorEnum>(0)));
  KDS_Workst_Update(Workst());
}

// The diagram workspace's initialisation, run when its canvas gets its
// workstation: the diagram on the white background, drawn for the current
// selection.  Non-zero: the workspace takes no 3D view.
int InitDiag(tWspContext* w, KDS_ViewData3D*) {
  // Returns 1 on both paths, as a 3D view is never wanted here. Drawing at this point covers a
  // workstation that arrives after KV_MotPhaseEditInit has stopped waiting.
  if (w != E().workspace || !EnsureDiagram()) return 1;
  FirstView();
  KDS_Workst_BackgroundColour(Workst(), CM_GetConstColor(static_cast<tColorEnum>(0)));
  KV_MotPhaseEditUpdateDiagram();
  return 1;
}

}  // namespace

tWspContext* MotPhaseEdit_Workspace() { return E().workspace; }

// Parses the frame field, and the whole text must be a number: "12" gives 12, while "-", "12a" and
// an empty field give -1.
int MotPhaseEdit_CurrentFrame() {
  DM_ID f = Obj("GB_MotionFrameControl.ET_Frame");
  if (!f) return -1;
  const std::string text = BdmGetStringEx(f, DMA_content, 0, 0);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == 0 ? static_cast<int>(v) : -1;
}

void MotPhaseEdit_Range(double* minimum, double* maximum) {
  *minimum = E().minimum;
  *maximum = E().maximum;
}

void MotPhaseEdit_Reset() {
  // The diagram goes before the workspace on whose workstation it is displayed.
  if (E().diagram) KDS_Diagr2D_Delete(&E().diagram);
  KV_WorkspaceOffCanvas(&E().workspace);
  E() = Editor();
}

// Handles a press, or a motion with state bit 1 set, by moving the current frame to the pointer. 1
// means the event could not be used, 0 that it was handled or is of no interest.
int KV_MotPhaseEditExtEvent(tWspContext* w) {
  if (MPK_Manikin() <= 0 || Frames() < 3 || !w || !w->workstation) return 1;
  const tWspInputEvent& ev = w->input.event;
  if (!(ev.kind == KV_INPUT_PRESS || (ev.kind == KV_INPUT_MOTION && (ev.state & 1)))) return 0;
  // Cut to the canvas, so a drag beyond its edge holds at the edge: with a width of 500, x = -7
  // becomes 0 and 620 becomes 499.
  const int x = std::min(std::max(ev.x, 0), std::max(w->clientWidth - 1, 0));
  float world[3] = {0, 0, 0};
  if (KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(x),
                                static_cast<uint32_t>(std::max(ev.y, 0)), 0, world) != 0)
    return 1;
  const int f = MPP_FrameAtX(world[0]);
  // Skipped while the pointer stays within one frame, since each step poses the manikin and
  // updates other windows.
  if (f != MotPhaseEdit_CurrentFrame()) {
    SetCurrentFrame(f);
    KV_MotPhaseEditFrameCtrl(0);
  }
  // Comes after the frame has moved, because the new definition takes its factor from the current
  // frame.
  if (ev.kind == KV_INPUT_PRESS && (ev.state & 4)) KV_MotPhaseEditNewKeyFrame();
  return 0;
}

extern "C" {

// Prepares the manikin first, then the workspace, then opens the window, and fills in the contents
// last. Without an active manikin it reports error 10 and does not open the window.
int KV_MotPhaseEditInit(void) {
  long man = -1;
  if (KVS_GetActiveManikin(&man) != KVSERR_OK || man <= 0) {
    MPK_SetManikin(-1);
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  MPK_SetManikin(man);
  if (!TW_InBetweeningIsInitialized(man)) TW_InitInBetweening(man);
  MotPhaseEdit_RegisterUpdates();
  DM_ID window = KV_FindObject(kWindow);
  // Created once and kept over closing and reopening. viewInit is set before the window opens, so
  // it is in place when the canvas gets its workstation.
  if (!E().workspace) {
    E().workspace = KV_WorkspaceOnCanvas(Obj("GB_ParameterCurve.CA_Diagram"), window);
    if (E().workspace) E().workspace->viewInit = InitDiag;
  }
  if (window) {
    DM_OpenWindow(window);
    // The canvas gets its workstation as the window shows.
    for (int k = 0; k < 20 && !Workst(); ++k) DM_EventLoop(1);
  }
  if (Workst()) {
    EnsureDiagram();
    KDS_Workst_BackgroundColour(Workst(), CM_GetConstColor(static_cast<tColorEnum>(0)));
  }
  FillParameterList();
  // At least 3 frames are needed for a curve; with fewer the frame control is switched off.
  SetCurrentFrame(Frames() > 2 ? 1 : -1);
  // Definitions may remain from an earlier opening, made with another manikin or animation, so
  // their numbers are computed again.
  MPK_RecomputeAll();
  RefreshTable();
  KV_MotPhaseEditUpdateDiagram();
  return 0;
}

int KV_MotPhaseEditClose(void) {
  if (DM_ID window = KV_FindObject(kWindow)) DM_CloseWindow(window);
  return 0;
}

// 1 means the type changed, so the parameters on offer change too and the list is refilled before
// the diagram reads the selection.
int KV_MotPhaseEditSelParamChgd(int typeChanged) {
  int rc = 0;
  if (typeChanged == 1) rc = FillParameterList();
  KV_MotPhaseEditUpdateDiagram();
  return rc;
}

// Keep the order: the curves first, then the posture they disturbed, then DrawCurve, which sets
// the value range, and then the markers, which use it. The value text comes last, as it reads the
// new curves.
int KV_MotPhaseEditUpdateDiagram(void) {
  const MotionPhaseParameter p = ReadSelection();
  SetText("GB_ParameterCurve.ST_Description", MPK_Manikin() > 0 ? MPP_Description(p) : "");
  MPP_ComputeCurves(MPK_Manikin() > 0 ? MPK_Manikin() : 0, p, &E().curves);
  // Computing the curves posed the manikin: back to the current frame.
  const int f = MotPhaseEdit_CurrentFrame();
  if (MPK_Manikin() > 0 && f >= 1 && Frames() > 0)
    TW_CalcPosture(MPK_Manikin(), TW_MapKeyFrameNumToFrameNum(MPK_Manikin(), f));
  DrawCurve(MPP_SelectCurve(E().curves, p.dynamics), p);
  DrawMarkers();
  Display();
  ShowValueAndName();
  return 0;
}

// Adds an Explicit definition at the current frame with the selected parameter. Its row goes to
// the bottom of the table whatever its rank.
int KV_MotPhaseEditNewKeyFrame(void) {
  if (Frames() < 3) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10052, nullptr, MSG_PAR_INT, 3, MSG_PAR_END);
    return 10052;
  }
  KV_SetGUIWaitCursor(1);
  const MotionPhaseKeyFrame d = MPK_NewDefinition(MotPhaseEdit_CurrentFrame(), ReadSelection());
  MPK_Insert(d);
  if (DM_ID t = Table()) {
    const int row = BdmGetInteger(t, DMA_rowcount, 0) + 1;
    BdmSetInteger(t, DMA_rowcount, 0, row);
    // Written from the stored definition, since d was copied before the sort gave it a rank.
    WriteRow(row, *MPK_FindId(d.id));
  }
  // The new definition may have moved others back, so their ranks are rewritten as well.
  RefreshTable();
  DrawMarkers();
  Display();
  if (DM_ID b = Obj("GB_KeyFrames.PB_Clear")) BdmSetBoolean(b, DMA_sensitive, 0, 1);
  ShowValueAndName();
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Moves the current frame and brings cursor, posture, value text and the other windows in line
// with it. Step 0 keeps the frame and just applies it.
int KV_MotPhaseEditFrameCtrl(int step) {
  const int n = Frames();
  const int c = MotPhaseEdit_CurrentFrame();
  // An invalid frame goes in as 0, which step 0 turns into 1. Without frames the result is cut to
  // 0, so the field shows "-" and the cursor is removed.
  int r = MPK_FrameStep(c < 0 ? 0 : c, step, n);
  if (r > n) r = n;
  if (step != 0 || r != c) SetCurrentFrame(r);
  DrawCursor(r);
  Display();
  const long man = MPK_Manikin();
  if (man > 0 && r >= 1) {
    TW_CalcPosture(man, TW_MapKeyFrameNumToFrameNum(man, r));
    int graph = 0;
    if (man == static_cast<int>(man) &&
        KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
      if (KDS_Manikin m = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(m);
  }
  ShowValueAndName();
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  KV_UpdateAnalysis(257);
  return 0;
}

// The frame is written first and then applied with step 0, which also cuts a number beyond the
// last frame.
int KV_MotPhaseEditSetFrame(int frame) {
  SetCurrentFrame(frame);
  return KV_MotPhaseEditFrameCtrl(0);
}

}  // extern "C"

// ---- editing the definitions through the table, its menu and the files
namespace {

const char* const kModule = "MPE";  // the editor's own message texts
enum { kAnimationChanged = 134217728, kManikinsChanged = 32 };

// Counts the title row too: definitions start at row 2, and a result below 2 means there are none.
int Rows() {
  DM_ID t = Table();
  return t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 0;
}

std::string Cell(int row, int column) {
  DM_ID t = Table();
  return t ? std::string(BdmGetStringIdxEx(t, DMA_content, static_cast<DM_UInt>(row),
                                           static_cast<DM_UInt>(column), 0))
           : std::string();
}

void SetCell(int row, int column, const std::string& text) {
  if (DM_ID t = Table())
    BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                    text.c_str());
}

bool Selected(int row) {
  DM_ID t = Table();
  return t && BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(row), 1);
}

// Blanks around a typed name would keep it from matching in MPK_FindName. Text of blanks alone
// becomes empty.
std::string Trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The definition a row shows: id, name, formula (its cell's user data),
// factor (Explicit only; text that is no number is -1), start and end, the
// parameter parsed from its description (the stored one where it cannot be
// parsed); its number computed and written into column 8.
MotionPhaseKeyFrame ReadRow(int row) {
  DM_ID t = Table();
  MotionPhaseKeyFrame d;
  d.id = static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 1));
  // Starting from the stored definition keeps what the table does not show, such as the rank.
  if (const MotionPhaseKeyFrame* stored = MPK_FindId(d.id)) d = *stored;
  d.name = Trimmed(Cell(row, 2));
  d.formula = static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 3));
  double factor = -1;
  // Infinite and NaN inputs are refused along with text that is no number, so they cannot reach
  // the frame arithmetic.
  d.factor = d.formula == MPK_EXPLICIT && StrToDouble(Cell(row, 4).c_str(), &factor) == 0 &&
                     std::isfinite(factor)
                 ? factor
                 : -1;
  d.startFrame = Trimmed(Cell(row, 5));
  d.endFrame = Trimmed(Cell(row, 6));
  MPP_ParseDescription(MPK_Manikin(), Cell(row, 7).c_str(), &d.parameter);
  // Computed after the fields above are in place. The list still holds the old definition, as
  // storing is left to the caller.
  d.keyFrameNumber = MPK_ComputeNumber(d);
  SetCell(row, 8, std::to_string(d.keyFrameNumber));
  return d;
}

// The stored definition replaced by an edited one and its row rewritten.
void ReplaceRow(int row, const MotionPhaseKeyFrame& d) {
  // The row is then written from the stored definition, whose rank is current after the sort.
  // Other rows may show old ranks until AfterChange refreshes the table.
  MPK_Replace(d);
  if (const MotionPhaseKeyFrame* stored = MPK_FindId(d.id)) WriteRow(row, *stored);
}

// After definitions changed: all recomputed, the rank and number columns,
// the markers, the diagram, the value; the manikin back at the current
// frame (Min and Max posed it at every key frame).
void AfterChange() {
  // Must come first: other definitions may depend on the changed one, and table, markers and name
  // text all show the recomputed numbers.
  MPK_RecomputeAll();
  RefreshTable();
  DrawMarkers();
  Display();
  const int f = MotPhaseEdit_CurrentFrame();
  if (MPK_Manikin() > 0 && f >= 1 && Frames() > 0)
    TW_CalcPosture(MPK_Manikin(), TW_MapKeyFrameNumToFrameNum(MPK_Manikin(), f));
  ShowValueAndName();
}

void SetSensitive(const char* path, bool on) {
  if (DM_ID o = Obj(path)) BdmSetBoolean(o, DMA_sensitive, 0, on);
}

// Puts a parameter into the selection controls.
void SetSelection(const MotionPhaseParameter& p) {
  // The type has to be set before FillParameterList, which reads it to build the items and makes
  // item 1 active. The parameter is looked up by name after that; if none matches, item 1 stays
  // active.
  if (DM_ID type = Obj("GB_ParameterSelection.MT_Type"))
    BdmSetInteger(type, DMA_activeitem, 0, p.type);
  FillParameterList();
  int active = 0;
  for (std::size_t k = 0; k < E().items.size(); ++k)
    if (E().items[k].name == p.name) active = static_cast<int>(k) + 1;  // the last match
  if (active > 0)
    if (DM_ID list = Obj("GB_ParameterSelection.MT_Parameter"))
      BdmSetInteger(list, DMA_activeitem, 0, active);
  if (DM_ID dof = Obj("GB_ParameterSelection.MT_DOF")) BdmSetInteger(dof, DMA_activeitem, 0, p.dof);
  if (DM_ID dyn = Obj("GB_ParameterSelection.MT_Dynamics"))
    BdmSetInteger(dyn, DMA_activeitem, 0, p.dynamics);
}

std::string FactorText(double factor) {
  char text[32] = "-";
  if (factor >= 0) StrFromDoubleDP(text, sizeof text, factor, 3);
  return text;
}

// Used by KV_MotPhaseEditKFMenuSelect when the item has no parent menu to ask.
int g_menuColumn = 0;  // the column of the last filled menu

// The table rows of the list, in list order (after a load).
void FillTable() {
  DM_ID t = Table();
  if (!t) return;
  KV_DeleteAllTFRows(t);
  // One row more than there are definitions, for the title row; the definitions then fill rows 2
  // on.
  BdmSetInteger(t, DMA_rowcount, 0, 1 + static_cast<DM_Int>(MPK_List().size()));
  int row = 2;
  for (const MotionPhaseKeyFrame& d : MPK_List()) WriteRow(row++, d);
}

// The old frame may lie beyond the new animation, so the frame is reset before the diagram update
// poses the manikin at it.
void AnimationChanged(int) {
  SetCurrentFrame(Frames() > 2 ? 1 : -1);
  MPK_RecomputeAll();
  RefreshTable();
  KV_MotPhaseEditUpdateDiagram();
}

// Without an active manikin the stored one becomes -1, which greys out the groups and empties the
// diagram. Clearing the frame keeps the update from posing the new manikin at a frame of the old
// one.
void ManikinsChanged(int) {
  long man = -1;
  if (KVS_GetActiveManikin(&man) != KVSERR_OK || man <= 0) man = -1;
  MPK_SetManikin(man);
  SetCurrentFrame(-1);
  FillParameterList();
  KV_MotPhaseEditUpdateDiagram();
}

}  // namespace

void MotPhaseEdit_RegisterUpdates() {
  // Registered again at every opening, each once.
  KV_RemUpdateFunction(kWindow, kAnimationChanged, AnimationChanged);
  KV_RemUpdateFunction(kWindow, kManikinsChanged, ManikinsChanged);
  KV_AddUpdateFunction(kWindow, kAnimationChanged, AnimationChanged);
  KV_AddUpdateFunction(kWindow, kManikinsChanged, ManikinsChanged);
}

extern "C" {

int KV_MotPhaseEditRemoveKeyFrames(int selectedOnly) {
  int answer = 0;
  KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, selectedOnly ? 331 : 330, &answer,
                   MSG_PAR_END);
  if (answer == KV_ANS_NO) return 0;
  KV_SetGUIWaitCursor(1);
  DM_ID t = Table();
  // Runs from the bottom up, so deleting a row does not shift those still to be visited. The id is
  // read before its row goes.
  for (int r = Rows(); r >= 2; --r) {
    if (selectedOnly && !Selected(r)) continue;
    MPK_Remove(static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 1)));
    KV_DeleteTFRow(t, r);
  }
  RefreshTable();
  DrawMarkers();
  Display();
  ShowValueAndName();
  // These buttons act on selected rows, and the selected rows have just been removed.
  for (const char* b : {"GB_ParameterSelection.PB_Get", "GB_KeyFrames.PB_Remove",
                        "GB_KeyFrames.PB_Parameter", "GB_KeyFrames.PB_Factor"})
    SetSensitive(b, false);
  if (Rows() < 2) SetSensitive("GB_KeyFrames.PB_Clear", false);
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Gives the parameter from the selection controls to the selected rows. The selection is read once
// before the loop, so all of them get the same one.
int KV_MotPhaseEditSetParameter(void) {
  KV_SetGUIWaitCursor(1);
  const MotionPhaseParameter p = ReadSelection();
  for (int r = 2; r <= Rows(); ++r) {
    if (!Selected(r)) continue;
    MotionPhaseKeyFrame d = ReadRow(r);
    d.parameter = p;
    d.keyFrameNumber = MPK_ComputeNumber(d);
    ReplaceRow(r, d);
  }
  AfterChange();
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Makes the selected rows Explicit and sets their factor so that they fall on the current frame.
// With frame 26 and ends 1 and 101 the factor is 0.25. A frame outside a row's range gives the
// nearer end.
int KV_MotPhaseEditSetFactor(void) {
  KV_SetGUIWaitCursor(1);
  const int f = MotPhaseEdit_CurrentFrame();
  for (int r = 2; r <= Rows(); ++r) {
    if (!Selected(r)) continue;
    MotionPhaseKeyFrame d = ReadRow(r);
    d.formula = MPK_EXPLICIT;
    d.factor = MPK_DefaultFactor(f, d.startFrame, d.endFrame);
    d.keyFrameNumber = MPK_ComputeNumber(d);
    ReplaceRow(r, d);
  }
  AfterChange();
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_MotPhaseEditGetSelParam(int row) {
  // Row 0 (the button): the first selected row.
  for (int r = 2; row == 0 && r <= Rows(); ++r)
    if (Selected(r)) row = r;
  // Also catches the case that row is still 0 because nothing was selected. Row 1 is the title and
  // has no parameter.
  if (row < 2 || row > Rows()) return 1;
  KV_SetGUIWaitCursor(1);
  SetSelection(ReadRow(row).parameter);
  KV_MotPhaseEditUpdateDiagram();
  KV_SetGUIWaitCursor(0);
  return 0;
}

// Fills the menu for a table column: the formulas for 3, the possible start or end frames for 5
// and 6, nothing for others. The column is stored in the menu, where KV_MotPhaseEditKFMenuSelect
// finds it again.
int KV_MotPhaseEditKFMenuItem(DM_ID menu, int column) {
  if (!menu) menu = Obj("ME_KeyFrameMenu");
  if (!menu) return 1;
  // Takes the first child until none is left; the break avoids an endless loop if an item cannot
  // be destroyed.
  while (const DM_ID first = BdmGetObject(menu, DMA_firstchild, 0))
    if (!DM_Destroy(first, 1)) break;
  BdmSetInteger(menu, DMA_userdata, 0, column);
  g_menuColumn = column;
  std::vector<std::pair<long, std::string>> entries;
  if (column == 3) {
    entries = {{MPK_EXPLICIT, MPK_FormulaText(MPK_EXPLICIT)}, {MPK_MIN, "Min"}, {MPK_MAX, "Max"}};
  } else if (column == 5 || column == 6) {
    entries.emplace_back(0, MPK_StartName());
    for (const MotionPhaseKeyFrame& d : MPK_List()) {
      // Key frames sharing a number appear once, under the name that comes first in the list. The
      // search starts behind the start entry, whose 0 is a sort key and not a frame.
      const bool known = std::any_of(entries.begin() + 1, entries.end(),
                                     [&](const auto& e) { return e.first == d.keyFrameNumber; });
      if (!known) entries.emplace_back(d.keyFrameNumber, d.name);
    }
    entries.emplace_back(MPK_END_MARKER, MPK_EndName());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // The editor's own item model (its select applies the entry), else the
  // dialog's plain one.
  DM_ID model = KV_FindObject("M_MI_MotPhaseEdit");
  if (!model) model = KV_FindObject("M_MI");
  for (const auto& e : entries) {
    const DM_ID item = model ? DM_CreateObject(model, menu, 2) : 0;
    if (!item) continue;
    BdmSetString(item, DMA_text, 0, e.second.c_str());
    BdmSetInteger(item, DMA_userdata, 0, static_cast<DM_Int>(e.first));
  }
  BdmSetBoolean(menu, DMA_visible, 0, 1);
  return 0;
}

// Applies the chosen entry to the selected rows. The column comes from the menu the item belongs
// to, and columns without a menu are refused.
int KV_MotPhaseEditKFMenuSelect(DM_ID item) {
  if (!item) return 1;
  const long number = BdmGetInteger(item, DMA_userdata, 0);
  const std::string text = BdmGetStringEx(item, DMA_text, 0, 0);
  DM_ID menu = BdmGetObject(item, DMA_parent, 0);
  const int column = menu ? static_cast<int>(BdmGetInteger(menu, DMA_userdata, 0)) : g_menuColumn;
  if (column != 3 && column != 5 && column != 6) return 1;
  DM_ID t = Table();
  const int f = MotPhaseEdit_CurrentFrame();
  for (int r = 2; r <= Rows(); ++r) {
    if (!Selected(r)) continue;
    SetCell(r, column, text);
    // For column 3 this stores the formula, which ReadRow takes from the user data and not from
    // the text, so it has to be written before the change is applied below.
    BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), static_cast<DM_UInt>(column),
                     static_cast<DM_Int>(number));
    // A new formula needs a matching factor cell: Explicit gets the factor of the current frame
    // within the row's own range, Min and Max get "-".
    if (column == 3)
      SetCell(r, 4,
              number == MPK_EXPLICIT
                  ? FactorText(MPK_DefaultFactor(f, Trimmed(Cell(r, 5)), Trimmed(Cell(r, 6))))
                  : "-");
    KV_MotPhaseEditKFParamChgd(r, column);
  }
  // Rebuilds the whole list from the table once the selected rows are done.
  if (column == 3) KV_MotPhaseEditKFParamChgd(0, 0);
  return 1;
}

// Takes over an edit made in the table. A row and column of 1 or more mean one changed cell;
// anything lower reads the entire table again. A refused edit returns 1 and skips the
// recomputation.
int KV_MotPhaseEditKFParamChgd(int row, int column) {
  KV_SetGUIWaitCursor(1);
  int rc = 0;
  if (row < 1 || column < 1) {
    // The list anew from the rows, each number computed in turn.
    std::vector<MotionPhaseKeyFrame> rows;
    for (int r = 2; r <= Rows(); ++r) rows.push_back(ReadRow(r));
    // Replaced after the loop, because ReadRow still looks up stored definitions and referenced
    // names in the old list.
    MPK_List() = rows;
    MPK_Sort();
  } else if (row >= 2 && row <= Rows()) {
    const MotionPhaseKeyFrame d = ReadRow(row);
    const MotionPhaseKeyFrame* stored = MPK_FindId(d.id);
    if (!stored) {
      KV_SetGUIWaitCursor(0);
      return 1;
    }
    // Copied now, since ReplaceRow overwrites the stored name, and the old one is needed to find
    // the cells that refer to it.
    const std::string old = stored->name;
    if (column == 2 && MPK_NameTaken(d.name, 0)) {
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10050, nullptr, MSG_PAR_STRING, d.name.c_str(),
                 MSG_PAR_END);
      SetCell(row, 2, old);
      rc = 1;
    } else if (column == 4 && (d.factor < 0 || d.factor > 1)) {
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10051, nullptr, MSG_PAR_END);
      WriteRow(row, *stored);
      rc = 1;
    } else {
      ReplaceRow(row, d);
      // MPK_Replace has renamed the references in the list; the start and end cells must follow,
      // or the next ReadRow would bring the old name back.
      if (column == 2)
        for (int r = 2; r <= Rows(); ++r)
          for (int c : {5, 6})
            if (Trimmed(Cell(r, c)) == old) SetCell(r, c, d.name);
    }
  }
  if (rc == 0) AfterChange();
  KV_SetGUIWaitCursor(0);
  return rc;
}

// Callback of the save dialog. Declining to overwrite returns 0 like a finished save; 1 stands for
// an empty path or a failed write.
int MotPhaseEdit_SaveFile(const char* chosen) {
  if (!chosen || !*chosen) return 1;
  // The extension is added before the existence test, so the question concerns the file that will
  // really be written.
  const std::string path = MPK_FileName(chosen);
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    int answer = 0;
    KV_Message("W_OpenSaveDlg", KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path.c_str(),
               MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  return MPK_Save(path, Frames()) == 0 ? 0 : 1;
}

// Callback of the open dialog. On failure it reports 13 and returns before the table is touched,
// so list and table still agree. MPK_Load has to succeed first, as FillTable copies from the list.
int MotPhaseEdit_LoadFile(const char* path) {
  if (!path || MPK_Load(path) != 0) {
    KV_MessageModule("W_OpenSaveDlg", kModule, KV_SEV_ERROR, KV_MB_OK, 13, nullptr, MSG_PAR_STRING,
                     path ? path : "", MSG_PAR_END);
    return 13;
  }
  FillTable();
  RefreshTable();
  DrawMarkers();
  Display();
  ShowValueAndName();
  SetSensitive("GB_KeyFrames.PB_Clear", true);
  return 0;
}

}  // extern "C"

namespace {

// The directory of the file selections, the user's profile at first.
int SelectPhaseFile(const char* button, const char* title, tFileSelectCallback callback) {
  // Lasts until the program ends and is shared by opening and saving, so both start in the
  // directory used last.
  static std::string directory;
  if (directory.empty()) {
    char profile[1024] = "";
    KV_UserProfileDir(profile, sizeof profile);
    directory = profile;
  }
  char dir[1024];
  std::snprintf(dir, sizeof dir, "%s", directory.c_str());
  // A missing dialog text shows its own key name, so button and title are not left blank.
  auto text = [](const char* name) {
    const char* t = KV_GetString(name);
    return std::string(t && *t && std::strcmp(t, "unknown") != 0 ? t : name);
  };
  const int rc = KV_FileSelect(text(button).c_str(), text(title).c_str(), 0, 0, callback, dir,
                               sizeof dir, "*.mpd");
  // Remembered after a successful selection; otherwise the earlier directory stays.
  if (rc == 0) directory = dir;
  return rc;
}

}  // namespace

extern "C" {

// Returns 0 whatever the dialog's result. The loading happens in the callback, which reports its
// own errors.
int KV_MotPhaseEditOpen(void) {
  SelectPhaseFile("TX_KV_Open", "TX_KV_LoadMotionPhaseDefinition", MotPhaseEdit_LoadFile);
  return 0;
}

int KV_MotPhaseEditSaveAs(void) {
  SelectPhaseFile("TX_KV_Save", "TX_KV_SaveMotionPhaseDefinition", MotPhaseEdit_SaveFile);
  return 0;
}

}  // extern "C"
