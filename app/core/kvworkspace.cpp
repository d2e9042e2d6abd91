#include "app/core/kvworkspace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/clipplane.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/zoomlights.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsevent.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

namespace {

tWspContext* g_head = nullptr;
int g_num3D = 0;
int g_numPrintable = 0;
int g_runningNumber = 1;  // never reused
DM_ID g_rememberedWindow = 0;
bool g_updateFunctionsRegistered = false;
tWspDisplayHooks g_hooks{};
tWspViewHook g_viewHooks[10] = {};

bool Printable(int type) { return type >= KV_WSP_3D && type <= KV_WSP_CAMERA; }

void FreeZoomData(void** data) { KV_ZoomFreeUndoData(data); }

DM_ID MainDialog() { return KV_GetDialogID(); }

// The context that the canvas's `.userdata` holds.
tWspContext* ContextOfCanvas(DM_ID canvas) {
  DM_Value v{};
  v.type = DT_pointer;  // the type asked for
  if (!canvas || !DM_GetValue(canvas, DMA_userdata, 0, &v, 0)) return nullptr;
  auto* w = static_cast<tWspContext*>(v.value.pointer);
  for (tWspContext* c = g_head; c; c = c->next == g_head ? nullptr : c->next)
    if (c == w) return w;
  return nullptr;
}

// The list walks with a stop at the head (the list is circular).
tWspContext* Next(tWspContext* c) { return c->next == g_head ? nullptr : c->next; }

void StoreClientSize(tWspContext* w) {
  void* data = nullptr;
  if (w->input.canvas && DM_GetToolkitData(w->input.canvas, DMA_WinHandle, &data) && data) {
    const auto* tk = static_cast<DM_ToolkitWindow*>(data);
    w->clientWidth = tk->width;
    w->clientHeight = tk->height;
  }
}

// The active manikin (0 when there is none) and its graph identifier
// (0 when it has none).
long ActiveManikin(int* graphID) {
  long id = 0;
  *graphID = 0;
  if (KVS_GetActiveManikin(&id) != 0 || id <= 0) return 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(id), graphID) != 0) *graphID = 0;
  return id;
}

bool ManikinDisplayed(tWspContext* w, int graphID) {
  int shown = 0;
  if (!graphID || !g_hooks.manikinDisplayed ||
      g_hooks.manikinDisplayed(w->workstation, graphID, &shown) != 0)
    return false;
  return shown != 0;
}

void ShowObject(tWspContext* w, int kind, int graphID, bool show, int mask = 0) {
  if (g_hooks.displayObject) g_hooks.displayObject(w->workstation, kind, graphID, show, mask);
}

template <typename T, typename F>
void ForEach(int kind, F f) {
  for (const void* r = KV_GraphAdminFirst(kind); r; r = KV_GraphAdminNext(r))
    f(*static_cast<const T*>(r));
}

int CallRule(const char* rule, DM_ID window, int value, bool boolean) {
  DM_Value args[2]{};
  args[0].type = DT_object;
  args[0].value.object = window;
  if (boolean) {
    args[1].type = DT_boolean;
    args[1].value.boolean = value ? DM_TRUE : DM_FALSE;
  } else {
    args[1].type = DT_integer;
    args[1].value.integer = value;
  }
  return DM_CallRule(MainDialog(), rule, 2, args, nullptr) ? 0 : 1;
}

DM_ID Child(DM_ID window, const char* path) {
  return window ? DM_DialogPathToID(MainDialog(), window, path) : 0;
}

void SetCloseSensitivity(bool sensitive) {
  for (tWspContext* c = g_head; c; c = Next(c))
    if (c->input.type == KV_WSP_3D)
      if (DM_ID close = Child(c->window, "PB_Close"))
        BdmSetBoolean(close, DMA_sensitive, 0, sensitive);
}

// The number a 3D workspace's title carries after the prefix of the title
// text ("TX_KV_Workspace" without its first "%" and the two characters after
// it); false when it does not convert.
bool TitleNumber(const tWspContext* w, const std::string& prefix, long* number) {
  const char* title = BdmGetString(w->window, DMA_title, 0);
  if (!title) return false;
  std::string t = title;
  if (t.size() < prefix.size()) return false;
  std::string rest = t.substr(prefix.size());
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || errno != 0) return false;
  *number = n;
  return true;
}

// The clip planes reach the views of the workspaces through this walk.
int ClipPlaneWalk(KV_ClipPlaneVisitFn visit, void* arg) {
  for (tWspContext* c = g_head; c; c = Next(c)) {
    const tKvClipWorkspace w{c->input.type, c->workstation, c->view};
    if (int rc = visit(&w, arg)) return rc;
  }
  return 0;
}
struct InstallClipPlaneWalk {
  InstallClipPlaneWalk() { KV_ClipPlaneSetWorkspaceWalk(ClipPlaneWalk); }
} g_installClipPlaneWalk;

}  // namespace

