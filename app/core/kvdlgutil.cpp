// Dialog utilities.
#include "app/core/kvdlgutil.h"

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvmessage.h"
#include "base/file_detail.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"

namespace {

// Empties the dialog manager's error queue in batches of up to 16 codes until a query returns
// none. The helpers here call it after a failed call they answer themselves, so that its codes do
// not stay queued for a later query.
void DropErrors() {
  DM_ErrorCode codes[16];
  while (DM_QueryError(codes, 16, 0)) {
  }
}

// Nesting count of the wait cursor. The two saved cursors below are meaningful only while it is
// above 0, because the outermost switch-on fills them and the matching switch-off clears them.
int g_waitDepth = 0;
DM_ID g_savedOverride = 0;
DM_ID g_savedWaitForInput = 0;

DM_Value Int(DM_Int v) {
  DM_Value x{};
  x.type = DT_integer;
  x.value.integer = v;
  return x;
}
DM_Value Bool(bool v) {
  DM_Value x{};
  x.type = DT_boolean;
  x.value.boolean = v ? DM_TRUE : DM_FALSE;
  return x;
}

// A table method with its three arguments: position, count or second row,
// and the orientation flag.
bool TableMethod(DM_ID table, const char* method, DM_Int a, DM_Int b) {
  // The third argument follows the table's own orientation: it is true only when its direction
  // attribute is 2, so callers can always speak of rows.
  DM_Value args[3] = {Int(a), Int(b), Bool(BdmGetInteger(table, DMA_direction, 0) == 2)};
  return DM_CallMethod(table, method, 3, args, nullptr) != 0;
}

int Rows(DM_ID table) { return BdmGetInteger(table, DMA_rowcount, 0); }

// Text of one cell. A cell that cannot be read gives the same empty string as a blank one, so
// callers need no error path but cannot tell the two apart.
std::string Cell(DM_ID table, int row, int col) {
  DM_Value v{};
  v.type = DT_string;
  DM_Value idx{};
  idx.type = DT_index;
  idx.value.index.first = static_cast<std::uint16_t>(row);
  idx.value.index.second = static_cast<std::uint16_t>(col);
  if (!DM_GetValueIndex(table, DMA_content, &idx, &v, 0)) {
    DropErrors();
    return std::string();
  }
  return v.value.string ? v.value.string : "";
}

// A cell that reads as a number.
bool Number(const std::string& s, double& out) {
  // Without this test an empty cell would count as a number, since strtod would stop at once on
  // the terminating zero.
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // The whole text must be used up and in range: "12 " passes because trailing blanks were
  // skipped, "12a" stops at the letter, and an overflowing value fails through errno.
  return end && *end == '\0' && errno == 0;
}

// Orders two cells as -1, 0 or 1 by value when both read as numbers, otherwise as text without
// regard to case over at most 200 characters. For "9" and "10" the numeric order puts 9 first, the
// text order 10.
int Compare(const std::string& a, const std::string& b, bool numeric) {
  double x, y;
  if (numeric && Number(a, x) && Number(b, y)) return x < y ? -1 : x > y ? 1 : 0;
  return strncasecmp(a.c_str(), b.c_str(), 200);
}

// Runs a dialog rule that returns an integer position. When the call fails the result is 23 and
// *index keeps its old value.
int CallIndexRule(const char* rule, DM_UInt argc, const DM_Value* args, int* index) {
  DM_Value ret{};
  ret.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), rule, argc, args, &ret)) {
    DropErrors();
    return 23;
  }
  *index = ret.value.integer;
  return 0;
}

int SetNoRule(DM_ID object, DM_Attribute attr, DM_Value* index, DM_Value* value) {
  // Option 1: the change triggers no rule.
  return index ? DM_SetValueIndex(object, attr, index, value, 1)
               : DM_SetValue(object, attr, 0, value, 1);
}

}  // namespace

