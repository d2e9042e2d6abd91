// The globe window and the user-defined views; see globe.h.
#include "app/toolkit/globe.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsview.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"

namespace {

constexpr const char* kWindow = "W_KV_Globe";
constexpr const char* kGlobeGroup = "W_KV_Globe.GB_Globe";
constexpr const char* kContextText = "W_KV_Globe.GB_Globe.ST_CurrentContext";
constexpr const char* kSensitivity = "W_KV_Globe.SB_Sensitivity";
constexpr const char* kTable = "W_KV_Globe.GB_UserDefinedViews.TF_Views";
constexpr const char* kList = "W_KV_Globe.GB_UserDefinedViews.MT_Views";
constexpr const char* kSection = "WORKSPACE3D_VIEW_DEFS";
constexpr int kUpdateView = 1;
constexpr int kColumns = 3;
constexpr int kColKey = 1, kColName = 2, kColIgnore = 3;
constexpr int kFirstKey = 32, kLastKey = 126;

struct ViewDef {
  int reference = 0;
  std::string name;
  int key = 0;
  float centre[3] = {};
  float zoom[4] = {};
  float direction[6] = {};
  float planes[3] = {};
  int32_t projection = 0;
  float projCentre[3] = {};
  int ignoreZoom = 0;
};

struct State {
  std::vector<std::unique_ptr<ViewDef>> views;       // in table order
  std::array<int, kLastKey - kFirstKey + 1> keys{};  // references, 0 empty
  tWspContext* connected = nullptr;
  long long counter = 0;
  int showPanel = 1;
  int nextReference = 1;
};
State g;

bool Printable(int c) { return c >= kFirstKey && c <= kLastKey; }
// Keys the workspaces use themselves, and the double quote, which the
// section's quoted strings cannot hold.
bool Reserved(int c) { return c != 0 && std::strchr("MmWw+-\"", c) != nullptr; }
int& KeyEntry(int c) { return g.keys[static_cast<std::size_t>(c - kFirstKey)]; }

bool Blank(const char* text) {
  for (const char* p = text; *p; ++p)
    if (!std::strchr(" \t\r\n", *p)) return false;
  return true;
}

ViewDef* Find(int reference) {
  if (reference <= 0) return nullptr;
  for (auto& v : g.views)
    if (v->reference == reference) return v.get();
  return nullptr;
}
int IndexOf(const ViewDef* view) {
  for (std::size_t i = 0; i < g.views.size(); ++i)
    if (g.views[i].get() == view) return static_cast<int>(i);
  return -1;
}
bool NameTaken(const std::string& name) {
  for (auto& v : g.views)
    if (v->name == name) return true;
  return false;
}

// The workspace contexts the shell still has (a context is never read
// after its workspace went).
bool WorkspaceExists(const tWspContext* w) {
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next)
    if (c == w) return true;
  return false;
}
tWspContext* Connected() {
  if (g.connected && !WorkspaceExists(g.connected)) g.connected = nullptr;
  return g.connected;
}
tWspContext* ContextOfCanvas(DM_ID canvas) {
  DM_Value v{};
  v.type = DT_pointer;
  if (!canvas || !DM_GetValue(canvas, DMA_userdata, 0, &v, 0) || v.type != DT_pointer)
    return nullptr;
  auto* w = static_cast<tWspContext*>(v.value.pointer);
  return w && WorkspaceExists(w) ? w : nullptr;
}

int Error(int number) {
  if (number == 23)
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, "the globe window",
               MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

// ---------------------------------------------------------------- the dialog
DM_ID Table() { return KV_FindObject(kTable); }
DM_ID List() { return KV_FindObject(kList); }

int RowCount() {
  const DM_ID t = Table();
  return t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 1;
}
bool RowInRange(int row) { return row >= 2 && row <= RowCount(); }
ViewDef* ViewOfRow(int row) {
  const DM_ID t = Table();
  if (!t) return nullptr;
  return Find(
      static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), kColName)));
}
// The table row that shows the view; 0 when none does.
int RowOf(const ViewDef* view) {
  for (int r = 2, n = RowCount(); r <= n; ++r)
    if (ViewOfRow(r) == view) return r;
  return 0;
}
// The list item that holds the view; 0 when none does.
int ItemOf(const ViewDef* view) {
  const DM_ID l = List();
  if (!l) return 0;
  for (int i = 1, n = static_cast<int>(BdmGetInteger(l, DMA_itemcount, 0)); i <= n; ++i)
    if (BdmGetInteger(l, DMA_userdata, static_cast<DM_UInt>(i)) == view->reference) return i;
  return 0;
}

