// The grid visibility window and the configuration section GRID; see
// kvgrid.h.
#include <cmath>
#include <cstring>
#include <limits>

#include "app/core/kvdlgutil.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/kvgrid.h"
#include "app/toolkit/kvgrid_detail.h"
#include "base/cm_interface.h"
#include "base/matfunc.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/cfg_scanner.h"

using namespace kvgrid_detail;

namespace {

// Shows and hides grids in one connected workspace at a time and moves all grids to and from
// configuration text. The connection is a single module pointer, checked against the list of
// existing workspaces before use; the table's ticks are filled from the display and applied back
// to it. The writer emits keys in an order the token reader depends on, since later values are
// checked against or derived from earlier ones. The reader collects a grid in a detached record,
// hands it to the list at its end mark, and settles visibility only when the section closes.
constexpr const char* kVisWindow = "W_KV_GridVisibility";
constexpr int kNoWorkspace = 507;
constexpr int kSyntax = 2;

// Not owned. The workspace may disappear while this still points to it, so read it through
// Connected().
tWspContext* g_connected = nullptr;

// Compares addresses only and never dereferences `w`, so a stale pointer may be passed in. The
// list may be circular or end in null; both stop the loop.
bool Live(const tWspContext* w) {
  if (!w) return false;
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next)
    if (c == w) return true;
  return false;
}

// The connected workspace while it lives.
tWspContext* Connected() {
  if (g_connected && !Live(g_connected)) g_connected = nullptr;
  return g_connected;
}

// Null for a missing canvas, for one without user data, and for user data that is no longer an
// existing workspace.
tWspContext* ContextOf(DM_ID canvas) {
  DM_Value v{};
  v.type = DT_pointer;
  if (!canvas || !DM_GetValue(canvas, DMA_userdata, 0, &v, 0)) return nullptr;
  auto* w = static_cast<tWspContext*>(v.value.pointer);
  return Live(w) ? w : nullptr;
}

// Rows are matched by the identifier in column 2, not by position; null when no grid carries it.
GridDef* GridOfRow(DM_ID table, int row) {
  const DM_Int id = BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 2);
  for (int k = 0; k < KV_GridCount(); ++k)
    if (KV_GridAt(k)->id == id) return KV_GridAt(k);
  return nullptr;
}

// Takes both environments out together, so no rectangle stays behind without its lines.
void HideGrid(GridDef& grid, KDS_Workst ws) {
  if (grid.lineEnvironment) KDS_Environ_UnDisplay(grid.lineEnvironment, ws);
  if (grid.rectangleEnvironment) KDS_Environ_UnDisplay(grid.rectangleEnvironment, ws);
}

// ---- The section's tokens --------------------------------------------------------

struct Reader {
  // Holds text for words and strings but the raw bytes of a double for numbers. The next token
  // overwrites it, so keep a copy of anything needed later.
  char token[CFG_TOKEN_BUFFER_SIZE];
  int kind = CFG_TOKEN_EOF;
  // One token of look-ahead: `token` and `kind` stay untouched, and the following Next() returns
  // them again.
  bool pushedBack = false;