extern "C" {

void KV_WspSetDisplayHooks(const tWspDisplayHooks* hooks) {
  g_hooks = hooks ? *hooks : tWspDisplayHooks{};
}
const tWspDisplayHooks* KV_WspGetDisplayHooks() { return &g_hooks; }

void KV_WspSetViewHook(int type, tWspViewHook hook) {
  if (type >= 0 && type < 10) g_viewHooks[type] = hook;
}

int CreateWspCntxt(tWspContext** context) {
  if (!context) return 3;
  auto* w = static_cast<tWspContext*>(MemAlloc0F2(sizeof(tWspContext), __FILE__, __LINE__));
  if (!w) return 8;
  std::strcpy(w->coordinates[0], "0.0");
  std::strcpy(w->coordinates[1], "0.0");
  std::strcpy(w->coordinates[2], "0.0");
  w->coordinates[3][0] = '\0';
  if (KV_ZStackCreate(&w->zoomStack, 5, FreeZoomData) != 0) {
    MemFreeF2(&w, __FILE__, __LINE__);
    return 1;
  }
  *context = w;
  return 0;
}

int InsertWspCntxt(tWspContext* w) {
  if (!w) return 3;
  if (!g_head) {
    g_head = w->next = w->prev = w;
  } else {
    tWspContext* last = g_head->prev;
    last->next = w;
    w->prev = last;
    w->next = g_head;
    g_head->prev = w;
  }
  if (w->input.type == KV_WSP_3D) ++g_num3D;
  if (Printable(w->input.type)) ++g_numPrintable;
  return 0;
}

int RemoveWspCntxt(tWspContext* w) {
  if (!w || !g_head) return 3;
  if (w->next == w) {
    if (g_head != w) return 3;
    g_head = nullptr;
  } else {
    w->prev->next = w->next;
    w->next->prev = w->prev;
    if (g_head == w) g_head = w->next;
  }
  w->next = w->prev = nullptr;
  if (w->input.type == KV_WSP_3D) --g_num3D;
  if (Printable(w->input.type)) --g_numPrintable;
  KV_AppCntxtWorkspaceDestroyed(&w->input);
  return 0;
}

int DestroyWspCntxt(tWspContext** context) {
  if (!context || !*context) return 1;
  KV_ZStackDestroy(&(*context)->zoomStack);
  MemFreeF2(context, __FILE__, __LINE__);
  return 0;
}

int KV_GetNumberOfWorkspaces() { return g_num3D; }
int KV_GetNumberOfPrintableWorkspaces() { return g_numPrintable; }
tWspContext* KV_GetAllExistingWspCntxts() { return g_head; }

int KV_CallFuncForAllWorkspaces(tWspFunc function, void* argument) {
  if (!function || !g_head) return 0;
  // Walk a snapshot of the list order, skipping contexts removed meanwhile.
  int n = 0;
  for (tWspContext* c = g_head; c; c = Next(c)) ++n;
  tWspContext** order = static_cast<tWspContext**>(
      MemAllocF2(sizeof(tWspContext*) * static_cast<std::size_t>(n), __FILE__, __LINE__));
  if (!order) return 8;
  int k = 0;
  for (tWspContext* c = g_head; c; c = Next(c)) order[k++] = c;
  int result = 0;
  for (k = 0; k < n && result == 0; ++k) {
    bool alive = false;
    for (tWspContext* c = g_head; c && !alive; c = Next(c)) alive = c == order[k];
    if (alive) result = function(order[k], argument);
  }
  MemFreeF2(&order, __FILE__, __LINE__);
  return result;
}

int KV_CollectWspsWspCntxt(tWspContext* w, void* argument) {
  auto** array = static_cast<tWspContext**>(argument);
  if (!w || !array || !Printable(w->input.type)) return 0;
  int n = 0;
  while (n < 40 && array[n]) ++n;
  if (n < 40) {
    array[n] = w;
    if (n + 1 < 41) array[n + 1] = nullptr;
  }
  return 0;
}

tWspContext* KV_GetWspContextPointer(int number) {
  tWspContext* printable[41] = {};
  KV_CallFuncForAllWorkspaces(KV_CollectWspsWspCntxt, printable);
  int count = 0;
  while (count < 40 && printable[count]) ++count;
  if (count == 1) return printable[0];
  const char* text = KV_GetStringFromISA("TX_KV_Workspace");
  std::string prefix = text ? text : "";
  std::size_t pct = prefix.find('%');
  if (pct != std::string::npos) prefix.erase(pct, 3);
  // Every 3D workspace's number first: a title that does not convert
  // answers none.
  std::vector<std::pair<tWspContext*, long>> numbers;
  for (tWspContext* c = g_head; c; c = Next(c)) {
    if (c->input.type != KV_WSP_3D) continue;
    long n = 0;
    if (!TitleNumber(c, prefix, &n)) return nullptr;
    numbers.emplace_back(c, n);
  }
  for (const auto& cn : numbers)
    if (cn.second == number) return cn.first;
  tWspContext* lowest = nullptr;
  long lowestNumber = LONG_MAX;
  for (const auto& cn : numbers)
    if (cn.second > 0 && cn.second <= 65535 && cn.second <= lowestNumber) {
      lowestNumber = cn.second;
      lowest = cn.first;
    }
  return lowest;
}

int KV_WspReduceMask(int type, int m) {
  switch (type) {
    case KV_WSP_DIAGRAM:
      return m & (0x1 | 0x200 | ~0xfff);
    case KV_WSP_PREVIEW_POSTURE:
      return m & (0x1 | 0x4 | 0x200 | ~0xfff);
    case KV_WSP_PREVIEW_GEOMETRY:
      return m & (0x1 | 0x8 | 0x200 | ~0xfff);
    case KV_WSP_3D_ENV3:
      return m & ~(0x2 | 0x4 | 0x20 | 0x200 | 0x400 | 0x800);
    default:
      return m;
  }
}

int UpdateWorkspace(tWspContext* w, int mask) {
  if (!w || !w->workstation) return 0;
  const int type = w->input.type;
  if (type == KV_WSP_IMPORT_IMAGE && g_viewHooks[KV_WSP_IMPORT_IMAGE] &&
      g_viewHooks[KV_WSP_IMPORT_IMAGE](w) == 0)
    return 0;
  int m = KV_WspReduceMask(type, mask);
  if (type >= 1 && type <= 4 && (m & (KV_UPD_ALL_MANIKINS | KV_UPD_ACTIVE_MANIKIN)))
    m |= KV_UPD_VIEW;

  int activeGraph = 0;
  const long active = ActiveManikin(&activeGraph);
  const bool activeShown = active && ManikinDisplayed(w, activeGraph);

  if (g_hooks.updateManikin &&
      (m & (KV_UPD_ALL_MANIKINS | KV_UPD_ACTIVE_MANIKIN | KV_UPD_OTHER_MANIKINS)))
    ForEach<tGAManikin>(KV_GA_MANIKIN, [&](const tGAManikin& r) {
      const bool isActive = r.graphID == activeGraph;
      if ((m & KV_UPD_ALL_MANIKINS) || (isActive && (m & KV_UPD_ACTIVE_MANIKIN)) ||
          (!isActive && (m & KV_UPD_OTHER_MANIKINS)))
        g_hooks.updateManikin(r.graphID);
    });
  if (m & KV_UPD_COORSYS)
    ForEach<tGACoorSys>(KV_GA_COORSYS, [&](const tGACoorSys& c) {
      int manikinGraph = 0;
      if (c.owner == 0 || KV_GraphAdminGetManikinGraphID(c.owner, &manikinGraph) != 0 ||
          !manikinGraph)
        ShowObject(w, KV_GA_COORSYS, c.graphID, true);
      else
        ShowObject(w, KV_GA_COORSYS, c.graphID, ManikinDisplayed(w, manikinGraph));
    });
  if ((m & KV_UPD_ENVIRONMENTS) && g_hooks.displayEnvironment) {
    int env3 = 0;
    const bool hasEnv3 = KV_GraphAdminGetEnvironmentGraphID(3, &env3) == 0;
    ForEach<tGAEnvElement>(KV_GA_ENVIRONMENT, [&](const tGAEnvElement& e) {
      bool show;
      if (hasEnv3 &&
          ((e.envID != 3 && type == KV_WSP_3D_ENV3) || (e.envID == 3 && type != KV_WSP_3D_ENV3)))
        show = false;
      else if (e.envID == 2)
        show = !active || activeShown;
      else
        show = true;
      g_hooks.displayEnvironment(w->workstation, e.graphID, show);
    });
  }
  if (m & KV_UPD_VIEW) {
    if (type >= 1 && type <= 4 && g_viewHooks[type]) g_viewHooks[type](w);
    if (w->view) KDS_Workst_View(w->workstation, w->view);
  }
  if (m & KV_UPD_VECTORS)
    ForEach<tGAVector>(KV_GA_VECTOR, [&](const tGAVector& v) {
      ShowObject(w, KV_GA_VECTOR, v.graphID, true, activeShown ? 0x3f00 : 0x2100);
    });
  if ((m & KV_UPD_TARGETLINES) && active)
    ForEach<tGATargetLine>(KV_GA_TARGETLINE, [&](const tGATargetLine& t) {
      ShowObject(w, KV_GA_TARGETLINE, t.graphID, activeShown);
    });
  if (m & KV_UPD_DISTANCELINES)
    ForEach<tGADistanceLine>(KV_GA_DISTANCELINE, [&](const tGADistanceLine& d) {
      if (d.key1 == 1)
        ShowObject(w, KV_GA_DISTANCELINE, d.graphID, true);
      else if (d.key1 == 0 && active)
        ShowObject(w, KV_GA_DISTANCELINE, d.graphID, activeShown);
    });
  if ((m & KV_UPD_ANIMARCS) && active)
    ForEach<tGAAnimArc>(KV_GA_ANIMARC, [&](const tGAAnimArc& a) {
      ShowObject(w, KV_GA_ANIMARC, a.graphID, activeShown);
    });
  if (m & KV_UPD_ARCS3D)
    ForEach<tGAArc3D>(KV_GA_ARC3D, [&](const tGAArc3D& a) {
      if (a.key == 0) {
        if (active) ShowObject(w, KV_GA_ARC3D, a.graphID, activeShown);
      } else if (a.key >= 1 && a.key <= 4) {
        ShowObject(w, KV_GA_ARC3D, a.graphID, true);
      }
    });
  if (m & KV_UPD_SHADOWS) KDS_Workst_Set_Shadow_Update_Flag(w->workstation, 1);
  KDS_Workst_Update(w->workstation);
  return 0;
}

void UpdateExistingWorkspaces(int mask) {
  for (tWspContext* c = g_head; c; c = Next(c)) UpdateWorkspace(c, mask);
}

void KV_SetAppCursorForExistingWorkspaces(DM_ID cursor) {
  for (tWspContext* c = g_head; c; c = Next(c))
    if (c->cursorState == 1 && c->input.canvas) KV_SetCanvasCursor(c->input.canvas, cursor);
}

int KV_SetWspCursor(tWspContext* w, DM_ID cursor) {
  if (!w) return 3;
  w->cursor = cursor;
  if (w->cursorState == 0 && w->input.canvas) KV_SetCanvasCursor(w->input.canvas, cursor);
  return 0;
}

int KV_SetWspCursorState(tWspContext* w, int state) {
  if (!w) return 3;
  const int before = w->cursorState;
  w->cursorState = state;
  if (state != 0 && state != 1) return 1;
  if (state != before && w->input.canvas) {
    DM_ID cursor = w->cursor;
    if (state == 1) KV_AppCntxtGetCursorID(&cursor);
    KV_SetCanvasCursor(w->input.canvas, cursor);
  }
  return 0;
}

int KV_WorkspaceCreate(DM_ID parent, int minHeight, int minWidth, tWspContext** out) {
  DM_ID dialog = parent ? parent : MainDialog();
  DM_ID model = DM_DialogPathToID(dialog, 0, "M_W_Workspace");
  if (!model) return 1;
  DM_ID window = DM_CreateObject(model, dialog, 2);
  if (!window) return 1;
  const int width = std::max<int>(BdmGetInteger(model, DMA_minwidth, 0), minWidth);
  const int height = std::max<int>(BdmGetInteger(model, DMA_minheight, 0), minHeight);
  BdmSetInteger(window, DMA_width, 0, width);
  BdmSetInteger(window, DMA_height, 0, height);

  tWspContext* w = nullptr;
  if (CreateWspCntxt(&w) != 0) {
    DM_Destroy(window, 0);
    return 1;
  }
  w->input.type = KV_WSP_3D;
  w->viewInit = KV_InitDefaultView;
  w->viewExit = nullptr;
  InsertWspCntxt(w);

  DM_ID canvas = DM_DialogPathToID(dialog, window, "C_WorkingArea");
  w->input.canvas = canvas;
  w->window = window;
  if (canvas) {
    DM_Value v{};
    v.type = DT_pointer;
    v.value.pointer = w;
    DM_SetValue(canvas, DMA_userdata, 0, &v, 0);
    if (DM_ID fn = DM_DialogPathToID(dialog, 0, "KV_Workspace"))
      BdmSetFunction(canvas, DMA_canvasfunc, 0, fn);
  }
  // The last workspace stays; while there are more, each can be closed (the
  // new one too).
  SetCloseSensitivity(g_num3D >= 2);
  w->cursorState = 1;

  // The title: the workspace text with the running number.
  const char* text = KV_GetStringFromISA("TX_KV_Workspace");
  char title[700];
  std::snprintf(title, sizeof title, "%s", text ? text : "Workspace %1%");
  int size = sizeof title;
  const int number = g_runningNumber++;
  if (MsgReplaceParameter(title, &size, MSG_PAR_INT, number, MSG_PAR_END) != 0) return 1;
  BdmSetString(window, DMA_title, 0, title);

  // The geometry's switch offers what the drawing is not (a wireframe
  // offers "Shade geometry"): the display's environment as it is drawn, a
  // wireframe without one unless KORVEL_GEOM_SHADED is set.
  int env = 0, shaded = std::getenv("KORVEL_GEOM_SHADED") ? 1 : 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0 && g_hooks.getEnvironmentShade)
    g_hooks.getEnvironmentShade(env, &shaded);
  if (DM_ID i = Child(window, "GB_Tools.I_ShadedGeometry"))
    BdmSetBoolean(i, DMA_visible, 0, shaded == 1);
  if (DM_ID i = Child(window, "GB_Tools.I_WireframeGeometry"))
    BdmSetBoolean(i, DMA_visible, 0, shaded != 1);
  DM_OpenWindow(window);
  // A new workspace starts every workspace in the selection mode.
  KV_CallHook(KV_GetSelectionOps()->init);
  if (out) *out = w;
  return 0;
}