void SetCell(DM_ID t, int row, int col, const std::string& text, int data) {
  KV_SetStringIdxNoRule(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                        text.c_str());
  KV_SetIntegerIdxNoRule(t, DMA_userdata, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                         data);
}
std::string KeyText(int key) {
  return Printable(key) ? std::string(1, static_cast<char>(key)) : "";
}
// Column 1 shows the view's key again (empty when it has none).
void RestoreKeyCell(int row, const ViewDef* view) {
  if (const DM_ID t = Table()) {
    const int key = view && Printable(view->key) ? view->key : 0;
    SetCell(t, row, kColKey, KeyText(key), key);
  }
}
std::string IgnoreText(int flag) {
  const char* t = KV_GetStringFromISA(flag ? "TX_KV_IgnoreZoomYes" : "TX_KV_IgnoreZoomNo");
  return t ? t : (flag ? "Yes" : "No");
}

// Appends the view as the last row and item; false when the table cannot
// take another row.
bool AppendToDialog(const ViewDef& v, bool activate) {
  const DM_ID t = Table();
  if (t) {
    const int row = RowCount() + 1;
    if (BdmSetInteger(t, DMA_rowcount, 0, row) != 0 || RowCount() != row) return false;
    SetCell(t, row, kColKey, KeyText(v.key), Printable(v.key) ? v.key : 0);
    SetCell(t, row, kColName, v.name, v.reference);
    SetCell(t, row, kColIgnore, IgnoreText(v.ignoreZoom), v.ignoreZoom);
    if (activate) {
      for (int r = 2; r < row; ++r)
        for (int c = 1; c <= kColumns; ++c)
          BdmSetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c), 0);
      for (int c = 1; c <= kColumns; ++c)
        BdmSetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(row), static_cast<DM_UInt>(c), 1);
      BdmSetTFActiveitem(t, static_cast<DM_UInt>(row), kColName);
    }
  }
  if (const DM_ID l = List()) {
    const int item = static_cast<int>(BdmGetInteger(l, DMA_itemcount, 0)) + 1;
    BdmSetString(l, DMA_text, static_cast<DM_UInt>(item), v.name.c_str());
    BdmSetInteger(l, DMA_userdata, static_cast<DM_UInt>(item), v.reference);
    if (activate) BdmSetInteger(l, DMA_activeitem, 0, item);
  }
  return true;
}

void SelectRow(const ViewDef* view) {
  const DM_ID t = Table();
  const int row = RowOf(view);
  if (t) {
    for (int r = 2, n = RowCount(); r <= n; ++r)
      for (int c = 1; c <= kColumns; ++c)
        BdmSetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c),
                         r == row ? 1 : 0);
    if (row) BdmSetTFActiveitem(t, static_cast<DM_UInt>(row), kColName);
  }
  if (const DM_ID l = List())
    if (const int item = ItemOf(view)) BdmSetInteger(l, DMA_activeitem, 0, item);
}

// ---------------------------------------------------------------- views
// The naming rule of new views: the requested name when it is free, else
// a base followed by the first free number of the counter.
std::string NewName(const char* requested) {
  std::string base = "View_";
  if (requested && !Blank(requested) && std::strlen(requested) <= KV_GLOBE_NAME_MAX) {
    if (!NameTaken(requested)) return requested;
    base = requested;
  }
  if (base.size() + std::to_string(g.counter).size() >= KV_GLOBE_NAME_MAX + 1) base = "View_";
  for (;;) {
    std::string candidate = base + std::to_string(g.counter);
    ++g.counter;
    if (!NameTaken(candidate)) return candidate;
  }
}

std::unique_ptr<ViewDef> NewView(const char* requested) {
  auto v = std::make_unique<ViewDef>();
  v->reference = g.nextReference++;
  v->name = NewName(requested);
  return v;
}