  int Next() {
    if (pushedBack) {
      pushedBack = false;
      return kind;
    }
    kind = CFG_GetToken(token);
    return kind;
  }
  void PushBack() { pushedBack = true; }
  // Only the first 20 characters count. Shorter keys must match exactly, while
  // HIGHLIGHT_SELECTED_GRIDS is recognised by "HIGHLIGHT_SELECTED_G"; a new key must differ from
  // the others within that length.
  bool Is(const char* key) const {
    return kind == CFG_TOKEN_WORD && std::strncmp(token, key, 20) == 0;
  }
  bool Number(double* value) {
    if (Next() != CFG_TOKEN_NUMBER) return false;
    // Copied bytewise because the character buffer need not be aligned for a double.
    std::memcpy(value, token, sizeof *value);
    return true;
  }
  bool Equals() { return Next() == CFG_TOKEN_EQUALS; }
  // "=" and n numbers, with commas between them when `commas`.
  bool Values(double* values, int n, bool commas) {
    if (!Equals()) return false;
    for (int k = 0; k < n; ++k) {
      if (k > 0 && commas && Next() != CFG_TOKEN_COMMA) return false;
      if (!Number(&values[k])) return false;
    }
    return true;
  }
  // A word of another setting with its "= value, value ..." when one
  // follows.
  void SkipSetting() {
    if (Next() != CFG_TOKEN_EQUALS) {
      PushBack();
      return;
    }
    for (;;) {
      const int k = Next();
      if (k != CFG_TOKEN_NUMBER && k != CFG_TOKEN_STRING && k != CFG_TOKEN_WORD) {
        PushBack();
        return;
      }
      // Only a comma continues the list. In "A = 1, 2 B" the word B is pushed back after the 2 and
      // becomes the next key.
      if (Next() != CFG_TOKEN_COMMA) {
        PushBack();
        return;
      }
    }
  }
};

bool Finite(const double* v, int n, double limit) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k]) || std::fabs(v[k]) > limit) return false;
  return true;
}

double Length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A plane block into `plane`; false on a misplaced token.  A block whose
// values are unusable (not finite, a zero normal) keeps the plane as it was.
bool ReadPlane(Reader& in, GridPlane& plane) {
  const char* keys[4] = {"POINTONPLANE", "FIRSTSPAWNINGVECTOR", "SECONDSPAWNINGVECTOR",
                         "NORMALEVECTOR"};
  // Values are read into a copy, so a syntax error or an unusable block leaves `plane` untouched.
  GridPlane read = plane;
  double* slots[4] = {read.point, read.first, read.second, read.normal};
  bool given[4] = {false, false, false, false};
  // `slot` is the earliest key still accepted. Keys may be left out but not reordered: a block
  // starting with NORMALEVECTOR sets slot 0 to 4 and ends at once, without reading a token beyond
  // it.
  for (int slot = 0; slot < 4;) {
    if (in.Next() != CFG_TOKEN_WORD) return false;
    int found = -1;
    for (int k = slot; k < 4 && found < 0; ++k)
      if (in.Is(keys[k])) found = k;
    if (found < 0) {
      // The word belongs to whatever follows the block, so it is handed back to the caller's loop.
      if (slot == 3) {  // no normal: the block ends here
        in.PushBack();
        break;
      }
      ++slot;  // another word in this place is passed over
      continue;
    }
    if (!in.Values(slots[found], 3, true)) return false;
    given[found] = true;
    slot = found + 1;
  }
  constexpr double kLimit = 1e9;
  if (!Finite(read.point, 3, kLimit) || !Finite(read.normal, 3, kLimit) ||
      !(Length(read.normal) > 1e-9))
    return true;
  if (!given[3] && !(given[0] || given[1] || given[2])) return true;
  // The normal decides: spanning vectors that are too short, too large or not finite are replaced
  // by ones derived from it, and the block is still accepted.
  if (!Finite(read.first, 3, kLimit) || !Finite(read.second, 3, kLimit) ||
      !(Length(read.first) > 1e-9) || !(Length(read.second) > 1e-9))
    MAT_SpanningVectorsFromNormal(read.first, read.second, read.normal);
  plane = read;
  return true;
}

// False only for misplaced tokens. Unusable numbers or a failed creation return true and keep the
// old colour, which is destroyed only once its replacement exists.
bool ReadRgb(Reader& in, ColorMaterial** colour) {
  double rgb[3];
  if (in.Next() != CFG_TOKEN_WORD || !in.Is("RGB_VALUES") || !in.Values(rgb, 3, false))
    return false;
  if (!Finite(rgb, 3, 1e9)) return true;
  ColorMaterial* made = nullptr;
  if (CM_CreateFromRGB(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                       static_cast<float>(rgb[2]), &made) != 0)
    return true;
  if (*colour) CM_Destroy(colour);
  *colour = made;
  return true;
}