extern "C" {

// Gives 0 for a null path, when there is no dialog, or for an unknown name. The errors of a failed
// look-up are dropped, so a caller may probe for an object that might not exist.
DM_ID KV_FindObject(const char* path) {
  const DM_ID dialog = KV_GetDialogID();
  if (!dialog || !path) return 0;
  DM_ID id = DM_DialogPathToID(dialog, 0, path);
  if (!id) DropErrors();
  return id;
}

int KV_GetCursorIDForType(int type, DM_ID* cursor) {
  if (!cursor) return 3;
  static const char* const names[] = {
      "KVCursorReady", "KVCursorWaitForInput", "KVCursorTracking",     "KVCursorTranslate",
      "Lupe",          "KVCursorBusy",         "KVCursorSetViewCenter"};
  // Types count from 1, so type 6 takes names[5], "KVCursorBusy". A type outside 1 to 7 asks for
  // "KVCursorUnknown"; the result is 0 even if no such cursor is found, and *cursor is then 0.
  const char* name = type >= 1 && type <= 7 ? names[type - 1] : "KVCursorUnknown";
  *cursor = KV_FindObject(name);
  return 0;
}

DM_ID KV_GetCanvasCursor(DM_ID canvas) {
  DM_Value v{};
  v.type = DT_cursor;
  if (DM_GetValue(canvas, DMA_cursor, 0, &v, 0)) return v.value.object;
  DropErrors();
  return 0;
}

int KV_SetCanvasCursor(DM_ID canvas, DM_ID cursor) {
  DM_Value v{};
  v.type = DT_cursor;
  v.value.object = cursor;
  DM_SetValue(canvas, DMA_cursor, 0, &v, 2);
  return 0;
}

// Calls nest: only the first switch-on and the last switch-off touch the screen, so a routine that
// shows the wait cursor may call another that does the same. Each switch-on needs its own
// switch-off on every return path.
int KV_SetGUIWaitCursor(int on) {
  DM_ID busy = 0, waitForInput = 0;
  if (on) {
    if (g_waitDepth == 0) {
      DM_ID current = 0;
      KV_GetCursorIDForType(2, &waitForInput);
      // The application's cursor is remembered only if it is the wait-for-input one. The test for
      // a non-zero current keeps two cursors that were both not found (0 and 0) from counting as
      // equal.
      g_savedWaitForInput =
          KV_AppCntxtGetCursorID(&current) == 0 && current && current == waitForInput ? current : 0;
      g_savedOverride = BdmGetOverrideCursor();
      KV_GetCursorIDForType(6, &busy);
      BdmSetOverrideCursor(busy);
      BdmUpdateScreen(KV_GetDialogID());
    }
    ++g_waitDepth;
    return 0;
  }
  // A switch-off without a switch-on is ignored, which keeps the depth from going negative and
  // upsetting the next pair.
  if (g_waitDepth == 0) return 0;
  if (--g_waitDepth == 0) {
    BdmSetOverrideCursor(g_savedOverride);
    if (g_savedWaitForInput) KV_AppCntxtSetCursorID(g_savedWaitForInput);
    g_savedOverride = g_savedWaitForInput = 0;
    BdmUpdateScreen(KV_GetDialogID());
  }
  return 0;
}

int KV_GUIWaitCursorDepth() { return g_waitDepth; }

int KV_InsertTFRow(DM_ID table, int row) {
  if (row > 0) TableMethod(table, ":insert", row, 1);
  return 0;
}

int KV_ClearTFRow(DM_ID table, int row) {
  if (row > 0) TableMethod(table, ":clear", row, 1);
  return 0;
}

// Rows count from 1, and a row outside the table gives 2 before anything is changed.
int KV_DeleteTFRow(DM_ID table, int row) {
  if (row < 1 || row > Rows(table)) return 2;
  TableMethod(table, ":delete", row, 1);
  return 0;
}

int KV_ExchangeTFRows(DM_ID table, int row1, int row2) {
  const int rows = Rows(table);
  if (row1 < 1 || row1 > rows || row2 < 1 || row2 > rows) return 2;
  TableMethod(table, ":exchange", row1, row2);
  return 0;
}

// Row 1 always stays. With 5 rows, 4 are deleted starting at row 2; a table of one row or none is
// left alone.
int KV_DeleteAllTFRows(DM_ID table) {
  const int rows = Rows(table);
  if (rows > 1) TableMethod(table, ":delete", 2, rows - 1);
  return 0;
}

// Deletes the selected rows between first and last, both included; a last of -1 means up to the
// end of the table. The table is hidden meanwhile and then gets back the visibility it had.
int KV_DeleteTFActiveRows(DM_ID table, int first, int last) {
  const int rows = Rows(table);
  if (first < 1) first = 1;
  if (last == -1 || last > rows) last = rows;
  const int visible = BdmGetBoolean(table, DMA_visible, 0);
  BdmSetBoolean(table, DMA_visible, 0, 0);
  // Runs from the bottom up because a deletion moves the later rows up. Going down with rows 3 and
  // 4 selected, deleting 3 would turn 4 into 3 and the loop would step over it.
  for (int r = last; r >= first; --r)
    if (BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1)) KV_DeleteTFRow(table, r);
  BdmSetBoolean(table, DMA_visible, 0, visible);
  return 0;
}