int Capture(const tWspContext* w, ViewDef* v) {
  if (KDS_View_InqCenter(w->view, v->centre) != 0 || KDS_View_InqZoom(w->view, v->zoom) != 0 ||
      KDS_View_InqDirection(w->view, v->direction) != 0 ||
      KDS_View_InqPlanes(w->view, v->planes) != 0 ||
      KDS_View_InqProjCenter(w->view, &v->projection, v->projCentre) != 0)
    return 23;
  v->key = 0;
  v->ignoreZoom = 0;
  return 0;
}

bool Finite(const float* x, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(x[k])) return false;
  return true;
}

// Applies the view to the workspace: the direction only, or the stored
// window fitted into the workspace's proportions (the stored height
// exactly, widened when the stored width would not fit) with the centre,
// direction, planes and projection centre; then the workspace is drawn.
int Apply(const ViewDef& v, tWspContext* w) {
  if (!w || !w->view) return 3;
  if (v.ignoreZoom == 1) {
    if (KDS_View_NewDirection(w->view, v.direction) != 0) return 23;
  } else {
    float z[4];
    if (KDS_View_InqZoom(w->view, z) != 0) return 23;
    const float wc = z[1] - z[0], hc = z[3] - z[2];
    const float ws = v.zoom[1] - v.zoom[0], hs = v.zoom[3] - v.zoom[2];
    const float f = hc != 0 ? hs / hc : 1.0f;
    float n[4] = {z[0] * f, z[1] * f, z[2] * f, z[3] * f};
    const float gw = f * wc;
    if (gw != 0) {
      const float k = ws / gw;
      if (k > 1)
        for (float& x : n) x *= k;
    }
    // A window without extent (a damaged stored view) would leave the
    // projection without a scale: refused like a value the display refuses.
    if (!Finite(n, 4) || !(n[1] - n[0] > 0) || !(n[3] - n[2] > 0)) return 23;
    if (KDS_View_Zoom(w->view, n) != 0 || KDS_View_NewCenter(w->view, v.centre) != 0 ||
        KDS_View_NewDirection(w->view, v.direction) != 0 ||
        KDS_View_NewPlanes(w->view, v.planes) != 0 ||
        KDS_View_NewProjCenter(w->view, v.projCentre) != 0)
      return 23;
  }
  UpdateWorkspace(w, kUpdateView);
  return 0;
}

void ClearKeyEntryOf(const ViewDef* view) {
  if (view && Printable(view->key) && KeyEntry(view->key) == view->reference)
    KeyEntry(view->key) = 0;
}

// Drops every view with its row and item; the counter starts again.
void DropViews() {
  for (auto& v : g.views) ClearKeyEntryOf(v.get());
  g.views.clear();
  if (const DM_ID t = Table()) BdmSetInteger(t, DMA_rowcount, 0, 1);
  if (const DM_ID l = List()) BdmSetInteger(l, DMA_itemcount, 0, 0);
  g.counter = 0;
}

// ---------------------------------------------------------------- the section
struct Tokens {
  char token[CFG_TOKEN_BUFFER_SIZE];
  int kind = 0;
  int Next() { return kind = CFG_GetToken(token); }
  bool Word(const char* word) { return Next() == CFG_TOKEN_WORD && std::strcmp(token, word) == 0; }
  bool Equals() { return Next() == CFG_TOKEN_EQUALS; }
  bool Number(double* value) {
    if (Next() != CFG_TOKEN_NUMBER) return false;
    std::memcpy(value, token, sizeof *value);
    return true;
  }
  // n numbers separated by commas, each a finite 32-bit float.
  bool Floats(float* out, int n) {
    for (int k = 0; k < n; ++k) {
      double d = 0;
      if (k > 0 && Next() != CFG_TOKEN_COMMA) return false;
      if (!Number(&d)) return false;
      out[k] = static_cast<float>(d);
      if (!std::isfinite(out[k])) return false;
    }
    return true;
  }
  bool Assign(const char* word, float* out, int n) {
    return Word(word) && Equals() && Floats(out, n);
  }
};