DM_Int KV_Workspace(DM_CanvasArgs* args) {
  if (!args) return 0;
  tWspContext* w = ContextOfCanvas(args->canvas);
  if (!w) return 0;
  switch (args->reason) {
    case DM_CANVAS_CREATED: {
      w->nativeWindow = args->window;
      const int rc = KV_WorkspaceInitGraphics(w);
      if (rc == 267) {
        std::printf("\n!!!!!! ATTENTION: INVALID VISUAL !!!!!!!\n");
        return 0;
      }
      if (w->input.type == KV_WSP_IMPORT_IMAGE) {
        if (g_viewHooks[KV_WSP_IMPORT_IMAGE]) g_viewHooks[KV_WSP_IMPORT_IMAGE](w);
      } else {
        UpdateWorkspace(w, KV_UPD_EVERYTHING);
      }
      [[fallthrough]];
    }
    case DM_CANVAS_RESIZE:
      StoreClientSize(w);
      if ((w->input.type == KV_WSP_MIRROR || w->input.type == KV_WSP_CAMERA) &&
          g_viewHooks[w->input.type]) {
        g_viewHooks[w->input.type](w);
        if (w->workstation && w->view) KDS_Workst_View(w->workstation, w->view);
      }
      if (w->workstation) KDS_Workst_Update(w->workstation);
      KV_ZStackClear(&w->zoomStack);
      break;
    case DM_CANVAS_EXPOSE:
      if (w->workstation) KDS_Workst_Update(w->workstation);
      StoreClientSize(w);
      break;
    case DM_CANVAS_MOUSE:
    case DM_CANVAS_KEY: {
      StoreClientSize(w);
      if (args->message && args->message->message == DM_MSG_MOUSEWHEEL) {
        // The wheel zooms about the cursor, a step per notch.
        const auto turn = static_cast<std::int16_t>(args->message->wparam >> 16);
        const auto at = static_cast<DM_UInt>(args->message->lparam);
        const int steps = turn / 120 != 0 ? turn / 120 : (turn > 0 ? 1 : -1);
        if (turn != 0)
          KV_ZoomAtPointWsp(w, static_cast<int>(at & 0xFFFFu), static_cast<int>(at >> 16), steps);
        break;
      }
      KDS_InputEvent ev{};
      if (args->message && MessageToEvent(args->canvas, args->message->message,
                                          args->message->wparam, args->message->lparam, &ev)) {
        w->input.event.kind = ev.type;
        w->input.event.state = ev.state;
        w->input.event.x = ev.x;
        w->input.event.y = ev.y;
        w->input.event.time = static_cast<unsigned long>(ev.time);
        w->input.event.button = ev.button;
        w->input.event.control = ev.control;
        w->input.event.shift = ev.shift;
        tAppCntxt* app = nullptr;
        if (KV_AppCntxtGet(&app) == 0) {
          app->workspace = &w->input;
          // The event travels with its dispatch: a press and a move queued
          // before the loop handles either keep their own kinds and places.
          DM_Value v[KV_WSPINPUT_ARGC]{};
          KV_AppCntxtPackInput(app, &w->input.event, v);
          DM_QueueExtEvent(MainDialog(), KV_WSPINPUT_ARGC, KV_EXTEVENT_WSPINPUT, v, 0);
        }
      }
      break;
    }
    case DM_CANVAS_DESTROYED:
      KV_WorkspaceDeInitGraphics(w);
      KV_WorkspaceDestroy(&w);
      break;
    default:
      break;
  }
  return 0;
}

