// Shared helpers of the selection models.
#include "app/toolkit/selectutil.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvmessage.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/tools/kv_utils.h"

namespace {

struct TypeBit {
  long type;
  int bit;
};
// The rows are searched by type code, so their order is free, but a type needs exactly one row
// because the first match wins. Each bit is distinct so that a pick mask can OR several together,
// for instance 0x100 | 0x200 = 0x300 for points and lines.
constexpr TypeBit kBits[] = {
    {GT_POINT, 0x100},
    {GT_LINE, 0x200},
    {GT_POLYLINE, 0x800},
    {GT_POLYNOMIAL_CURVE, 0x1000},
    {GT_CIRCLE, 0x2000},
    {GT_PLANE, 0x4000},
    {GT_POLYNOMIAL_SURFACE, 0x8000},
    {GT_BSPLINE_CURVE, 0x40000},
    {GT_BSPLINE_SURFACE, 0x80000},
    {GT_CONS, 0x10000},
    {GT_FACE, 0x20000},
    {GT_GROUP, 0x400000},
    {GT_LINE_SEGMENT, 0x400},
    {GT_TRIANGLE_LIST, 0x100000},
};

// A child edit text; 0 when there is none (without the dialog manager's
// complaint about a missing path).
DM_ID Child(DM_ID object, const char* path) {
  if (!object || !path) return 0;
  // Walk the dotted path one name at a time among the children.
  DM_ID at = object;
  std::string rest = path;
  // For "A.B" the first turn takes "A" and leaves "B", the second takes "B" and leaves nothing,
  // which ends the walk. An empty path therefore yields the object itself.
  while (!rest.empty()) {
    const std::size_t dot = rest.find('.');
    const std::string name = rest.substr(0, dot);
    rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
    const int count = BdmGetInteger(at, DMA_childcount, 0);
    DM_ID next = 0;
    // Children are numbered from 1. The first one with the label is taken, so of siblings with
    // equal labels only the first can be reached.
    for (int k = 1; k <= count && !next; ++k) {
      DM_ID c = BdmGetObject(at, DMA_child, static_cast<DM_UInt>(k));
      const char* label = c ? BdmGetStringEx(c, DMA_label, 0, 0) : nullptr;
      if (label && name == label) next = c;
    }
    if (!next) return 0;
    at = next;
  }
  return at;
}

// Never destroyed: the records stay reachable to the end.
std::vector<void*>& Kept() {
  static auto* kept = new std::vector<void*>;
  return *kept;
}

}  // namespace