// The requested name: the string's first 16 bytes, not cutting a UTF-8
// character.
std::string RequestedName(const char* text) {
  std::size_t n = std::strlen(text);
  if (n > KV_GLOBE_NAME_MAX) {
    n = KV_GLOBE_NAME_MAX;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  return std::string(text, n);
}

// One view block after "BEGIN_VIEW_DEF"; 0, 2 or 3.
int ReadView(Tokens& in) {
  if (!in.Word("NAME") || !in.Equals() || in.Next() != CFG_TOKEN_STRING) return 2;
  const std::string requested = RequestedName(in.token);
  std::unique_ptr<ViewDef> v = NewView(requested.c_str());
  if (!v) return 3;
  if (!in.Assign("CENTER", v->centre, 3) || !in.Assign("ZOOM", v->zoom, 4) ||
      !in.Assign("DIRECTION", v->direction, 6) || !in.Assign("PLANES", v->planes, 3))
    return 2;
  if (!in.Word("PROJECTION") || !in.Equals() || in.Next() != CFG_TOKEN_WORD) return 2;
  if (std::strcmp(in.token, "ORTHOGRAPHIC") == 0)
    v->projection = 0;
  else if (std::strcmp(in.token, "CENTRAL") == 0)
    v->projection = 1;
  else
    return 2;
  if (in.Next() != CFG_TOKEN_COMMA || !in.Floats(v->projCentre, 3)) return 2;
  if (!in.Word("KEY") || !in.Equals() || in.Next() != CFG_TOKEN_STRING) return 2;
  const int c = static_cast<unsigned char>(in.token[0]);
  v->key = std::strlen(in.token) == 1 && Printable(c) && !Reserved(c) ? c : 0;
  if (in.Next() != CFG_TOKEN_WORD) return 2;
  if (std::strcmp(in.token, "IGNORE_ZOOM_FLAG") == 0) {
    if (!in.Equals() || in.Next() != CFG_TOKEN_WORD) return 2;
    v->ignoreZoom = std::strcmp(in.token, "TRUE") == 0 ? 1 : 0;
    if (in.Next() != CFG_TOKEN_WORD) return 2;
  }
  if (std::strcmp(in.token, "END_VIEW_DEF") != 0) return 2;
  if (!AppendToDialog(*v, false)) return 3;
  if (Printable(v->key)) KeyEntry(v->key) = v->reference;
  g.views.push_back(std::move(v));
  return 0;
}

}  // namespace