int KV_WorkspaceInitGraphics(tWspContext* w) {
  if (!w) return 3;
  StoreClientSize(w);
  KDS_WorkstOpenAttr attr{w->input.type == KV_WSP_DIAGRAM ? KDS_WORKST_2D : KDS_WORKST_3D, nullptr};
  KDS_Workst ws = nullptr;
  const int rc = KDS_Workst_Open(static_cast<KglWindow*>(w->nativeWindow), &attr, &ws);
  if (rc == 33 || rc == 31 || rc == 30) return 267;
  if (rc != 0) return w->input.type == KV_WSP_3D ? 0 : 268;
  w->workstation = ws;
  KV_FrameCreateXorGraphicContext(w);
  bool failed = KV_InitStartSceneOnce() != 0;
  KDS_ViewData3D data{};
  if (w->viewInit && w->viewInit(w, &data) == 0) {
    KDS_View view = nullptr;
    if (KDS_View_Create(KDS_VIEW_3D, &data, &view) == 0) {
      w->view = view;
      if (KDS_Workst_View(ws, view) != 0) failed = true;
      KV_ZoomNoteProgramView(w);
    } else {
      failed = true;
    }
  }
  if (w->input.type == KV_WSP_3D || w->input.type == KV_WSP_3D_ENV3)
    ForEach<tGAManikin>(KV_GA_MANIKIN, [&](const tGAManikin& m) {
      if (g_hooks.displayManikin)
        g_hooks.displayManikin(ws, m.graphID, w->input.type == KV_WSP_3D ? 1 : 0);
    });
  if (failed && w->input.type != KV_WSP_3D) return 268;
  return 0;
}

