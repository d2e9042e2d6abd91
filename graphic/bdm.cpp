// Dialog access: object lookup, typed values, lists, windows, busy cursor,
// error texts and diagnostic dumps.
#include "graphic/bdm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bsxresult.h"
#include "base/dbg.h"
#include "base/memory.h"

namespace {

constexpr const char* kSource = "bdm";

// A growing string buffer of the tracked allocator: created on first use,
// never shrunk or freed.
struct Buffer {
  char* data = nullptr;
  std::size_t size = 0;
  // Size of the first allocation. It is made even when the first request is larger, and the
  // request is then met by growing, so the buffer never has fewer bytes than this.
  std::size_t initial;
  explicit Buffer(std::size_t first) : initial(first) {}
  // Makes the buffer at least `need` bytes; false (buffer unchanged) when
  // memory runs out.
  bool Reserve(std::size_t need) {
    // The first call allocates `initial` bytes and then falls through to the growth test. A first
    // request of 30 on a buffer declared with 20 allocates 20 and at once reallocates to 30.
    // Growth goes to exactly the requested size, with no spare room.
    if (!data) {
      data = static_cast<char*>(MemAllocF2(initial, kSource, __LINE__));
      if (!data) return false;
      size = initial;
      // An empty text from the start, so the buffer can be read as a string before anything is
      // copied into it.
      data[0] = '\0';
    }
    if (need <= size) return true;
    // The allocator gets the address of a copy, so `data` still points to the old block when
    // growing fails.
    char* old = data;
    char* grown = MemReAllocF2(&old, need, kSource, __LINE__);
    if (!grown) return false;  // the old buffer stays
    data = grown;
    size = need;
    return true;
  }
};
// One buffer per family of results: A for BdmGetStringEx and BdmGetString, B for the two-index
// string getters, C for BdmGetDMErrorString. A returned pointer holds its text until the next call
// that uses the same buffer, and growing may move the block, so callers copy what they want to
// keep.
Buffer g_bufA(20), g_bufB(20), g_bufC(40);

// Answers -1 so that a function with an int status can set the result code and leave in one
// statement.
int Fail(BsxResult code) {
  SetBSXresult(code);
  return -1;
}

bool GetValue(DM_ID object, DM_Attribute attr, DM_UInt index, std::uint16_t type,
              DM_Options options, DM_Value& v) {
  // The record is cleared and the wanted type entered before the call. The caller reads the union
  // member that belongs to that type, and only after a true answer.
  v = DM_Value{};
  v.type = type;
  if (!DM_GetValue(object, attr, index, &v, options)) {
    SetBSXresult(BDM_E_DM);
    return false;
  }
  SetBSXresult(BSX_NORMAL);
  return true;
}

bool GetIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, std::uint16_t type,
            DM_Options options, DM_Value& v) {
  DM_Value idx{};
  idx.type = DT_index;
  // Both halves of an index are 16 bits wide, so larger arguments lose their upper bits: 65537
  // arrives as 1.
  idx.value.index.first = static_cast<std::uint16_t>(first);
  idx.value.index.second = static_cast<std::uint16_t>(second);
  v = DM_Value{};
  v.type = type;
  if (!DM_GetValueIndex(object, attr, &idx, &v, options)) {
    SetBSXresult(BDM_E_DM);
    return false;
  }
  SetBSXresult(BSX_NORMAL);
  return true;
}

// Common end of the plain setters: 0 with BSX_NORMAL, or -1 with BDM_E_DM. The default options
// value suits all of them except BdmSetTFActiveitem, which passes 1.
int Set(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Value v, DM_Options options = 2) {
  if (!DM_SetValue(object, attr, index, &v, options)) return Fail(BDM_E_DM);
  SetBSXresult(BSX_NORMAL);
  return 0;
}

int SetIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, DM_Value v) {
  DM_Value idx{};
  idx.type = DT_index;
  idx.value.index.first = static_cast<std::uint16_t>(first);
  idx.value.index.second = static_cast<std::uint16_t>(second);
  if (!DM_SetValueIndex(object, attr, &idx, &v, 2)) return Fail(BDM_E_DM);
  SetBSXresult(BSX_NORMAL);
  return 0;
}

DM_Value Make(std::uint16_t type) {
  DM_Value v{};
  v.type = type;
  return v;
}
DM_Value MakeInt(std::uint16_t type, DM_Int i) {
  DM_Value v = Make(type);
  v.value.integer = i;
  return v;
}
DM_Value MakeObj(std::uint16_t type, DM_ID id) {
  DM_Value v = Make(type);
  v.value.object = id;
  return v;
}
// Brings any non-zero argument to 1, so a flag such as 4 is not cut or stored as it stands.
DM_Value MakeBool(int b) {
  DM_Value v = Make(DT_boolean);
  v.value.boolean = static_cast<DM_Boolean>(b != 0);
  return v;
}
DM_Value MakeStr(const char* s) {
  DM_Value v = Make(DT_string);
  v.value.string = const_cast<char*>(s);  // the dialog manager copies it
  return v;
}