extern "C" {

int KV_GlobeInit(DM_ID canvas) {
  tWspContext* w = ContextOfCanvas(canvas);
  if (!w) return 3;
  g.connected = w;
  if (const DM_ID text = KV_FindObject(kContextText)) {
    const char* title = w->window ? BdmGetStringEx(w->window, DMA_title, 0, 0) : nullptr;
    BdmSetString(text, DMA_text, 0, title ? title : "");
  }
  if (const DM_ID group = KV_FindObject(kGlobeGroup)) BdmSetBoolean(group, DMA_sensitive, 0, 1);
  if (const DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

int KV_GlobeInitToFirstWsp(void) {
  tWspContext* w = KV_GetWspContextPointer(1);
  if (!w) return 507;
  return KV_GlobeInit(w->input.canvas);
}

int KV_GlobeIsConnToWsp(DM_ID canvas) {
  const tWspContext* w = ContextOfCanvas(canvas);
  return w && w == Connected() ? 1 : 0;
}

int KV_GlobeDeInit(void) {
  g.connected = nullptr;
  if (const DM_ID group = KV_FindObject(kGlobeGroup)) BdmSetBoolean(group, DMA_sensitive, 0, 0);
  return 0;
}

int KV_GlobeFixSight(int type) {
  static const float kFixed[7][6] = {
      {0, -1, 0, 0, 0, 1},
      {0, 1, 0, 0, 0, 1},
      {-1, 0, 0, 0, 0, 1},
      {1, 0, 0, 0, 0, 1},
      {0, 0, 1, 0, 1, 0},
      {0, 0, -1, 0, -1, 0},
      {-0.5f, -0.5f, 0.70710677f, 0.5f, 0.5f, 0.70710677f},
  };
  tWspContext* w = Connected();
  if (!w || type < 0 || type > 6) return 1;
  if (KDS_View_NewDirection(w->view, kFixed[type]) != 0) return Error(23);
  UpdateWorkspace(w, kUpdateView);
  return 0;
}

int KV_GlobeRotSight(int type, int step) {
  tWspContext* w = Connected();
  if (!w) return 1;
  double min = 0, max = 0;
  if (const DM_ID bar = KV_FindObject(kSensitivity)) {
    if (const DM_Attribute a = KV_GetUserAttribute(".minvalue")) min = BdmGetInteger(bar, a, 0);
    if (const DM_Attribute a = KV_GetUserAttribute(".maxvalue")) max = BdmGetInteger(bar, a, 0);
  }
  const double r = max - min + 1;
  const double size = std::fabs(static_cast<double>(step));
  // A range of no width would divide by zero; the closed form is the same.
  double a = r != 0 ? r * (1 - size / r) + min : max + 1 - size;
  if (step < 0) a = -a;
  const double theta = a * 3.141592653589793 / 180;
  const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
  float v[6];
  if (KDS_View_InqDirection(w->view, v) != 0) return Error(23);
  const float d[3] = {v[0], v[1], v[2]}, u[3] = {v[3], v[4], v[5]};
  const float x[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2],
                      d[0] * u[1] - d[1] * u[0]};
  for (int k = 0; k < 3; ++k) {
    switch (type) {
      case 0:
        v[3 + k] = s * x[k] + c * u[k];
        break;
      case 1:
        v[k] = c * d[k] + s * u[k];
        v[3 + k] = c * u[k] - s * d[k];
        break;
      case 2:
        v[k] = c * d[k] + s * x[k];
        break;
      default:
        break;
    }
  }
  if (KDS_View_NewDirection(w->view, v) != 0) return Error(23);
  UpdateWorkspace(w, kUpdateView);
  return 0;
}

int KV_GlobeWspViewAdd(void) {
  tWspContext* w = Connected();
  if (!w) return Error(3);
  std::unique_ptr<ViewDef> v = NewView(nullptr);
  if (!v) return Error(8);
  if (Capture(w, v.get()) != 0) return Error(23);
  if (g.showPanel == 1) {
    unsigned pressed = 0;
    int never = 0;
    KV_ExtMessage(kWindow, KV_SEV_INFO, "TX_OK", nullptr, nullptr, nullptr, nullptr,
                  "TX_KV_NeverShowMessage", 42, 1, &pressed, &never, MSG_PAR_END);
    if (never) g.showPanel = 0;
  }
  if (!AppendToDialog(*v, true)) return Error(8);
  g.views.push_back(std::move(v));
  return 0;
}

int KV_GlobeWspViewRemove(int row) {
  if (!RowInRange(row)) return Error(2);
  ViewDef* v = ViewOfRow(row);
  if (!v) return 0;
  const DM_ID t = Table();
  DM_Value args[2]{};
  args[0].type = args[1].type = DT_integer;
  args[0].value.integer = row;
  args[1].value.integer = 1;
  DM_CallMethod(t, ":delete", 2, args, nullptr);
  // The item of this view (the active item need not be it).
  if (const int item = ItemOf(v)) {
    args[0].value.integer = item;
    DM_CallMethod(List(), ":delete", 2, args, nullptr);
  }
  ClearKeyEntryOf(v);
  g.views.erase(g.views.begin() + IndexOf(v));
  return 0;
}

int KV_GlobeWspViewChange(int reference) {
  const ViewDef* v = Find(reference);
  tWspContext* w = Connected();
  if (!v || !w) return Error(3);
  if (const int rc = Apply(*v, w)) return Error(rc);
  return 0;
}

int KV_GlobeWspViewRename(int row, const char* name) {
  // A double quote could not be written into the section.
  if (!RowInRange(row) || !name || Blank(name) || std::strchr(name, '"')) return Error(2);
  ViewDef* v = ViewOfRow(row);
  if (NameTaken(name)) {
    Error(39);
    if (const DM_ID t = Table(); t && v)
      KV_SetStringIdxNoRule(t, DMA_content, static_cast<DM_UInt>(row), kColName, v->name.c_str());
    return 39;
  }
  if (!v) return 0;
  v->name = name;
  if (const DM_ID t = Table())
    KV_SetStringIdxNoRule(t, DMA_content, static_cast<DM_UInt>(row), kColName, name);
  if (const int item = ItemOf(v)) BdmSetString(List(), DMA_text, static_cast<DM_UInt>(item), name);
  return 0;
}

int KV_GlobeWspViewSetKey(int row, const char* text) {
  if (!RowInRange(row)) return Error(2);
  ViewDef* v = ViewOfRow(row);
  if (!v) {
    RestoreKeyCell(row, nullptr);
    return Error(3);
  }
  if (!text) {
    Error(2);
    RestoreKeyCell(row, v);
    return 2;
  }
  if (Blank(text) && Printable(v->key)) {
    ClearKeyEntryOf(v);
    v->key = 0;
    RestoreKeyCell(row, v);
    return 0;
  }
  const int c = static_cast<unsigned char>(text[0]);
  if (!Printable(c) || Reserved(c)) {
    const int number = Printable(c) ? 397 : 398;
    Error(number);
    RestoreKeyCell(row, v);
    return number;
  }
  const DM_ID t = Table();
  const int holder = KeyEntry(c);
  if (holder != 0) {
    int answer = 0;
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, 51, &answer, MSG_PAR_END);
    if (answer != KV_ANS_YES) {
      RestoreKeyCell(row, v);
      return 0;
    }
    if (v->key == c) return 0;
    // Every other view with the key loses it, and its cell with it.
    for (auto& other : g.views) {
      if (other.get() == v || other->key != c) continue;
      other->key = 0;
      if (const int r = RowOf(other.get())) RestoreKeyCell(r, other.get());
    }
    if (t)
      for (int r = 2, n = RowCount(); r <= n; ++r) {
        if (r == row) continue;
        const char* cell = BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), kColKey);
        if (cell && static_cast<unsigned char>(cell[0]) == c) SetCell(t, r, kColKey, "", 0);
      }
  }
  ClearKeyEntryOf(v);
  v->key = c;
  KeyEntry(c) = v->reference;
  if (t) KV_SetIntegerIdxNoRule(t, DMA_userdata, static_cast<DM_UInt>(row), kColKey, c);
  return 0;
}