void KV_WorkspaceUnDisplayVestra(tWspContext* w, int mask) {
  if (!w || !w->workstation) return;
  int activeGraph = 0;
  ActiveManikin(&activeGraph);
  if (g_hooks.displayManikin) {
    if (mask & KV_UPD_ALL_MANIKINS) {
      ForEach<tGAManikin>(KV_GA_MANIKIN, [&](const tGAManikin& m) {
        g_hooks.displayManikin(w->workstation, m.graphID, 0);
      });
    } else if (mask & KV_UPD_ACTIVE_MANIKIN) {
      if (activeGraph) g_hooks.displayManikin(w->workstation, activeGraph, 0);
    } else if (mask & KV_UPD_OTHER_MANIKINS) {
      ForEach<tGAManikin>(KV_GA_MANIKIN, [&](const tGAManikin& m) {
        if (m.graphID != activeGraph) g_hooks.displayManikin(w->workstation, m.graphID, 0);
      });
    }
  }
  if (mask & KV_UPD_COORSYS)
    ForEach<tGACoorSys>(KV_GA_COORSYS, [&](const tGACoorSys& c) {
      ShowObject(w, KV_GA_COORSYS, c.graphID, false);
    });
  if ((mask & KV_UPD_ENVIRONMENTS) && g_hooks.displayEnvironment)
    ForEach<tGAEnvElement>(KV_GA_ENVIRONMENT, [&](const tGAEnvElement& e) {
      g_hooks.displayEnvironment(w->workstation, e.graphID, 0);
    });
}

void KV_WorkspaceDeInitGraphics(tWspContext* w) {
  if (!w) return;
  if (w->viewExit) w->viewExit(w);
  KV_WorkspaceUnDisplayVestra(w, KV_UPD_EVERYTHING);
  if (w->workstation) KDS_Workst_Close(&w->workstation);
  w->workstation = nullptr;
}