extern "C" {

int KV_SelectUtilTypeBit(long type) {
  for (const TypeBit& t : kBits)
    if (t.type == type) return t.bit;
  return 0;
}

void* KV_SelectUtilGetRecord(DM_ID object) {
  if (!object) return nullptr;
  DM_Value v{};
  v.type = DT_pointer;
  // The type is checked again after the call because the attribute may hold something other than a
  // pointer, and then the union must not be read as one.
  if (!DM_GetValue(object, DMA_userdata, 0, &v, 0) || v.type != DT_pointer) return nullptr;
  return v.value.pointer;
}

// Returns 3 without an object and 1 when the dialog manager refuses the value. The object only
// refers to the record; KV_SelectUtilKeep is what holds on to it.
int KV_SelectUtilSetRecord(DM_ID object, void* record) {
  if (!object) return 3;
  DM_Value v{};
  v.type = DT_pointer;
  v.value.pointer = record;
  return DM_SetValue(object, DMA_userdata, 0, &v, 0) ? 0 : 1;
}

int KV_SelectUtilStyle(DM_ID object, const char* single) {
  if (DM_ID style = Child(object, "GB_Style")) {
    DM_Value v{};
    v.type = DT_void;
    // Only an integer 1 or 2 decides here. Any other content falls through to the test of the
    // fields below.
    if (DM_GetValue(style, DMA_userdata, 0, &v, 0) && v.type == DT_integer &&
        (v.value.integer == 1 || v.value.integer == 2))
      return static_cast<int>(v.value.integer);
  }
  return Child(object, single) ? 2 : 1;
}

// The two styles fail differently: style 2 stops at once without its text, while style 1 still
// fills the fields it finds and reports 1 at the end.
int KV_SelectUtilShow(DM_ID object, int style, const char* const fields[3], const char* single,
                      const double* values, int decimals) {
  if (style == 2) {
    DM_ID et = Child(object, single);
    if (!et) return 1;
    std::string text;
    if (values) {
      const t3DVector v{values[0], values[1], values[2]};
      char* s = nullptr;
      VectorToString(&v, &s, decimals);
      text = s ? s : "";
      if (s) StrFreeF2(&s, __FILE__, __LINE__);
    }
    return BdmSetString(et, DMA_content, 0, text.c_str()) == 0 ? 0 : 1;
  }
  int rc = 0;
  for (int k = 0; k < 3; ++k) {
    DM_ID et = Child(object, fields[k]);
    if (!et) {
      rc = 1;
      continue;
    }
    char text[50] = "";
    // A number that cannot be formatted leaves its field empty instead of showing a partial text.
    if (values && StrFromDoubleDP(text, sizeof text, values[k], decimals) < 0) text[0] = '\0';
    if (BdmSetString(et, DMA_content, 0, text) != 0) rc = 1;
  }
  return rc;
}

int KV_SelectUtilRead(DM_ID object, int style, const char* const fields[3], const char* single,
                      double* values) {
  // The values are gathered here first and copied out only when all three are good, so the
  // caller's array is untouched on failure.
  double v[3];
  if (style == 2) {
    DM_ID et = Child(object, single);
    const char* text = et ? BdmGetString(et, DMA_content, 0) : nullptr;
    t3DVector p{};
    if (!text || StringToVector(text, &p) != 0) {
      KV_NoteRefusedNumber(et, text);
      return 1;
    }
    v[0] = p.x, v[1] = p.y, v[2] = p.z;
  } else {
    for (int k = 0; k < 3; ++k) {
      DM_ID et = Child(object, fields[k]);
      const char* text = et ? BdmGetString(et, DMA_content, 0) : nullptr;
      if (!text || StrToDouble(text, &v[k]) != 0 || !std::isfinite(v[k])) {
        KV_NoteRefusedNumber(et, text);
        return 1;
      }
    }
  }
  // Style 1 has tested each number already; this catches a non-finite component parsed from the
  // single text of style 2.
  for (double x : v)
    if (!std::isfinite(x)) return 1;
  for (int k = 0; k < 3; ++k) values[k] = v[k];
  return 0;
}

void KV_SelectUtilKeep(void* record) {
  if (record) Kept().push_back(record);
}

// Takes out every entry equal to the pointer, so a record kept twice is gone after one call. It
// does not free the record; the caller does that.
void KV_SelectUtilForget(void* record) {
  std::vector<void*>& kept = Kept();
  kept.erase(std::remove(kept.begin(), kept.end(), record), kept.end());
}

void KV_SelectUtilSetVisible(DM_ID object, const char* child, int visible) {
  if (DM_ID c = Child(object, child)) BdmSetBoolean(c, DMA_visible, 0, visible ? 1 : 0);
}

int KV_SelectUtilWindowShown(DM_ID object) {
  // Both 0 and BDM_NO_OBJECT count as no window and give 0.
  const DM_ID window = object ? BdmGetWindow(object) : BDM_NO_OBJECT;
  return window && window != BDM_NO_OBJECT && BdmGetBoolean(window, DMA_visible, 0) ? 1 : 0;
}

// The whole mask is compared, not its single bits, so a combination needs its own case. For
// example 0x4700 is plane, point, line and line segment together and gives 50, while 0x200 alone
// has no case and gives 9.
int KV_SelectUtilNameStatus(int mask) {
  switch (mask) {
    case 0x100:
      return 2;
    case 0x300:
      return 23;
    case 0x1000:
    case 0x10000:
    case 0x40000:
    case 0x41000:
      return 35;
    case 0x4000:
      return 43;
    case 0x4700:
      return 50;
    case 0x8000:
    case 0x80000:
    case 0x88000:
      return 17;
    default:
      return 9;
  }
}

}  // extern "C"