int KV_GlobeWspViewSetIgnoreFlag(int row, int flag) {
  if (!RowInRange(row)) return Error(2);
  ViewDef* v = ViewOfRow(row);
  if (!v) return Error(3);
  const int value = flag ? 1 : 0;
  if (value == v->ignoreZoom) return 0;
  v->ignoreZoom = value;
  if (const DM_ID t = Table()) SetCell(t, row, kColIgnore, IgnoreText(value), value);
  if (const int rc = Apply(*v, Connected())) return Error(rc);
  return 0;
}

int KV_GlobeWspViewKeyEvent(tWspCntxt* workspace, int key) {
  if (!workspace || !Printable(key)) return 0;
  tWspContext* w = KV_WspOfInput(workspace);
  if (!WorkspaceExists(w)) return 0;
  const ViewDef* v = Find(KeyEntry(key));
  if (!v) return 0;
  if (const int rc = Apply(*v, w)) return Error(rc);
  if (w == Connected()) SelectRow(v);
  return 0;
}

int KV_GlobeWspViewsInit(void) {
  g.keys.fill(0);
  KV_AppCntxtSetKeyAction(KV_KEYACTION_GLOBE, KV_GlobeWspViewKeyEvent);
  return CFG_RegisterCfgHandler(kSection, CFG_KIND_BOTH, KV_GlobeWriteViewDefs,
                                KV_GlobeReadViewDefs) != 0
             ? 23
             : 0;
}