// Whole coarse intervals that fit the size: size 1000 with distance 300 gives 3. Needs a distance
// above zero.
void CoarseIntervals(GridDef& grid) {
  for (int k = 0; k < 2; ++k)
    grid.coarse.intervals[k] =
        static_cast<int32_t>(std::floor(grid.size[k] / grid.coarse.distance[k]));
}

// Run this after any change to the coarse distance or the fine intervals: distance 100 with 4
// intervals gives 25. The intervals must be at least 1.
void FineDistances(GridDef& grid) {
  for (int k = 0; k < 2; ++k)
    grid.fine.distance[k] = grid.coarse.distance[k] / grid.fine.intervals[k];
}

// Key order and commas must match ReadPlane, which accepts the four keys only in this sequence.
void WritePlane(std::FILE* f, const char* heading, const GridPlane& p) {
  std::fprintf(f, "%s\n", heading);
  std::fprintf(f, " POINTONPLANE = %f, %f, %f\n", p.point[0], p.point[1], p.point[2]);
  std::fprintf(f, " FIRSTSPAWNINGVECTOR = %f, %f, %f\n", p.first[0], p.first[1], p.first[2]);
  std::fprintf(f, " SECONDSPAWNINGVECTOR = %f, %f, %f\n", p.second[0], p.second[1], p.second[2]);
  std::fprintf(f, " NORMALEVECTOR = %f, %f, %f\n", p.normal[0], p.normal[1], p.normal[2]);
}

// Writes red when there is no colour or it cannot be read; the reset also discards anything a
// failed call left in the variables. The values are separated by blanks, as ReadRgb expects.
void WriteRgb(std::FILE* f, const ColorMaterial* colour) {
  float r = 1, g = 0, b = 0;
  if (!colour || CM_GetRGB(colour, &r, &g, &b) != 0) r = 1, g = 0, b = 0;
  std::fprintf(f, " RGB_VALUES =  %f %f %f\n", r, g, b);
}

}  // namespace

extern "C" {

// Returns 1 and leaves an existing connection alone when the canvas has no live workspace.
int KV_GridVisibilityInit(DM_ID canvas) {
  tWspContext* w = ContextOf(canvas);
  if (!w) return 1;
  g_connected = w;
  const char* title = w->window ? BdmGetStringEx(w->window, DMA_title, 0, 0) : nullptr;
  if (DM_ID text = KV_FindObject("W_KV_GridVisibility.GB_All.ST_CurrentContext"))
    BdmSetString(text, DMA_text, 0, title ? title : "");
  if (DM_ID all = KV_FindObject("W_KV_GridVisibility.GB_All"))
    BdmSetBoolean(all, DMA_sensitive, 0, 1);
  if (DM_ID table = KV_FindObject(kVisibilityTable)) {
    const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
    // Grid rows begin at 2. Both columns get the state, but KV_GridVisibilityUpdate reads column 2
    // only.
    for (int row = 2; row <= rows; ++row) {
      GridDef* grid = GridOfRow(table, row);
      const bool on = grid && KV_GridIsDisplayed(grid, w->workstation);
      BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(row), 1, on);
      BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(row), 2, on);
    }
  }
  if (DM_ID window = KV_FindObject(kVisWindow)) BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

int KV_GridVisibilityInitToFirstWsp(void) {
  tWspContext* w = KV_GetWspContextPointer(1);
  if (!w) return kNoWorkspace;
  return KV_GridVisibilityInit(w->input.canvas);
}

int KV_GridVisibilityIsConnToWsp(DM_ID canvas) {
  tWspContext* w = ContextOf(canvas);
  return w && w == Connected() ? 1 : 0;
}