int KV_WorkspaceDestroy(tWspContext** pw) {
  if (!pw || !*pw) return 0;
  tWspContext* w = *pw;
  RemoveWspCntxt(w);
  if (w->input.type == KV_WSP_3D && g_rememberedWindow == 0) g_rememberedWindow = w->window;
  DestroyWspCntxt(pw);
  return 0;
}

int KV_WorkspaceDestroyWinID(DM_ID window, int flag) {
  if (flag == 0) {
    DM_Destroy(window, 0);
  } else if (window == g_rememberedWindow) {
    g_rememberedWindow = 0;
    DM_Destroy(window, 0);
  }
  return 0;
}

void KV_WorkspaceDisableClose() {
  if (g_num3D == 2) SetCloseSensitivity(false);
}

int KV_WorkspaceSetBehindMainWindow(DM_ID window, int) {
  void* data = nullptr;
  if (!DM_GetToolkitData(window, DMA_WinHandle, &data) || !data ||
      !static_cast<DM_ToolkitWindow*>(data)->native)
    return 3;
  return 0;  // the stacking order is the window system's; offscreen windows have none
}

int KV_WorkspaceSetTopMost(DM_ID window, int activate) {
  return KV_WorkspaceSetBehindMainWindow(window, activate);
}

int KV_WspSetMaskState(tWspContext* w, int state) {
  if (!w || w->input.type != KV_WSP_3D) return 0;
  return CallRule("SetWspButtonStates", w->window, state, false);
}

// The clip planes of the 3D workspaces (set 1): the projection distance and
// the display's front and back plane values.
static void ClipPlaneSet1(double* projectDistance, float* front, float* back) {
  KV_ClipPlaneGetProjectDistance(1, projectDistance);
  KV_ClipPlaneGetKDSPlanes(1, front, back);
}

int KV_InitDefaultView(tWspContext* w, KDS_ViewData3D* v) {
  if (!w || !v) return 3;
  if (!g_updateFunctionsRegistered) {
    g_updateFunctionsRegistered = true;
    KV_AddUpdateFunction("", 32, KV_WspUpdateShadeMode);
    KV_AddUpdateFunction("", 32, KV_WspUpdateVisibilityMode);
  }
  const float s = 0.70710677f;
  *v = KDS_ViewData3D{};
  v->viewPlaneNormal[0] = -0.5f;
  v->viewPlaneNormal[1] = -0.5f;
  v->viewPlaneNormal[2] = s;
  v->viewUp[0] = 0.5f;
  v->viewUp[1] = 0.5f;
  v->viewUp[2] = s;
  const float r = w->clientWidth == 0
                      ? 0.0f
                      : static_cast<float>(w->clientHeight) / static_cast<float>(w->clientWidth);
  v->umin = -1000;
  v->umax = 1000;
  v->vmin = -1000 * r;
  v->vmax = 1000 * r;
  if (r < 1) {
    v->viewport[1] = 1;
    v->viewport[3] = r;
  } else {
    v->viewport[1] = 1 / r;
    v->viewport[3] = 1;
  }
  v->viewport[5] = 1;
  v->projType = KDS_PROJ_PARALLEL;
  double d = 0;
  float front = 0, back = 0;
  ClipPlaneSet1(&d, &front, &back);
  v->projRefPoint[2] = static_cast<float>(d);
  v->viewPlaneDist = 0;
  v->backPlaneDist = back;
  v->frontPlaneDist = front;
  for (int k = 0; k < 6; ++k) v->clip[k] = v->viewport[k];
  v->clipIndicators[0] = 1;
  v->clipIndicators[1] = 0;
  v->clipIndicators[2] = 1;
  v->width = w->clientWidth;
  v->height = w->clientHeight;
  v->mirror = 0;
  return 0;
}

int KV_WspNextNumber() { return g_runningNumber; }

int KV_WspSetManikinShadeMode(DM_ID canvas, int mode) {
  tWspContext* w = ContextOfCanvas(canvas);
  if (w && w->input.type == KV_WSP_3D_ENV3) return 0;
  int graph = 0;
  if (!ActiveManikin(&graph)) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, 0);
    return 10;
  }
  if (!graph) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 72, nullptr, 0);
    return 72;
  }
  int current = 0;
  if (!g_hooks.getManikinShade || g_hooks.getManikinShade(graph, &current) != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 140, nullptr, 0);
    return 71;
  }
  if (mode != 0 && mode != 1) return 71;
  const int wanted = mode == 0 ? 1 : 0;
  if (current != wanted) {
    if (!g_hooks.setManikinShade || g_hooks.setManikinShade(graph, wanted) != 0) {
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 71, nullptr, 0);
      return 71;
    }
  }
  UpdateWorkspace(w, KV_UPD_ACTIVE_MANIKIN);
  return 0;
}