int KV_GlobeWriteViewDefs(std::FILE* file) {
  if (!file) return 3;
  std::fprintf(file, g.showPanel ? "%s = TRUE\n" : "%s = FALSE\n", "SHOW_PANEL_FLAG");
  std::fprintf(file, "%s = %ld\n", "NUMBER_OF_VIEW_DEFS", static_cast<long>(g.views.size()));
  for (const auto& p : g.views) {
    const ViewDef& v = *p;
    const float* c = v.centre;
    const float* z = v.zoom;
    const float* d = v.direction;
    const float* pl = v.planes;
    const float* pc = v.projCentre;
    std::fprintf(file, "%s\n", "BEGIN_VIEW_DEF");
    std::fprintf(file, "%s = \"%s\"\n", "NAME", v.name.c_str());
    std::fprintf(file, "%s = %lf, %lf, %lf\n", "CENTER", double{c[0]}, double{c[1]}, double{c[2]});
    std::fprintf(file, "%s = %lf, %lf, %lf, %lf\n", "ZOOM", double{z[0]}, double{z[1]},
                 double{z[2]}, double{z[3]});
    std::fprintf(file, "%s = %lf, %lf, %lf, %lf, %lf, %lf\n", "DIRECTION", double{d[0]},
                 double{d[1]}, double{d[2]}, double{d[3]}, double{d[4]}, double{d[5]});
    std::fprintf(file, "%s = %lf, %lf, %lf\n", "PLANES", double{pl[0]}, double{pl[1]},
                 double{pl[2]});
    std::fprintf(file, "%s = %s, %lf, %lf, %lf\n", "PROJECTION",
                 v.projection == 1 ? "CENTRAL" : "ORTHOGRAPHIC", double{pc[0]}, double{pc[1]},
                 double{pc[2]});
    if (Printable(v.key))
      std::fprintf(file, "%s = \"%c\"\n", "KEY", v.key);
    else
      std::fprintf(file, "%s = \"%s\"\n", "KEY", "NoKeyIsSet");
    std::fprintf(file, v.ignoreZoom ? "%s = TRUE\n" : "%s = FALSE\n", "IGNORE_ZOOM_FLAG");
    std::fprintf(file, "%s\n", "END_VIEW_DEF");
  }
  return 0;
}

int KV_GlobeReadViewDefs(int /*early*/) {
  DropViews();
  Tokens in;
  if (!in.Word("SHOW_PANEL_FLAG") || !in.Equals() || in.Next() != CFG_TOKEN_WORD) return 2;
  g.showPanel = std::strcmp(in.token, "FALSE") == 0 ? 0 : 1;
  double count = 0;
  if (!in.Word("NUMBER_OF_VIEW_DEFS") || !in.Equals() || !in.Number(&count)) return 2;
  // Each view takes dozens of tokens, so a count beyond the file ends at
  // its end; the bound only keeps the conversion defined.
  const long long n = count >= 1e9 ? 1000000000LL : count > 0 ? static_cast<long long>(count) : 0;
  for (long long i = 0; i < n; ++i) {
    if (!in.Word("BEGIN_VIEW_DEF")) return 2;
    if (const int rc = ReadView(in)) return rc;
  }
  return in.Word("ENDSECTION") ? 0 : 2;
}

int KV_GlobeViewCount(void) { return static_cast<int>(g.views.size()); }

int KV_GlobeViewAt(int index) {
  return index >= 0 && index < KV_GlobeViewCount()
             ? g.views[static_cast<std::size_t>(index)]->reference
             : 0;
}

int KV_GlobeGetViewDef(int reference, tKvGlobeViewDef* out) {
  const ViewDef* v = Find(reference);
  if (!v || !out) return 3;
  *out = tKvGlobeViewDef{};
  std::snprintf(out->name, sizeof out->name, "%s", v->name.c_str());
  out->key = v->key;
  std::memcpy(out->centre, v->centre, sizeof out->centre);
  std::memcpy(out->zoom, v->zoom, sizeof out->zoom);
  std::memcpy(out->direction, v->direction, sizeof out->direction);
  std::memcpy(out->planes, v->planes, sizeof out->planes);
  out->projection = v->projection;
  std::memcpy(out->projCentre, v->projCentre, sizeof out->projCentre);
  out->ignoreZoom = v->ignoreZoom;
  return 0;
}

int KV_GlobeKeyView(int key) { return Printable(key) ? KeyEntry(key) : 0; }

void KV_GlobeEnd(void) {
  // The window's table and list go with the views, so that a new start
  // shows none of them.
  DropViews();
  g.keys.fill(0);
  g.connected = nullptr;
  g.counter = 0;
  g.showPanel = 1;
}

}  // extern "C"