// The search itself is done by a rule in the dialog, which gets the list box, the text and the
// start position. The result is 0 once the rule has run, and the position found is in *index.
int KV_GetIndexOfEntryInListbox(DM_ID listbox, const char* text, int start, int* index) {
  if (!text || !index) return 3;
  DM_Value args[3] = {};
  args[0].type = DT_object;
  args[0].value.object = listbox;
  args[1].type = DT_string;
  args[1].value.string = const_cast<char*>(text);
  args[2] = Int(start);
  return CallIndexRule("GetIndexOfEntryInListbox", 3, args, index);
}

int KV_GetIndexOfEntryInTFColumn(DM_ID table, int column, const char* text, int start, int* index) {
  if (!text || !index) return 3;
  DM_Value args[4] = {};
  args[0].type = DT_object;
  args[0].value.object = table;
  args[1] = Int(column);
  args[2].type = DT_string;
  args[2].value.string = const_cast<char*>(text);
  args[3] = Int(start);
  return CallIndexRule("GetIndexOfEntryInTFColumn", 4, args, index);
}

// Sorts the rows below the header by one column, in three steps: read the keys, work out the
// wanted order in memory, then move whole rows by exchanges. Sorting the same column again turns
// the order round.
int KV_SortTFColumn(DM_ID table, int column) {
  const int header = BdmGetInteger(table, DMA_rowheader, 0);
  const int headerCols = BdmGetInteger(table, DMA_colheader, 0);
  const int cols = BdmGetInteger(table, DMA_colcount, 0);
  int last = Rows(table);
  const int first = header + 1;
  // An empty last row stays last.
  if (last >= first) {
    // The last row counts as empty only by its cells to the right of the header columns, so a row
    // label alone does not make it part of the sort.
    bool empty = true;
    for (int c = headerCols + 1; c <= cols && empty; ++c) empty = Cell(table, last, c).empty();
    if (empty) --last;
  }
  if (last - first < 1) return 0;
  std::vector<std::string> keys;
  bool numeric = true;
  for (int r = first; r <= last; ++r) {
    keys.push_back(Cell(table, r, column));
    const std::string& k = keys.back();
    double d;
    // Empty cells and cells made only of dashes do not stop a column from being numeric. Any other
    // text, such as "n/a", switches the whole column to text order.
    if (!k.empty() && !Number(k, d) && k.find_first_not_of('-') != std::string::npos)
      numeric = false;
  }
  const int n = static_cast<int>(keys.size());
  bool ascending = false, descending = false;
  // Compares neighbours only. Keys 1, 2, 2 set just ascending, 3, 1 just descending, and 1, 3, 2
  // both, which means the column is not yet sorted. Equal keys set neither.
  for (int k = 0; k + 1 < n; ++k) {
    int c = Compare(keys[k], keys[k + 1], numeric);
    if (c < 0) ascending = true;
    if (c > 0) descending = true;
  }
  // order[k]: the current row index (0-based) that goes to position k.
  std::vector<int> order(n);
  for (int k = 0; k < n; ++k) order[k] = k;
  if (!descending || !ascending) {
    // Sorted one way (or all equal): reverse.
    std::reverse(order.begin(), order.end());
  } else {
    // Merge sort: mixed number and text cells need not order transitively.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return Compare(keys[a], keys[b], numeric) < 0; });
  }
  // Rearrange by exchanges, one permutation cycle at a time: position k takes
  // the row now at pos[order[k]].
  std::vector<int> at(n), where(n);  // at[p]: original row now at p; where[o]: position of o
  // The two arrays stay inverse to each other: where[at[p]] is p. Both must follow each exchange,
  // or later steps would move the wrong rows.
  for (int k = 0; k < n; ++k) at[k] = where[k] = k;
  for (int k = 0; k < n; ++k) {
    // For order {2, 0, 1}, k = 0 exchanges positions 0 and 2, k = 1 finds row 0 at position 2 and
    // exchanges 1 and 2, and k = 2 is already right: two exchanges for three rows. Positions
    // before k are final, so p is never below k.
    const int p = where[order[k]];
    if (p == k) continue;
    KV_ExchangeTFRows(table, first + k, first + p);
    const int moved = at[k];
    at[p] = moved;
    where[moved] = p;
    at[k] = order[k];
    where[order[k]] = k;
  }
  return 0;
}