// Copies `text` into `buf` (grown to its length plus 2); null with
// BDM_E_NOMEM when growing fails.
char* CopyInto(Buffer& buf, const char* text) {
  std::size_t len = std::strlen(text);
  // Asks for one byte more than text and terminator take. With the 20 bytes of g_bufA a text of 18
  // characters fits as it is, while one of 19 makes the buffer grow to 21.
  if (len + 2 > buf.size && !buf.Reserve(len + 2)) {
    SetBSXresult(BDM_E_NOMEM);
    return nullptr;
  }
  std::memcpy(buf.data, text, len + 1);
  SetBSXresult(BSX_NORMAL);
  return buf.data;
}

// Blank trimming of BdmGetString: spaces only, in place.
char* Trim(char* s) {
  while (*s == ' ') ++s;
  // Measured after the leading blanks are skipped, so a text of blanks alone has length 0 here and
  // comes out empty. The result may point past the start of the buffer and must not be used as the
  // address of the block.
  std::size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
  return s;
}

// Linear search over items 1 to itemcount. Answers the position of the first match, 0 with
// BDM_E_NOTFOUND, or -1 when a lookup fails. Items are compared without their outer blanks, but
// `text` is taken as given. It must not point into the buffer of BdmGetString, because reading the
// items overwrites that buffer.
int ItemIndex(DM_ID object, DM_Attribute attr, const char* text) {
  DM_Value v;
  if (!GetValue(object, DMA_itemcount, 0, DT_integer, 1, v)) return -1;
  for (DM_Int i = 1; i <= v.value.integer; ++i) {
    char* item = BdmGetStringEx(object, attr, static_cast<DM_UInt>(i), 2);
    // BdmGetStringEx answers an empty text, not null, when the dialog manager refuses. Without the
    // test of the result code a failed read would match a search for an empty item.
    if (!item || GetBSXresult() != BSX_NORMAL) return Fail(BDM_E_DM);
    if (std::strcmp(Trim(item), text ? text : "") == 0) {
      SetBSXresult(BSX_NORMAL);
      return i;
    }
  }
  SetBSXresult(BDM_E_NOTFOUND);
  return 0;
}

// Busy-cursor state.
bool g_defaultKnown = false;
// The override cursor found by the first successful BdmSetBusyCursor; BdmResetBusyCursor puts it
// back. It is read once and not refreshed later.
DM_ID g_defaultCursor = 0;
DM_ID g_hourglass = 0;
// Nesting depth of busy sections. The cursor changes when the depth leaves 0 and is restored when
// it returns there.
int g_busy = 0;

}  // namespace

DM_ID BdmGetObjectID(DM_ID dialog, DM_ID root, const char* path) {
  // Without a dialog the path is resolved from `root` alone; with one the search is tied to that
  // dialog.
  DM_ID id = dialog == 0 ? DM_PathToID(root, path) : DM_DialogPathToID(dialog, root, path);
  SetBSXresult(id ? BSX_NORMAL : BDM_E_DM);
  return id;
}

std::uint16_t BdmGetBoolean(DM_ID object, DM_Attribute attr, DM_UInt index) {
  DM_Value v;
  // A failed read also gives 0, here and in the other value getters, so a caller that must tell
  // the two apart checks GetBSXresult afterwards.
  return GetValue(object, attr, index, DT_boolean, 1, v) ? v.value.boolean : 0;
}
std::uint16_t BdmGetBooleanIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second) {
  DM_Value v;
  return GetIdx(object, attr, first, second, DT_boolean, 1, v) ? v.value.boolean : 0;
}
DM_Int BdmGetInteger(DM_ID object, DM_Attribute attr, DM_UInt index) {
  DM_Value v;
  return GetValue(object, attr, index, DT_integer, 1, v) ? v.value.integer : 0;
}
DM_Int BdmGetIntegerIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second) {
  DM_Value v;
  return GetIdx(object, attr, first, second, DT_integer, 1, v) ? v.value.integer : 0;
}
DM_Int BdmGetEnum(DM_ID object, DM_Attribute attr, DM_UInt index) {
  DM_Value v;
  return GetValue(object, attr, index, DT_enum, 1, v) ? v.value.enumval : 0;
}
DM_ID BdmGetObject(DM_ID object, DM_Attribute attr, DM_UInt index) {
  DM_Value v;
  return GetValue(object, attr, index, DT_object, 1, v) ? v.value.object : 0;
}
DM_ID BdmGetObjectIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second) {
  DM_Value v;
  return GetIdx(object, attr, first, second, DT_object, 1, v) ? v.value.object : 0;
}
DM_ID BdmGetColorIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second) {
  DM_Value v;
  // The colour is an object id, so it is taken from the `object` member although the type asked
  // for is DT_color.
  return GetIdx(object, attr, first, second, DT_color, 2, v) ? v.value.object : 0;
}
std::uint16_t BdmGetClass(DM_ID object) {
  DM_Value v;
  return GetValue(object, DMA_class, 0, DT_class, 1, v) ? v.value.classid : 0;
}
DM_ID BdmGetOverrideCursor() {
  DM_Value v;
  DM_ID setup = DM_DialogPathToID(0, 0, "setup");
  return GetValue(setup, DMA_overridecursor, 0, DT_cursor, 1, v) ? v.value.object : 0;
}
int BdmGetTFActiveitem(DM_ID object, DM_UInt* first, DM_UInt* second) {
  DM_Value v;
  if (!GetValue(object, DMA_activeitem, 0, DT_index, 1, v)) return -1;
  // Either output pointer may be null. When the read fails neither is written.
  if (first) *first = v.value.index.first;
  if (second) *second = v.value.index.second;
  return 0;
}