// Drops the connection and greys the group out; the window itself stays as it is, and no grid
// changes its visibility.
int KV_GridVisibilityDeInit(void) {
  g_connected = nullptr;
  if (DM_ID all = KV_FindObject("W_KV_GridVisibility.GB_All"))
    BdmSetBoolean(all, DMA_sensitive, 0, 0);
  return 0;
}

tWspContext* KV_GridVisibilityConnected(void) { return Connected(); }

int KV_GridVisibilityUpdate(void) {
  tWspContext* w = Connected();
  if (!w || !w->workstation) return 0;
  DM_ID table = KV_FindObject(kVisibilityTable);
  if (!table) return 0;
  const int shaded = GeometryShaded(w);
  const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  int rc = 0;
  for (int row = 2; row <= rows; ++row) {
    GridDef* grid = GridOfRow(table, row);
    if (!grid) continue;
    if (BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(row), 2)) {
      if (grid->lineEnvironment) KDS_Environ_Display(grid->lineEnvironment, w->workstation);
      // An unknown shade mode does not stop the update: the lines are still shown, the rectangle
      // is treated as unshaded, and 1 is returned at the end.
      if (shaded < 0) rc = 1;
      PlaceRectangle(*grid, w, shaded == 1);
    } else {
      HideGrid(*grid, w->workstation);
    }
  }
  Changed();
  return rc;
}

// Call this while the workspace is still in the list; once it has left, ContextOf gives null and
// nothing is hidden or disconnected.
int KV_GridVisibilityWspClosed(DM_ID canvas) {
  tWspContext* w = ContextOf(canvas);
  if (!w) return 0;
  for (int k = 0; k < KV_GridCount(); ++k) {
    GridDef* grid = KV_GridAt(k);
    if (KV_GridIsDisplayed(grid, w->workstation)) HideGrid(*grid, w->workstation);
  }
  if (w == Connected()) KV_GridVisibilityDeInit();
  return 0;
}

int KV_GridVisibilityUpdateRectangle(tWspContext* w, int flag) {
  if (!Live(w) || !w->workstation) return 0;
  for (int k = 0; k < KV_GridCount(); ++k) {
    GridDef* grid = KV_GridAt(k);
    if (KV_GridIsDisplayed(grid, w->workstation)) PlaceRectangle(*grid, w, flag == 0);
  }
  return 0;
}

// Coarse intervals and fine distances are not written, as the reader derives them. SIZE has to
// precede COARSEGRID because the distances are checked against it.
int KV_GridWriteGridOptions(std::FILE* f) {
  if (!f) return 3;
  for (int k = 0; k < KV_GridCount(); ++k) {
    const GridDef& grid = *KV_GridAt(k);
    std::fprintf(f, "GRIDNAME = \"%s\"\n", grid.name.c_str());
    std::fprintf(f, "PLANETYPE = %d\n", grid.planeType);
    WritePlane(f, "AXESKONFORM_PLANE_XY", grid.xy);
    WritePlane(f, "AXESKONFORM_PLANE_XZ", grid.xz);
    WritePlane(f, "AXESKONFORM_PLANE_YZ", grid.yz);
    WritePlane(f, "USER_DEFINED", grid.user);
    std::fprintf(f, "ORIENTATION = %f\n", grid.orientation);
    std::fprintf(f, "SIZE = %.1f %.1f\n", grid.size[0], grid.size[1]);
    std::fprintf(f, "IS_QUADRATIC = %d\n", grid.quadratic);
    // Specular and ambient are stored as their first channel only, and the reader spreads each
    // over three equal channels.
    tFullMaterial m{};
    if (grid.rectangleMaterial && CM_GetFullMaterial(grid.rectangleMaterial, &m) == 0)
      std::fprintf(f, "MATERIAL = %f %f %f %f %f %f\n", m.diffuse[0], m.diffuse[1], m.diffuse[2],
                   m.diffuse[3], m.specular[0], m.ambient[0]);
    else
      std::fprintf(f, "MATERIAL = %f %f %f %f %f %f\n", 1.0, 0.0, 0.0, 1.0, 0.5, 0.5);
    std::fprintf(f, "COARSEGRID\n");
    std::fprintf(f, " DISTANCE = %f %f\n", grid.coarse.distance[0], grid.coarse.distance[1]);
    WriteRgb(f, grid.coarse.colour);
    std::fprintf(f, "FINEGRID\n");
    std::fprintf(f, " NUMBER_INTERVALS = %d %d\n", grid.fine.intervals[0], grid.fine.intervals[1]);
    WriteRgb(f, grid.fine.colour);
    std::fprintf(f, "ENDOFGRID\n");
  }
  std::fprintf(f, "HIGHLIGHT_SELECTED_GRIDS = %d\n", Checked(kHighlightBox) ? 1 : 0);
  std::fprintf(f, "SHOW_AFTER_STARTUP = %d\n", Checked(kShowAfterStartBox) ? 1 : 0);
  return 0;
}