int KV_SaveTFToFile(DM_ID table, const char* path) {
  if (!path) return 24;
  // Written in memory, then beside the name and renamed into place.
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* f = open_memstream(&text, &length);
  if (!f) return 24;
  const int rows = Rows(table), cols = BdmGetInteger(table, DMA_colcount, 0);
  // Starts at row 1 and column 1, so header rows and columns are written too.
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      if (c > 1) std::fputc(',', f);
      std::fputs(Cell(table, r, c).c_str(), f);
    }
    std::fputc('\n', f);
  }
  // The stream must be closed before text and length are used, as open_memstream guarantees them
  // only after a flush or close. If closing fails, the file at path is not touched.
  bool ok = std::fclose(f) == 0;
  ok = ok && file_detail::WriteBeside(path, text, length) == 0;
  // The buffer belongs to the caller of open_memstream and is released whether or not the writing
  // succeeded.
  std::free(text);
  return ok ? 0 : 24;
}

int KV_TableElementNotModifiable(const char* window) {
  KV_Message(window, KV_SEV_ERROR, KV_MB_OK, 264, nullptr, 0);
  return 0;
}

// An index of 0 stands for the plain attribute without an index; other values address one element
// of it.
int KV_SetIntegerNoRule(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Int value) {
  DM_Value v = Int(value);
  if (!index) return SetNoRule(object, attr, nullptr, &v);
  DM_Value i = Int(static_cast<DM_Int>(index));
  return SetNoRule(object, attr, &i, &v);
}

// The result tells only whether the rule could be called, 0 for yes and 1 for no. What the rule
// itself returned is not passed on, unlike in KV_CallIntegerRule.
int KV_CallBooleanRule(const char* rule, int value) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = value ? DM_TRUE : DM_FALSE;
  DM_Value result{};
  result.type = DT_integer;
  if (DM_CallRule(KV_GetDialogID(), rule, 1, &arg, &result)) return 0;
  DM_ErrorCode codes[16];
  while (DM_QueryError(codes, 16, 0)) {
  }
  return 1;
}

int KV_CallIntegerRule(const char* rule, int value) {
  DM_Value arg = Int(value);
  DM_Value result{};
  result.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), rule, 1, &arg, &result)) return 23;
  // Success needs both a call that worked and a rule that returned 0; any other value of the rule
  // gives the same 23 as a failed call.
  return result.type == DT_integer && result.value.integer == 0 ? 0 : 23;
}

int KV_SetStringNoRule(DM_ID object, DM_Attribute attr, DM_UInt index, const char* text) {
  DM_Value v{};
  v.type = DT_string;
  // A null text is written as an empty string, which clears the attribute.
  v.value.string = const_cast<char*>(text ? text : "");
  if (!index) return SetNoRule(object, attr, nullptr, &v);
  DM_Value i = Int(static_cast<DM_Int>(index));
  return SetNoRule(object, attr, &i, &v);
}

int KV_SetIntegerIdxNoRule(DM_ID object, DM_Attribute attr, DM_UInt row, DM_UInt column,
                           DM_Int value) {
  DM_Value v = Int(value);
  DM_Value i{};
  i.type = DT_index;
  // Row goes into the first half of the index and column into the second, the same order as in
  // Cell. Each is cut to 16 bits, so neither may exceed 65535.
  i.value.index.first = static_cast<std::uint16_t>(row);
  i.value.index.second = static_cast<std::uint16_t>(column);
  return SetNoRule(object, attr, &i, &v);
}

int KV_SetStringIdxNoRule(DM_ID object, DM_Attribute attr, DM_UInt row, DM_UInt column,
                          const char* text) {
  DM_Value v{};
  v.type = DT_string;
  v.value.string = const_cast<char*>(text ? text : "");
  DM_Value i{};
  i.type = DT_index;
  i.value.index.first = static_cast<std::uint16_t>(row);
  i.value.index.second = static_cast<std::uint16_t>(column);
  return SetNoRule(object, attr, &i, &v);
}

// Selects the first radio button whose user data equals value and notes the value in the group's
// own user data, where the current choice can be read. Children of other classes are skipped. With
// no match it returns 1 and changes nothing.
int KV_ActivateRB(DM_ID group, DM_Int value) {
  const int n = BdmGetInteger(group, DMA_childcount, 0);
  for (int k = 1; k <= n; ++k) {
    const DM_ID child = BdmGetObject(group, DMA_child, static_cast<DM_UInt>(k));
    if (BdmGetClass(child) != DMC_radiobutton) continue;
    if (BdmGetInteger(child, DMA_userdata, 0) == value) {
      BdmSetBoolean(child, DMA_active, 0, 1);
      BdmSetInteger(group, DMA_userdata, 0, value);
      return 0;
    }
  }
  return 1;
}