char* BdmGetStringEx(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Options options) {
  // Creates the buffer before the query, so that the failure branch below has memory in which to
  // store an empty text. Null is therefore answered only when memory is short.
  if (!g_bufA.Reserve(1)) {
    SetBSXresult(BDM_E_NOMEM);
    return nullptr;
  }
  DM_Value v = Make(DT_string);
  // A successful call that delivers a null string counts as a failure too, which is why GetValue
  // is not used here: it would report BSX_NORMAL.
  if (!DM_GetValue(object, attr, index, &v, options) || !v.value.string) {
    g_bufA.data[0] = '\0';
    SetBSXresult(BDM_E_DM);
    return g_bufA.data;
  }
  return CopyInto(g_bufA, v.value.string);
}

char* BdmGetString(DM_ID object, DM_Attribute attr, DM_UInt index) {
  char* s = BdmGetStringEx(object, attr, index, 2);
  // The trimmed text starts inside g_bufA, possibly after its first byte, and is overwritten by
  // the next plain string read.
  return s ? Trim(s) : nullptr;
}

char* BdmGetStringIdxEx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second,
                        DM_Options options) {
  // Uses its own buffer, so a result of BdmGetString and one of this function can be held at the
  // same time.
  if (!g_bufB.Reserve(1)) {
    SetBSXresult(BDM_E_NOMEM);
    return nullptr;
  }
  DM_Value idx = Make(DT_index);
  idx.value.index.first = static_cast<std::uint16_t>(first);
  idx.value.index.second = static_cast<std::uint16_t>(second);
  DM_Value v = Make(DT_string);
  if (!DM_GetValueIndex(object, attr, &idx, &v, options) || !v.value.string) {
    g_bufB.data[0] = '\0';
    SetBSXresult(BDM_E_DM);
    return g_bufB.data;
  }
  // Leading blanks are skipped before copying, so the result begins at the start of the buffer.
  // Trailing blanks are kept, unlike in BdmGetString.
  const char* text = v.value.string;
  while (*text == ' ') ++text;
  return CopyInto(g_bufB, text);
}

char* BdmGetStringIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second) {
  return BdmGetStringIdxEx(object, attr, first, second, 2);
}

int BdmSetBoolean(DM_ID object, DM_Attribute attr, DM_UInt index, int value) {
  return Set(object, attr, index, MakeBool(value));
}
int BdmSetBooleanIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, int value) {
  return SetIdx(object, attr, first, second, MakeBool(value));
}
int BdmSetString(DM_ID object, DM_Attribute attr, DM_UInt index, const char* text) {
  return Set(object, attr, index, MakeStr(text));
}
int BdmSetStringIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second,
                    const char* text) {
  return SetIdx(object, attr, first, second, MakeStr(text));
}
int BdmSetInteger(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Int value) {
  return Set(object, attr, index, MakeInt(DT_integer, value));
}
int BdmSetIntegerIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, DM_Int value) {
  return SetIdx(object, attr, first, second, MakeInt(DT_integer, value));
}
int BdmSetEnum(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Int value) {
  return Set(object, attr, index, MakeInt(DT_enum, value));
}
int BdmSetObject(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID value) {
  return Set(object, attr, index, MakeObj(DT_object, value));
}
int BdmSetObjectIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, DM_ID value) {
  return SetIdx(object, attr, first, second, MakeObj(DT_object, value));
}
int BdmSetColor(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID colour) {
  return Set(object, attr, index, MakeObj(DT_color, colour));
}
int BdmSetColorIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, DM_ID colour) {
  return SetIdx(object, attr, first, second, MakeObj(DT_color, colour));
}
int BdmSetFont(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID font) {
  return Set(object, attr, index, MakeObj(DT_font, font));
}
int BdmSetFunction(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID function) {
  return Set(object, attr, index, MakeObj(DT_function, function));
}
int BdmSetOverrideCursor(DM_ID cursor) {
  // The setup object is looked up by name on each call, as in BdmGetOverrideCursor; no id is kept.
  return Set(DM_DialogPathToID(0, 0, "setup"), DMA_overridecursor, 0, MakeObj(DT_cursor, cursor));
}
int BdmSetTFActiveitem(DM_ID object, DM_UInt first, DM_UInt second) {
  DM_Value v = Make(DT_index);
  v.value.index.first = static_cast<std::uint16_t>(first);
  v.value.index.second = static_cast<std::uint16_t>(second);
  return Set(object, DMA_activeitem, 0, v, 1);
}