// The old grids go first, so a syntax error later on does not bring them back.
int KV_GridReadGridOptions(int) {
  KV_GridDeleteAll();
  Reader in;
  // Keys before the first name go into a record that is thrown away.
  std::unique_ptr<GridDef> grid = NewGrid("");
  bool named = false;
  for (;;) {
    // The end of the input is not a word either, so a section without ENDSECTION ends here with 2.
    if (in.Next() != CFG_TOKEN_WORD) return kSyntax;
    double v[6];
    if (in.Is("GRIDNAME")) {
      if (!in.Equals() || in.Next() != CFG_TOKEN_STRING) return kSyntax;
      // A new name before ENDOFGRID replaces the unfinished record, which then never reaches the
      // list.
      grid = NewGrid(in.token);
      named = true;
    } else if (in.Is("PLANETYPE")) {
      if (!in.Values(v, 1, false)) return kSyntax;
      // Fractions are cut off, so 2.7 selects type 2; other values, NaN included, keep the type
      // the record had.
      if (v[0] >= 0 && v[0] < 4) grid->planeType = static_cast<int32_t>(v[0]);
      SetCurrentPlane(*grid);
    } else if (in.Is("AXESKONFORM_PLANE_XY") || in.Is("AXESKONFORM_PLANE_XZ") ||
               in.Is("AXESKONFORM_PLANE_YZ") || in.Is("USER_DEFINED")) {
      GridPlane& plane = in.Is("AXESKONFORM_PLANE_XY")   ? grid->xy
                         : in.Is("AXESKONFORM_PLANE_XZ") ? grid->xz
                         : in.Is("AXESKONFORM_PLANE_YZ") ? grid->yz
                                                         : grid->user;
      if (!ReadPlane(in, plane)) return kSyntax;
    } else if (in.Is("ORIENTATION")) {
      if (!in.Values(v, 1, false)) return kSyntax;
      if (std::isfinite(v[0]) && std::fabs(v[0]) <= 360)
        grid->orientation = static_cast<float>(v[0]);
    } else if (in.Is("SIZE")) {
      if (!in.Values(v, 2, false)) return kSyntax;
      // Each side is judged on its own, so one bad value does not discard the other.
      for (int k = 0; k < 2; ++k)
        if (v[k] > 0 && v[k] <= 1000000) grid->size[k] = static_cast<float>(v[k]);
    } else if (in.Is("IS_QUADRATIC")) {
      if (!in.Values(v, 1, false)) return kSyntax;
      // Truncated before the test: 0.9 counts as off, -1 as on.
      grid->quadratic = std::isfinite(v[0]) && std::trunc(v[0]) != 0 ? 1 : 0;
    } else if (in.Is("MATERIAL")) {
      if (!in.Values(v, 6, false)) return kSyntax;
      if (Finite(v, 6, 1e9)) {
        const float r = static_cast<float>(v[0]), gr = static_cast<float>(v[1]),
                    b = static_cast<float>(v[2]), a = static_cast<float>(v[3]),
                    s = static_cast<float>(v[4]), am = static_cast<float>(v[5]);
        // The fourth value, the alpha, is shared by all the components.
        const tFullMaterial m{{am, am, am, a}, {r, gr, b, a}, {s, s, s, a}, {0, 0, 0, a}};
        ColorMaterial* made = nullptr;
        if (CM_CreateFromFullMaterial(&m, &made) == 0) {
          if (grid->rectangleMaterial) CM_Destroy(&grid->rectangleMaterial);
          grid->rectangleMaterial = made;
        }
      }
    } else if (in.Is("COARSEGRID")) {
      if (in.Next() != CFG_TOKEN_WORD || !in.Is("DISTANCE") || !in.Values(v, 2, false))
        return kSyntax;
      for (int k = 0; k < 2; ++k) {
        // With size 1000, distance 50 gives 20 intervals and is taken; distance 2000 gives 0 and
        // is refused. A zero distance fails the 0.1 bound.
        const double intervals = std::floor(grid->size[k] / v[k]);
        if (v[k] >= 0.1 && intervals >= 1 && intervals <= 10000) grid->coarse.distance[k] = v[k];
      }
      if (!ReadRgb(in, &grid->coarse.colour)) return kSyntax;
      CoarseIntervals(*grid);
      // The fine spacing depends on the coarse one, so it is refreshed even if no FINEGRID block
      // follows.
      FineDistances(*grid);
    } else if (in.Is("FINEGRID")) {
      if (in.Next() != CFG_TOKEN_WORD || !in.Is("NUMBER_INTERVALS") || !in.Values(v, 2, false))
        return kSyntax;
      for (int k = 0; k < 2; ++k)
        if (v[k] >= 1 && v[k] <= std::numeric_limits<int32_t>::max())
          grid->fine.intervals[k] = static_cast<int32_t>(v[k]);
      if (!ReadRgb(in, &grid->fine.colour)) return kSyntax;
      FineDistances(*grid);
    } else if (in.Is("ENDOFGRID")) {
      // Settings without a GRIDNAME are dropped here. The fresh record afterwards is essential, as
      // the move leaves `grid` empty and later keys write through it.
      if (named) AppendGrid(std::move(grid));
      grid = NewGrid("");
      named = false;
    } else if (in.Is("HIGHLIGHT_SELECTED_GRIDS") || in.Is("SHOW_AFTER_STARTUP")) {
      const char* box = in.Is("SHOW_AFTER_STARTUP") ? kShowAfterStartBox : kHighlightBox;
      if (!in.Values(v, 1, false)) return kSyntax;
      SetChecked(box, std::isfinite(v[0]) && std::trunc(v[0]) != 0);
    } else if (in.Is("ENDSECTION")) {
      // Appending showed the grids as new ones; this brings workspace 1 in line with the start-up
      // box, wherever in the section that key stood. Without that workspace the grids are simply
      // kept.
      tWspContext* first = KV_GetWspContextPointer(1);
      if (!first || !first->workstation) return 0;
      const bool show = Checked(kShowAfterStartBox);
      const int shaded = GeometryShaded(first);
      for (int k = 0; k < KV_GridCount(); ++k) {
        GridDef& each = *KV_GridAt(k);
        if (show) {
          if (each.lineEnvironment) KDS_Environ_Display(each.lineEnvironment, first->workstation);
          PlaceRectangle(each, first, shaded == 1);
        } else {
          HideGrid(each, first->workstation);
        }
      }
      // The table's ticks are applied last, so they prevail if workspace 1 is the connected one.
      KV_GridVisibilityUpdate();
      Changed();
      return 0;
    } else {
      in.SkipSetting();
    }
  }
}

}  // extern "C"