int KV_WspSetGeometryShadeMode(DM_ID canvas, int mode) {
  tWspContext* w = ContextOfCanvas(canvas);
  const int envID = w && w->input.type == KV_WSP_3D_ENV3 ? 3 : 1;
  int graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(envID, &graph) != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 104, nullptr, 0);
    return 104;
  }
  int on = 0;
  if (!g_hooks.getEnvironmentShade || g_hooks.getEnvironmentShade(graph, &on) != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 140, nullptr, 0);
    return 71;
  }
  if (mode == 0 || mode == 1) {
    const int wanted = mode == 0 ? 1 : 0;
    if (on != wanted &&
        (!g_hooks.setEnvironmentShade || g_hooks.setEnvironmentShade(graph, wanted) != 0)) {
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 71, nullptr, 0);
      return 71;
    }
  }
  // The grid rectangle follows with its own step (it refreshes here).
  if (mode == 0 || mode == 1) KV_CallHook(KV_GetGridOps()->visibilityUpdateRectangle, w, mode);
  UpdateWorkspace(w, KV_UPD_ENVIRONMENTS);
  return 0;
}

int KV_WspSetVisibility(DM_ID canvas, int show) {
  tWspContext* w = ContextOfCanvas(canvas);
  int graph = 0;
  if (!w || !w->workstation || !ActiveManikin(&graph) || !graph || !g_hooks.displayManikin)
    return 0;
  bool display = show == 1;
  if (w->input.type == KV_WSP_3D_ENV3 && show == 1) display = false;
  g_hooks.displayManikin(w->workstation, graph, display ? 1 : 0);
  UpdateWorkspace(w, KV_UPD_EVERYTHING);
  return 0;
}

int KV_WspSetShadowVisMode(DM_ID canvas, int mode, int angle) {
  tWspContext* w = ContextOfCanvas(canvas);
  if (!w || !w->workstation) return 361;
  if (mode >= 0 && mode <= 8) {
    int graph = 0;
    if (!ActiveManikin(&graph)) {
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, 0);
      return 10;
    }
    int env = 0;
    if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) {
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 104, nullptr, 0);
      return 104;
    }
    if (mode == 1) {
      if (angle <= 0 || angle >= 90) return 361;
      if (KDS_Workst_Set_Shadow_CutOff_Angle(w->workstation, static_cast<float>(angle)) != 0) {
        KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 361, nullptr, 0);
        return 361;
      }
    }
  } else {
    mode = -1;
  }
  if (KDS_Workst_Set_Shadow_Mode(w->workstation, mode) != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 361, nullptr, 0);
    return 361;
  }
  UpdateWorkspace(w, KV_UPD_EVERYTHING);
  return 0;
}

int KV_WspGetShadowAvailableFlag(DM_ID canvas) {
  tWspContext* w = ContextOfCanvas(canvas);
  int32_t flag = 0;
  if (!w || !w->workstation || KDS_Workst_Get_Shadow_Available_Flag(w->workstation, &flag) != 0 ||
      !flag) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 364, nullptr, 0);
    return 364;
  }
  return 0;
}

namespace {

// The tool-bar buttons of a workspace: under "GB_Vis.GB_Tools." for mirror
// and camera views, else "GB_Tools.".
DM_ID ToolButton(const tWspContext* w, const char* name) {
  std::string path = (w->input.type == KV_WSP_MIRROR || w->input.type == KV_WSP_CAMERA)
                         ? "GB_Vis.GB_Tools."
                         : "GB_Tools.";
  return Child(w->window, (path + name).c_str());
}

void ShowPair(const tWspContext* w, const char* shown, const char* hidden, bool sensitive) {
  if (DM_ID a = ToolButton(w, shown)) {
    BdmSetBoolean(a, DMA_visible, 0, 1);
    if (sensitive) BdmSetBoolean(a, DMA_sensitive, 0, 1);
  }
  if (DM_ID b = ToolButton(w, hidden)) {
    BdmSetBoolean(b, DMA_visible, 0, 0);
    if (sensitive) BdmSetBoolean(b, DMA_sensitive, 0, 0);
  }
}

bool SkipsButtons(int type) {
  return type == KV_WSP_DIAGRAM || type == KV_WSP_PREVIEW_POSTURE ||
         type == KV_WSP_PREVIEW_GEOMETRY || type == KV_WSP_3D_ENV3;
}

// The geometry's pair of switches as the display draws the environment
// (shaded or as a wireframe); without a display record, as it will be
// drawn (a wireframe unless KORVEL_GEOM_SHADED is set).
void ShowGeometryShade(const tWspContext* c) {
  int env = 0, on = std::getenv("KORVEL_GEOM_SHADED") ? 1 : 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0 && g_hooks.getEnvironmentShade)
    g_hooks.getEnvironmentShade(env, &on);
  if (on == 1)
    ShowPair(c, "I_ShadedGeometry", "I_WireframeGeometry", false);
  else if (on == 0)
    ShowPair(c, "I_WireframeGeometry", "I_ShadedGeometry", false);
}

}  // namespace

void KV_WspUpdateVisibilityMode(int) {
  int graph = 0;
  if (!ActiveManikin(&graph)) return;
  for (tWspContext* c = g_head; c; c = Next(c)) {
    if (SkipsButtons(c->input.type)) continue;
    if (!graph) return;  // 72: the walk stops
    if (ManikinDisplayed(c, graph))
      ShowPair(c, "I_ManikinInvisible", "I_ManikinVisible", true);
    else
      ShowPair(c, "I_ManikinVisible", "I_ManikinInvisible", true);
  }
}