int BdmGetLBIndex(DM_ID listbox, const char* text) { return ItemIndex(listbox, DMA_content, text); }
int BdmGetMTIndex(DM_ID optionmenu, const char* text) {
  return ItemIndex(optionmenu, DMA_text, text);
}

int BdmAppLBEntry(DM_ID listbox, const char* text) {
  DM_Value v;
  if (!GetValue(listbox, DMA_itemcount, 0, DT_integer, 1, v)) return -1;
  DM_Int n = v.value.integer;
  // Writing the content one past the last item appends it. The answer is the new position: 1 for a
  // list that was empty, 4 for one that held three items.
  return BdmSetString(listbox, DMA_content, static_cast<DM_UInt>(n + 1), text) == 0 ? n + 1 : -1;
}

// Removes the entry at a position counted from 1. The last entry goes by lowering the item count;
// for any other the whole content is read, closed up and written back one record shorter.
int BdmDelLBEntry(DM_ID listbox, int position) {
  DM_Value v;
  if (!GetValue(listbox, DMA_itemcount, 0, DT_integer, 1, v)) return -1;
  DM_Int n = v.value.integer;
  if (position < 1 || position > n) return Fail(BDM_E_BADIDX);
  if (position == n) return BdmSetInteger(listbox, DMA_itemcount, 0, n - 1);
  DM_Content* array = nullptr;
  DM_UInt count = 0;
  if (!DM_GetContent(listbox, nullptr, nullptr, &array, &count, 4)) return Fail(BDM_E_DM);
  // The moves below index the array by `n`, so the array must hold exactly that many records. A
  // list whose content disagrees with its item count is left as it is.
  if (count != static_cast<DM_UInt>(n)) {
    DM_FreeContent(array, 0);
    return Fail(BDM_E_DM);
  }
  // Move the later records up; the removed record goes to the end so that
  // freeing the array frees each text exactly once.
  DM_Content removed = array[position - 1];
  // With n = 5 and position = 2 the three records 3, 4 and 5 move to places 2 to 4, and the
  // removed one goes to place 5. The first four are then written back.
  std::memmove(array + position - 1, array + position,
               sizeof(DM_Content) * static_cast<std::size_t>(n - position));
  array[n - 1] = removed;
  DM_Boolean ok =
      DM_SetContent(listbox, nullptr, nullptr, array, static_cast<DM_UInt>(n - 1), 0x202);
  // Freed before the outcome is tested, so the array is released on both paths.
  DM_FreeContent(array, 0);
  if (!ok) return Fail(BDM_E_DM);
  SetBSXresult(BSX_NORMAL);
  return 0;
}

int BdmGetLBActiveCount(DM_ID listbox) {
  DM_Content* array = nullptr;
  DM_UInt count = 0;
  if (!DM_GetContent(listbox, nullptr, nullptr, &array, &count, 0x40)) return Fail(BDM_E_DM);
  int active = 0;
  // Bit 0 of a record's flags marks a selected entry.
  for (DM_UInt k = 0; k < count; ++k) active += (array[k].flags & 1) ? 1 : 0;
  DM_FreeContent(array, 0);
  SetBSXresult(BSX_NORMAL);
  return active;
}

// Answers the position of the selected entry counted from 1, the first one in a list with multiple
// selection. With nothing selected it is 0 with BDM_W_NOACTIVE, and -1 means that a lookup failed.
int BdmGetLBActiveitem(DM_ID listbox) {
  DM_Value v;
  if (!GetValue(listbox, DMA_multisel, 0, DT_boolean, 1, v)) return -1;
  if (v.value.boolean != 1) {
    if (!GetValue(listbox, DMA_activeitem, 0, DT_integer, 1, v)) return -1;
    SetBSXresult(v.value.integer == 0 ? BDM_W_NOACTIVE : BSX_NORMAL);
    return v.value.integer;
  }
  DM_Content* array = nullptr;
  DM_UInt count = 0;
  if (!DM_GetContent(listbox, nullptr, nullptr, &array, &count, 0x340)) return Fail(BDM_E_DM);
  int first = 0;
  // `first` doubles as the stop condition: the array counts from 0 and positions from 1, so a hit
  // is never 0 and ends the loop.
  for (DM_UInt k = 0; k < count && !first; ++k)
    if (array[k].flags & 1) first = static_cast<int>(k + 1);
  DM_FreeContent(array, 0);
  SetBSXresult(first ? BSX_NORMAL : BDM_W_NOACTIVE);
  return first;
}