int KV_SetMTItem(DM_ID menu, DM_Int value) {
  const int n = BdmGetInteger(menu, DMA_itemcount, 0);
  for (int k = 1; k <= n; ++k)
    if (BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(k)) == value) {
      // The active item is set by position, not by value: with user data 10, 20, 30 a value of 20
      // activates item 2.
      BdmSetInteger(menu, DMA_activeitem, 0, k);
      return 0;
    }
  return 1;
}

DM_Attribute KV_GetUserAttribute(const char* label) {
  DM_ID dialog = KV_GetDialogID();
  if (!dialog || !label) return 0;
  // A local copy, because the index value takes a non-const string.
  std::string text = label;
  DM_Value index{}, out{};
  index.type = DT_string;
  index.value.string = text.data();
  if (!DM_GetValueIndex(dialog, DMA_label, &index, &out, 0) || out.type != DT_attribute) return 0;
  return out.value.attribute;
}

const char* KV_GetStringFromISA(const char* name) {
  const DM_ID id = KV_FindObject(name);
  if (!id) return nullptr;
  DM_Value v{};
  v.type = DT_string;
  if (!DM_GetValue(id, DMA_text, 0, &v, 0)) {
    DropErrors();
    return nullptr;
  }
  // The pointer is handed on as the dialog manager gave it, with no copy made here.
  return v.value.string;
}

int KV_UpdateOpenWindowList(DM_ID window) {
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = window;
  if (!DM_CallRule(KV_GetDialogID(), "Update_OpenWindowList", 1, &arg, nullptr)) DropErrors();
  return 0;
}

// Scales the bar to the gauge's present width, so a resized gauge is put right at the next update.
// Parts that are not found are skipped.
int KV_UpdateProgressBar(DM_ID gauge, int percent) {
  percent = std::clamp(percent, 0, 100);
  const int width = BdmGetInteger(gauge, DMA_width, 0);
  const DM_ID bar = DM_PathToID(gauge, "BI_Gauge");
  const DM_ID back = DM_PathToID(gauge, "BI_Background");
  const DM_ID label = DM_PathToID(gauge, "ST_Percentage");
  // Whole-number division rounds down: 37 percent of a width of 200 gives 74, but 3 percent of 30
  // gives 0, and the bar is then hidden although percent is above 0.
  const int filled = percent * width / 100;
  // Each attribute is set only when it changes: every setting is shown
  // anew, and a bar shown again at each step is laid out again with its
  // neighbours (they vanish meanwhile).
  if (back && BdmGetInteger(back, DMA_width, 0) != width) BdmSetInteger(back, DMA_width, 0, width);
  if (bar) {
    if (BdmGetInteger(bar, DMA_width, 0) != filled) BdmSetInteger(bar, DMA_width, 0, filled);
    const bool shown = percent > 0 && filled > 0;
    if ((BdmGetBoolean(bar, DMA_visible, 0) != 0) != shown)
      BdmSetBoolean(bar, DMA_visible, 0, shown ? 1 : 0);
  }
  BdmSetInteger(gauge, DMA_userdata, 0, percent);
  if (label) {
    char text[16];
    std::snprintf(text, sizeof text, "%d %%", percent);
    const char* old = BdmGetStringEx(label, DMA_text, 0, 0);
    if (!old || std::strcmp(old, text) != 0) BdmSetString(label, DMA_text, 0, text);
    if (BdmGetInteger(label, DMA_xleft, 0) != width / 2)
      BdmSetInteger(label, DMA_xleft, 0, width / 2);
  }
  return 0;
}

int KV_PhaseEditUngroupGeoObject(const char* name) {
  if (!name || !*name) return 132;
  unsigned long local = 0, global = 0;
  // Starts as not found, so a look-up that leaves it untouched does not pass for a hit.
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0 || notFound)
    return 132;
  // The object is moved by its global identifier. A non-zero code from the kernel goes back to the
  // caller as it is, while 132 stands for a missing or unknown name.
  const long rc = KGS_MoveGeoObjectFromGroup(global);
  return rc == 0 ? 0 : static_cast<int>(rc);
}

}  // extern "C"