void KV_WspUpdateShadeMode(int) {
  int graph = 0;
  const bool manikin = ActiveManikin(&graph) && graph;
  for (tWspContext* c = g_head; c; c = Next(c)) {
    if (SkipsButtons(c->input.type)) continue;
    int mode = 0;
    // The display's shade mode 1 is the shaded manikin (tool-bar mode 0).
    if (manikin && g_hooks.getManikinShade && g_hooks.getManikinShade(graph, &mode) == 0) {
      if (mode == 1)
        ShowPair(c, "I_ShadedManikin", "I_WireframeManikin", false);
      else if (mode == 0)
        ShowPair(c, "I_WireframeManikin", "I_ShadedManikin", false);
    }
    // The geometry's switches follow the display with or without a manikin.
    ShowGeometryShade(c);
  }
}

int KV_WspUpdButtonsShadow(tWspContext* w, void* flag) {
  if (!w) return 3;
  const bool off = flag && *static_cast<int*>(flag);
  int32_t mode = -1;
  if (w->workstation) {
    if (off)
      KDS_Workst_Set_Shadow_Mode(w->workstation, -1);
    else
      KDS_Workst_Get_Shadow_Mode(w->workstation, &mode);
  }
  const bool shadowsOff = off || mode < 0;
  const char* rule = nullptr;
  if (w->input.type == KV_WSP_3D)
    rule = "SetWspBStatesShadow";
  else if (w->input.type == KV_WSP_SIGHT_LEFT || w->input.type == KV_WSP_SIGHT_RIGHT)
    rule = "SetVisionWspBStatesShadow";
  else if (w->input.type == KV_WSP_MIRROR || w->input.type == KV_WSP_CAMERA)
    rule = "SetMirrorWspBStatesShadow";
  if (rule) CallRule(rule, w->window, shadowsOff, true);
  return 0;
}

void KV_WspUpdateShadow(int flag) {
  KV_CallFuncForAllWorkspaces(KV_WspUpdButtonsShadow, &flag);
  if (flag) UpdateExistingWorkspaces(KV_UPD_ALL_MANIKINS | KV_UPD_ENVIRONMENTS);
}

void KV_WspResetVisMode4AllWorkspaces() {
  for (tWspContext* c = g_head; c; c = Next(c)) {
    if (c->input.type == KV_WSP_3D) {
      DM_Value a{};
      a.type = DT_object;
      a.value.object = c->window;
      DM_CallRule(MainDialog(), "ResetVisMode4Workspace", 1, &a, nullptr);
    }
    if (c->workstation) KDS_Workst_Set_Shadow_Mode(c->workstation, -1);
  }
}

int KV_WspManikinSetDisplay(tWspContext* w, int value) {
  if (!w) return 3;
  const char* rule = nullptr;
  if (w->input.type == KV_WSP_3D || w->input.type == KV_WSP_IMPORT_IMAGE)
    rule = "SetWspManikinDisplay";
  else if (w->input.type == KV_WSP_SIGHT_LEFT || w->input.type == KV_WSP_SIGHT_RIGHT)
    rule = "SetVisionWspManikinDisplay";
  else if (w->input.type == KV_WSP_MIRROR || w->input.type == KV_WSP_CAMERA)
    rule = "SetMirrorWspManikinDisplay";
  return rule ? CallRule(rule, w->window, value, false) : 0;
}

tWspContext* KV_WorkspaceOnCanvas(DM_ID canvas, DM_ID window) {
  tWspContext* w = nullptr;
  if (!canvas || CreateWspCntxt(&w) != 0) return nullptr;
  w->input.type = KV_WSP_DIAGRAM;
  w->input.canvas = canvas;
  w->window = window;
  w->viewInit = nullptr;
  if (InsertWspCntxt(w) != 0) {
    DestroyWspCntxt(&w);
    return nullptr;
  }
  DM_Value v{};
  v.type = DT_pointer;
  v.value.pointer = w;
  DM_SetValue(canvas, DMA_userdata, 0, &v, 0);
  if (DM_ID fn = KV_FindObject("KV_Workspace")) BdmSetFunction(canvas, DMA_canvasfunc, 0, fn);
  KV_SetWspCursorState(w, 1);
  return w;
}

void KV_WorkspaceOffCanvas(tWspContext** workspace) {
  if (!workspace || !*workspace) return;
  tWspContext* w = *workspace;
  if (w->input.canvas) {
    DM_Value v{};
    v.type = DT_pointer;
    v.value.pointer = nullptr;
    DM_SetValue(w->input.canvas, DMA_userdata, 0, &v, 0);
  }
  KV_WorkspaceDeInitGraphics(w);
  RemoveWspCntxt(w);
  DestroyWspCntxt(workspace);
  *workspace = nullptr;
}

}  // extern "C"

namespace {
// Constant-initialised: empty before any library's initialisers run.
KV_GridOps g_upwardCalls{};
}  // namespace

extern "C" {

const KV_GridOps* KV_GetGridOps(void) { return &g_upwardCalls; }

void KV_SetGridOps(const KV_GridOps* ops) {
  if (!ops) return;
  if (ops->visibilityUpdateRectangle)
    g_upwardCalls.visibilityUpdateRectangle = ops->visibilityUpdateRectangle;
  if (ops->updateHighlight) g_upwardCalls.updateHighlight = ops->updateHighlight;
  if (ops->readOptions) g_upwardCalls.readOptions = ops->readOptions;
  if (ops->writeOptions) g_upwardCalls.writeOptions = ops->writeOptions;
}

}  // extern "C"