// With multiple selection, `state` switches one entry on or off. With single selection an entry
// can only be made the active one; a `state` of 0 is refused with BDM_E_BADPARAM.
int BdmSetLBActiveitem(DM_ID listbox, int item, int state) {
  DM_Value v;
  if (!GetValue(listbox, DMA_multisel, 0, DT_boolean, 1, v)) return -1;
  if (v.value.boolean == 1)
    return BdmSetBoolean(listbox, DMA_active, static_cast<DM_UInt>(item), state);
  if (state) return BdmSetInteger(listbox, DMA_activeitem, 0, item);
  return Fail(BDM_E_BADPARAM);
}

// Releases the texts of the records but not the array, which stays with the caller. The texts must
// come from the tracked allocator. A null array and records without a text are accepted.
int BdmClearLBContent(DM_Content* records, int count) {
  for (int k = 0; records && k < count; ++k)
    if (records[k].string) MemFreeF2(&records[k].string, kSource, __LINE__);
  SetBSXresult(BSX_NORMAL);
  return 0;
}

// ---------------------------------------------------------------------------

DM_ID BdmGetWindow(DM_ID object) {
  std::uint16_t cls = BdmGetClass(object);
  // The getters answer 0 on failure, so the result code decides whether the class can be used. The
  // same test follows each lookup of the walk below.
  if (GetBSXresult() != BSX_NORMAL) return BDM_NO_OBJECT;
  if (cls == DMC_window) {
    // The object itself is answered with a warning code, which lets the caller tell it from an
    // enclosing window. Code that accepts BSX_NORMAL alone would take this case for a failure.
    SetBSXresult(BDM_W_ISWINDOW);
    return object;
  }
  DM_ID cur = object;
  // Climbs one parent at a time. The walk ends at the first window, or with BDM_NO_OBJECT at the
  // first lookup that fails.
  for (;;) {
    DM_ID parent = BdmGetObject(cur, DMA_parent, 0);
    if (GetBSXresult() != BSX_NORMAL) return BDM_NO_OBJECT;
    cls = BdmGetClass(parent);
    if (GetBSXresult() != BSX_NORMAL) return BDM_NO_OBJECT;
    if (cls == DMC_window) {
      SetBSXresult(BSX_NORMAL);
      return parent;
    }
    cur = parent;
  }
}

// The flags say what to leave alone: bit 0 (value 1) keeps the position, bit 1 (value 2) keeps the
// size. The unnamed parameter is ignored.
int BdmSetWindowPos(DM_ID object, DM_Int x, DM_Int y, DM_Int width, DM_Int height, DM_Int,
                    DM_Int flags) {
  if (!(flags & 1)) {
    // The raster attribute is switched off before the coordinates are set, and likewise for the
    // size below. The outcome of this call is not checked, so an object that refuses it still gets
    // its coordinates.
    BdmSetBoolean(object, DMA_posraster, 0, 0);
    if (BdmSetInteger(object, DMA_x, 0, x) || BdmSetInteger(object, DMA_y, 0, y)) return -1;
  }
  if (!(flags & 2)) {
    BdmSetBoolean(object, DMA_sizeraster, 0, 0);
    if (BdmSetInteger(object, DMA_width, 0, width) || BdmSetInteger(object, DMA_height, 0, height))
      return -1;
  }
  SetBSXresult(BSX_NORMAL);
  return 0;
}

int BdmGetWindowPos(DM_ID object, DM_Int* x, DM_Int* y, DM_Int* width, DM_Int* height,
                    DM_Int* flags) {
  void* data = nullptr;
  // Put back on failure, so the call leaves the result code of earlier work in place. Callers must
  // therefore test the return value here and not GetBSXresult.
  BsxResult saved = GetBSXresult();
  if (!DM_GetToolkitData(object, DMA_WinHandle, &data) || !data) {
    SetBSXresult(saved);
    return -1;
  }
  const auto* w = static_cast<const DM_ToolkitWindow*>(data);
  if (x) *x = w->x;
  if (y) *y = w->y;
  // The sign of the stored extents is dropped, so width and height come out as 0 or more.
  if (width) *width = std::abs(w->width);
  if (height) *height = std::abs(w->height);
  // Both "keep" bits of BdmSetWindowPos: handing the values back with these flags unchanged moves
  // and resizes nothing.
  if (flags) *flags = 3;
  SetBSXresult(BSX_NORMAL);
  return 0;
}

int BdmCenterObject(DM_ID object, DM_ID reference) {
  DM_Int x, y, w, h;
  if (BdmGetWindowPos(object, &x, &y, &w, &h, nullptr)) return -1;
  // An object without an extent cannot be centred. It is left where it is and the call counts as a
  // success.
  if (w < 1 || h < 1) {
    SetBSXresult(BSX_NORMAL);
    return 0;
  }
  DM_Int nx, ny;
  if (reference) {
    DM_Int rx, ry, rw, rh;
    if (BdmGetWindowPos(reference, &rx, &ry, &rw, &rh, nullptr)) return -1;
    // Half of the spare room goes to each side. A reference at 100 with width 400 and an object of
    // width 200 give 100 + 200 / 2 = 200. For an object wider than the reference the term is
    // negative and it sticks out on both sides.
    nx = rx + (rw - w) / 2;
    ny = ry + (rh - h) / 2;
  } else {
    DM_ID setup = DM_DialogPathToID(0, 0, "setup");
    DM_Int sw = BdmGetInteger(setup, DMA_screen_width, 0);
    if (GetBSXresult() != BSX_NORMAL) return -1;
    DM_Int sh = BdmGetInteger(setup, DMA_screen_height, 0);
    if (GetBSXresult() != BSX_NORMAL) return -1;
    nx = (sw - w) / 2;
    ny = (sh - h) / 2;
  }
  // Bit 1 of 6 is set and bit 0 is clear, so the position is applied and the zeros passed as width
  // and height are not. BdmSetWindowPos does not look at the remaining bit.
  return BdmSetWindowPos(object, nx, ny, 0, 0, 0, 6) ? -1 : 0;
}

int BdmUpdateScreen(DM_ID dialog) {
  if (BdmGetClass(dialog) != DMC_dialog) {
    DbgPrintMessage(10, "BdmUpdateScreen: id is not a dialog");
    return Fail(BDM_E_DM);
  }
  if (!DM_Control(dialog, 1, 0)) {
    DbgPrintMessage(10, "BdmUpdateScreen: cannot update screen");
    return Fail(BDM_E_DM);
  }
  SetBSXresult(BSX_NORMAL);
  return 0;
}

int BdmSetBusyCursor(DM_ID dialog) {
  // Both cursors are fetched before anything is stored. If the hourglass is not found, the state
  // and the depth stay as they were, and the next call tries again.
  if (!g_defaultKnown) {
    DM_ID current = BdmGetOverrideCursor();
    DM_ID hourglass =
        dialog ? DM_DialogPathToID(dialog, 0, "Hourglass") : DM_PathToID(0, "Hourglass");
    if (!hourglass) return Fail(BDM_E_NOTFOUND);
    g_defaultCursor = current;
    g_hourglass = hourglass;
    g_defaultKnown = true;
  }
  // Two nested calls switch the cursor once and leave the depth at 2, so two calls of
  // BdmResetBusyCursor are needed to restore it. Set and reset must be paired.
  if (g_busy++ <= 0) {
    BdmSetOverrideCursor(g_hourglass);
    BdmUpdateScreen(dialog);
  }
  SetBSXresult(BSX_NORMAL);
  return 0;
}

// Ends one busy section. While outer sections remain the cursor stays; `force` equal to 1 ends
// them all at once and sets the depth to 0.
int BdmResetBusyCursor(DM_ID dialog, int force) {
  --g_busy;
  if (g_busy > 0 && force != 1) {
    SetBSXresult(BSX_NORMAL);
    return 0;
  }
  if (force == 1) g_busy = 0;
  if (!g_defaultKnown) {
    DbgPrintMessage(10, "BdmResetBusyCursor(): Default cursor unknown");
    return Fail(BDM_E_NOTFOUND);
  }
  BdmSetOverrideCursor(g_defaultCursor);
  // A failed redraw does not fail the call: BdmUpdateScreen has written its debug message, and the
  // result code is then set to BSX_NORMAL.
  BdmUpdateScreen(dialog);
  SetBSXresult(BSX_NORMAL);
  return 0;
}

int BdmDrawActiveObject(DM_ID object, int active) {
  DM_ID dialog = BdmGetObject(object, DMA_dialog, 0);
  if (!dialog || GetBSXresult() != BSX_NORMAL) {
    DbgPrintMessage(10, "BdmDrawActiveObject():cannot locate dialog of specified object");
    return Fail(BDM_E_DM);
  }
  // The colours are named resources of the dialog that owns the object. Both must be found before
  // the first one is set, so a missing resource leaves the object's colours unchanged.
  DM_ID fg = DM_DialogPathToID(dialog, 0, active ? "FgcObjectActive" : "FgcObject");
  DM_ID bg = DM_DialogPathToID(dialog, 0, active ? "BgcObjectActive" : "BgcObject");
  if (!fg || !bg) {
    DbgPrintMessage(10, "BdmDrawActiveObject(): cannot locate colors");
    return Fail(BDM_E_DM);
  }
  // An image has a second pair of colours for the picture, set in addition to the ordinary pair
  // below.
  if (BdmGetClass(object) == DMC_image) {
    BdmSetColor(object, DMA_imagefgc, 0, fg);
    BdmSetColor(object, DMA_imagebgc, 0, bg);
  }
  BdmSetColor(object, DMA_fgc, 0, fg);
  BdmSetColor(object, DMA_bgc, 0, bg);
  BdmUpdateScreen(dialog);
  SetBSXresult(BSX_NORMAL);
  return 0;
}

namespace {

// Sets a boolean attribute of an edit text and its background by state.
int SetETState(DM_ID edittext, DM_Attribute attr, int on, const char* onColour,
               const char* offColour) {
  // The attribute is set before the colour is looked up. When a later step fails the answer is -1,
  // but the attribute keeps its new value.
  if (BdmSetBoolean(edittext, attr, 0, on)) return -1;
  DM_ID dialog = BdmGetObject(edittext, DMA_dialog, 0);
  if (GetBSXresult() != BSX_NORMAL) return -1;
  DM_ID colour = BdmGetObjectID(dialog, 0, on == 1 ? onColour : offColour);
  if (!colour) return -1;
  return BdmSetColor(edittext, DMA_bgc, 0, colour);
}

}  // namespace

int BdmSetETSensitive(DM_ID edittext, int sensitive) {
  // The background for "off" is the same resource that BdmDrawActiveObject gives an inactive
  // object.
  return SetETState(edittext, DMA_sensitive, sensitive, "BgcEdittextSensitive", "BgcObject");
}

int BdmSetETEditable(DM_ID edittext, int editable) {
  return SetETState(edittext, DMA_editable, editable, "KV_ET_Background", "KV_ET_RO_Background");
}

char* BdmGetDMErrorString() {
  if (!g_bufC.Reserve(1)) {
    SetBSXresult(BDM_E_NOMEM);
    return nullptr;
  }
  DM_ErrorCode codes[32];
  // Takes at most 32 codes. One text is copied directly; several are joined by line breaks in the
  // order in which they were delivered.
  DM_UInt n = DM_QueryError(codes, 32, 0);
  if (n == 0) return CopyInto(g_bufC, "[I] no idm message available");
  if (n == 1) return CopyInto(g_bufC, DM_ErrMsgText(codes[0], 15));
  std::string joined;
  for (DM_UInt k = 0; k < n; ++k) {
    if (k) joined += '\n';
    joined += DM_ErrMsgText(codes[k], 15);
  }
  // 1 plus the sum of (text length + 1) over all texts.
  std::size_t need = joined.size() + 2;
  // Two texts of 3 and 4 characters join to 8 with the line break, so 10 bytes are asked for: 1 +
  // (3 + 1) + (4 + 1).
  if (need > g_bufC.size && !g_bufC.Reserve(need)) {
    SetBSXresult(BDM_E_NOMEM);
    return nullptr;
  }
  std::memcpy(g_bufC.data, joined.c_str(), joined.size() + 1);
  SetBSXresult(BSX_NORMAL);
  return g_bufC.data;
}

void BdmDspDMError(const char* module, int line, const char* format, ...) {
  char message[200];
  va_list ap;
  va_start(ap, format);
  if (format != nullptr) {
    // Longer messages are cut to 199 characters and stay terminated. A null format gives an empty
    // message, and its arguments are not read.
    std::vsnprintf(message, sizeof message, format, ap);
  } else {
    message[0] = '\0';
  }
  va_end(ap);
  // This query sets the result code itself, so a caller that still needs the code of its own
  // failure must read it before calling this function.
  const char* errors = BdmGetDMErrorString();
  DbgPrintMessage(10, "error encountered\nBSX facility BDM(%s,%d)\n[%s]\n%s\n",
                  module ? module : "", line, message, errors ? errors : "");
}

namespace {

// Indexed by bit number: entry k names bit k of the event mask, so the order must not change. The
// trailing blank separates the names when they are strung together.
const char* const kEventNames[] = {
    "changed ",   "activate ",       "deactivate ", "move ",     "resize ",
    "close ",     "iconify ",        "scroll ",     "vscroll ",  "hscroll ",
    "select ",    "deselect ",       "dbselect ",   "key ",      "start ",
    "finish ",    "deselect_enter ", "help ",       "focus ",    "deiconify ",
    "charinput ", "modified ",       "screendump ", "extevent ", "reparent ",
};

// The dotted path of an object from its dialog, cut at 99 characters, in one
// of two alternating buffers.
const char* ObjectPath(DM_ID object) {
  // Two buffers let BdmDumpCallstruct hold the paths of the object and of the accelerator for a
  // single print. A third call overwrites the first result.
  static char paths[2][100];
  static int which = 0;
  char* out = paths[which];
  which ^= 1;
  if (object == 0) {
    std::snprintf(out, 100, "<null>");
    return out;
  }
  // The lookups below set the result code. It is restored at the end so that dumping does not
  // disturb the caller's error state.
  BsxResult saved = GetBSXresult();
  const char* label = BdmGetString(object, DMA_label, 0);
  // Copied at once, because reading the parent's label reuses the same string buffer.
  std::string path = label ? label : "";
  DM_ID cur = object;
  // Parents are put in front until the dialog is reached, whose label then comes first, as in
  // "dialog.window.button". A failed lookup ends the path early, and the limit of 100 steps bounds
  // the walk.
  for (int depth = 0; depth < 100 && BdmGetClass(cur) != DMC_dialog; ++depth) {
    DM_ID parent = BdmGetObject(cur, DMA_parent, 0);
    if (!parent || GetBSXresult() != BSX_NORMAL) break;
    const char* pl = BdmGetString(parent, DMA_label, 0);
    path = std::string(pl ? pl : "") + "." + path;
    cur = parent;
  }
  SetBSXresult(saved);
  // The cut takes the end of the text, so a very long path keeps its outermost names and loses the
  // object's own label.
  std::snprintf(out, 100, "%s", path.c_str());
  return out;
}

}  // namespace

void BdmDumpCallstruct(long level, const DM_CallBackArgs* record) {
  if (!record) return;
  std::string names;
  int count = 0;
  for (unsigned bit = 0; bit < sizeof kEventNames / sizeof kEventNames[0]; ++bit) {
    // Bits beyond the name table show only in the hexadecimal mask, not by name.
    if (!(record->evmask & (1u << bit))) continue;
    ++count;
    // The break goes in front of every fifth name: six events print as four names, a new line and
    // two more.
    if (count % 5 == 0) names += '\n';
    names += kEventNames[bit];
  }
  if (names.size() > 199) names.resize(199);
  const char* objectPath = ObjectPath(record->object);
  const char* accelPath = ObjectPath(record->accelerator);
  // The address with all the digits of a pointer.
  DbgPrintMessage(level, "%s 0x%08lX\nevbits=0x%08X %s\nobject=%d (%s)\naccel=%d (%s)\nindex= %d\n",
                  "Dump of DM_CallBackArgs structure at",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(record)),
                  record->evmask, names.c_str(), static_cast<int>(record->object), objectPath,
                  static_cast<int>(record->accelerator), accelPath,
                  static_cast<int>(record->index));
}

// The variable arguments are `count` pairs of a type code and a value of that type. The type
// decides how the value is fetched, so a pair whose value does not fit its code also spoils the
// reading of those after it.
int BdmQueueExtEvent(DM_ID object, int count, DM_Options options, DM_Int event, ...) {
  if (count < 0 || count > 8) return Fail(BDM_E_BADPARAM);
  DM_Value records[8] = {};
  va_list ap;
  va_start(ap, event);
  for (int k = 0; k < count; ++k) {
    int type = va_arg(ap, int);
    DM_Value& r = records[k];
    r.type = static_cast<std::uint16_t>(type);
    switch (type) {
      case DT_string:
        r.value.string = va_arg(ap, char*);
        break;
      case DT_pointer:
        r.value.pointer = va_arg(ap, void*);
        break;
      case DT_boolean:
        // Arguments narrower than int are promoted to int in a variable argument list, so they are
        // fetched as int and narrowed here.
        r.value.boolean = static_cast<DM_Boolean>(va_arg(ap, int) != 0);
        break;
      case DT_class:
        r.value.classid = static_cast<DM_Class>(va_arg(ap, int));
        break;
      case DT_object:
        r.value.object = static_cast<DM_ID>(va_arg(ap, int));
        break;
      case DT_attribute:
        r.value.attribute = static_cast<DM_Attribute>(va_arg(ap, int));
        break;
      case DT_index: {
        // Both halves of an index travel in one int, the first in the upper 16 bits: 0x00030005
        // gives first 3 and second 5.
        auto packed = static_cast<std::uint32_t>(va_arg(ap, int));
        r.value.index.first = static_cast<std::uint16_t>(packed >> 16);
        r.value.index.second = static_cast<std::uint16_t>(packed & 0xFFFF);
        break;
      }
      case DT_scope:
      case DT_integer:
      case DT_event:
      case DT_datatype:
      case DT_enum:
      case DT_method:
        // These types share the integer member of the record.
        r.value.integer = va_arg(ap, int);
        break;
      default:
        // The width of an unknown argument cannot be told, so reading on is impossible. The list
        // still has to be closed before leaving.
        va_end(ap);
        return Fail(BDM_E_BADPARAM);  // nothing queued
    }
  }
  va_end(ap);
  // An answer of exactly 1 counts as queued; anything else is reported as BDM_E_DM.
  if (DM_QueueExtEvent(object, static_cast<DM_UInt>(count), event, records, options) != 1)
    return Fail(BDM_E_DM);
  SetBSXresult(BSX_NORMAL);
  return 0;
}

// Present size in bytes of string buffer A, B or C. It is 0 before the first use, as well as for
// any other letter; 'C' gives 40 once a short error text has been fetched.
std::size_t BdmStringBufferSize(char which) {
  switch (which) {
    case 'A':
      return g_bufA.size;
    case 'B':
      return g_bufB.size;
    case 'C':
      return g_bufC.size;
    default:
      return 0;
  }
}
