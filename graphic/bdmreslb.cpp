// Multi-column list boxes: several list boxes side by side in one container
// act as the columns of one table.  BdmResizeLB lays them out across the
// container's width; BdmSyncLB keeps their selection and first visible row in
// step.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/bsxresult.h"
#include "base/dbg.h"
#include "graphic/bdm.h"

namespace {

// The getters return 0 on failure, so a genuine 0 and a failed read look alike; this tells them
// apart. It reflects whichever call set the result code last, so it must be asked directly after
// the getter in question.
bool Ok() { return GetBSXresult() == BSX_NORMAL; }

// The sibling list boxes of `source` that share its selection mode.
template <typename Visit>
void ForSiblings(DM_ID source, std::uint16_t multisel, Visit visit) {
  // The siblings are reached through the parent, whose children count from 1. A failed read ends
  // the walk and leaves its result code standing; siblings visited before keep what they were
  // given.
  DM_ID parent = BdmGetObject(source, DMA_parent, 0);
  if (!Ok()) return;
  DM_Int count = BdmGetInteger(parent, DMA_childcount, 0);
  if (!Ok()) return;
  for (DM_Int i = 1; i <= count; ++i) {
    DM_ID child = BdmGetObject(parent, DMA_child, static_cast<DM_UInt>(i));
    if (!Ok()) return;
    if (child == source) continue;
    std::uint16_t cls = BdmGetClass(child);
    if (!Ok()) return;
    if (cls != DMC_listbox) continue;
    std::uint16_t ms = BdmGetBoolean(child, DMA_multisel, 0);
    if (!Ok()) return;
    if (ms != multisel) continue;
    // A visitor that returns false ends the walk.
    if (!visit(child)) return;
  }
}

struct Column {
  DM_ID listbox = 0;
  std::string name;
  int width = 0;
  bool resizable = true;
};

}  // namespace

int BdmSyncLB(const DM_CallBackArgs* record) {
  if (!record) return 1;
  DM_ID source = record->object;
  std::uint16_t multisel = BdmGetBoolean(source, DMA_multisel, 0);
  if (!Ok()) return 1;
  DM_VectorValue* vector = nullptr;
  // Activation is tested first, so a record that carries an activation bit and the scroll bit is
  // handled as an activation alone.
  if (record->evmask & (DM_EV_activate | DM_EV_deactivate)) {
    // Fetched in both selection modes but read with multiple selection only. It is a direct
    // dialog-manager call, so its failure is turned into BDM_E_DM here. Later paths must reach
    // DM_FreeVectorValue at the end.
    if (!DM_GetVectorValue(source, DMA_active, nullptr, nullptr, &vector, 0)) {
      SetBSXresult(BDM_E_DM);
      return 1;
    }
    DM_Int active = multisel == 1 ? 0 : BdmGetInteger(source, DMA_activeitem, 0);
    // With multiple selection no getter ran for `active`, so the result code is not consulted.
    if (multisel == 1 || Ok()) {
      ForSiblings(source, multisel, [&](DM_ID sibling) {
        if (multisel != 1) {
          DM_Int theirs = BdmGetInteger(sibling, DMA_activeitem, 0);
          if (!Ok()) return false;
          if (theirs != active) BdmSetInteger(sibling, DMA_activeitem, 0, active);
          return true;
        }
        const auto* flags = static_cast<const DM_Boolean*>(vector->data);
        // The vector counts from 0 and the attribute from 1: flags {0, 1, 1} clear item 1 and
        // select items 2 and 3. Items that already match are not written.
        for (DM_UInt j = 0; j < vector->count; ++j) {
          std::uint16_t theirs = BdmGetBoolean(sibling, DMA_active, j + 1);
          if (!Ok()) return false;
          if (theirs != flags[j]) BdmSetBoolean(sibling, DMA_active, j + 1, flags[j]);
        }
        return true;
      });
    }
  } else if (record->evmask & DM_EV_vscroll) {
    DM_Int top = BdmGetInteger(source, DMA_topitem, 0);
    if (Ok())
      ForSiblings(source, multisel,
                  [&](DM_ID sibling) { return BdmSetInteger(sibling, DMA_topitem, 0, top) == 0; });
  } else {
    BdmDumpCallstruct(2, record);
  }
  if (vector) DM_FreeVectorValue(vector, 0);
  return 1;
}

int BdmResizeLB(DM_ID container) {
  std::vector<Column> columns;  // child order
  auto fail = [&](long level, const std::string& text) {
    DbgPrintMessage(level, "%s", text.c_str());
    return -1;
  };
  DM_ID dialog = BdmGetObject(container, DMA_dialog, 0);
  if (!Ok() || !dialog) return fail(10, "BdmResizeLB(23): could not get dialog id");
  // The user attribute that marks a fixed column, if the dialog declares it.
  DM_Attribute doNotResize = 0;
  {
    char label[] = ".DoNotResize";
    DM_Value index{};
    index.type = DT_string;
    index.value.string = label;
    DM_Value value{};
    // If the lookup fails or yields another type, doNotResize stays 0 and the columns all count as
    // resizable.
    if (DM_GetValueIndex(dialog, DMA_label, &index, &value, 0) == 1 && value.type == DT_attribute)
      doNotResize = value.value.attribute;
  }
  DM_Int children = BdmGetInteger(container, DMA_childcount, 0);
  if (!Ok()) return fail(10, "BdmResizeLB(1): could not get child count");
  int resizable = 0;
  for (DM_Int i = 1; i <= children; ++i) {
    DM_ID child = BdmGetObject(container, DMA_child, static_cast<DM_UInt>(i));
    if (!Ok()) return fail(10, "BdmResizeLB(2): could not get child object id");
    // A failed read of class or visibility merely skips this child, whereas a failed fetch of the
    // child itself ends the layout.
    if (BdmGetClass(child) != DMC_listbox || !Ok()) continue;
    if (BdmGetBoolean(child, DMA_visible, 0) != 1 || !Ok()) continue;
    try {
      columns.emplace_back();
    } catch (const std::bad_alloc&) {
      SetBSXresult(BDM_E_NOMEM);
      return fail(10, "BdmResizeLB(3): out of memory");
    }
    Column& c = columns.back();
    c.listbox = child;
    const char* name = BdmGetString(child, DMA_label, 0);
    if (!name || !Ok()) return fail(10, "BdmResizeLB(4): could not get listbox name");
    if (std::strlen(name) > 511)
      return fail(10, std::string("BdmResizeLB(5): listbox name '") + name + "' too long");
    // The copy is needed because the name lies in string buffer A, which the next BdmGetString
    // overwrites.
    c.name = name;
    if (doNotResize) {
      std::uint16_t fixed = BdmGetBoolean(child, doNotResize, 0);
      // A failed read of the marker counts as resizable.
      c.resizable = !(Ok() && fixed);
    }
    resizable += c.resizable ? 1 : 0;
  }
  if (columns.empty()) {
    SetBSXresult(BDM_E_NOTFOUND);
    return fail(10, "BdmResizeLB(7): no listbox to resize");
  }
  int fixedSum = 0, sum = 0;
  for (Column& c : columns) {
    if (!c.resizable) {
      // The final loop writes width + 4, so taking 4 off here gives a fixed column its old width
      // back: 84 becomes 80 and is written as 84.
      c.width = BdmGetInteger(c.listbox, DMA_width, 0) - 4;
      if (!Ok()) return fail(10, "BdmResizeLB(7.5): could not get width of '" + c.name + "'");
      fixedSum += c.width;
      continue;
    }
    DM_Content* array = nullptr;
    DM_UInt count = 0;
    if (!DM_GetContent(c.listbox, nullptr, nullptr, &array, &count, 0x380)) {
      SetBSXresult(BDM_E_DM);
      return fail(10, "BdmResizeLB(8): could not get content of '" + c.name + "'");
    }
    std::size_t longest = 0;
    for (DM_UInt k = 0; k < count; ++k)
      if (array[k].string) longest = std::max(longest, std::strlen(array[k].string));
    DM_FreeContent(array, 0);
    // Longest text plus one, at least 3: an empty list gives 3, a longest text of 9 characters
    // gives 10.
    c.width = static_cast<int>(std::max<std::size_t>(longest, 2) + 1);
    sum += c.width;
  }
  // Width order: descending width, ties in child order.
  std::vector<Column*> order;
  // The pointers stay valid because `columns` no longer grows from here on.
  for (Column& c : columns) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(),
                   [](const Column* a, const Column* b) { return a->width > b->width; });

  DM_Int realWidth = BdmGetInteger(container, DMA_real_width, 0);
  if (!Ok()) return fail(10, "BdmResizeLB(12): could not get object width");
  DM_Int raster = BdmGetInteger(container, DMA_real_xraster, 0);
  if (!Ok() || raster == 0) return fail(10, "BdmResizeLB(13): could not get object raster");
  // Pixels become raster units, less the fixed columns and the 4 units by which the last column
  // extends past its share. Real width 800, raster 8 and fixed columns of 20 leave 100 - 20 - 4 =
  // 76.
  int available = std::max(0, realWidth / raster - fixedSum - 4);

  if (resizable > 0 && sum < available) {
    // Spare room is split evenly, and the remainder goes one unit at a time to the first resizable
    // columns. Widths 10, 20, 11 with 76 available: share 35 / 3 = 11 gives 21, 31, 22, and the
    // last 2 units make it 22, 32, 22.
    int share = (available - sum) / resizable;
    if (share > 0)
      for (Column& c : columns)
        if (c.resizable) {
          c.width += share;
          sum += share;
        }
    for (Column& c : columns)
      if (c.resizable && sum < available) {
        ++c.width;
        ++sum;
      }
  }
  if (resizable > 0 && sum > available) {
    // Scaling rounds up, so the sum may still be too large. Widths 40, 30, 10 with 60 available:
    // factor 0.75 gives 31, 23, 8, which is 62.
    float factor = static_cast<float>(available) / static_cast<float>(sum);
    sum = 0;
    for (Column& c : columns) {
      if (!c.resizable) continue;
      int w = std::max(3, static_cast<int>(static_cast<float>(c.width) * factor) + 1);
      if (w < c.width) c.width = w;
      sum += c.width;
    }
    // Takes the excess from whichever columns are widest at the moment, so narrow ones are spared:
    // 31, 23, 8 becomes 29, 23, 8. Among equals, `order` lets the originally wider column give
    // first.
    while (sum > available) {
      int widest = 0;
      for (const Column& c : columns)
        if (c.resizable) widest = std::max(widest, c.width);
      if (widest <= 0) break;
      for (Column* c : order)
        if (c->resizable && c->width == widest && sum > available) {
          --c->width;
          --sum;
        }
    }
    // Trimming can go below 3; this restores the minimum, so in a very narrow container the
    // columns may exceed the available width.
    for (Column& c : columns) c.width = std::max(c.width, 3);
  }

  int x = 0;
  for (const Column& c : columns) {
    if (BdmSetInteger(c.listbox, DMA_xleft, 0, x))
      return fail(10, "BdmResizeLB(25): could not set xpos of '" + c.name + "'");
    if (BdmSetInteger(c.listbox, DMA_width, 0, c.width + 4))
      return fail(10, "BdmResizeLB(26): could not set width of '" + c.name + "'");
    // The headers are found by name: the last "LB_" is replaced, so "LB_Name" leads to "ET_Name"
    // and "ST_Name". A column without that part or without a header is logged and still laid out.
    std::size_t at = c.name.rfind("LB_");
    if (at == std::string::npos) {
      DbgPrintMessage(20, "BdmResizeLB(27): listbox '%s' has no 'LB_'", c.name.c_str());
    } else {
      struct Header {
        const char* prefix;
        const char* missing;
        const char* xpos;
        const char* width;
      } const headers[] = {
          {"ET_", "BdmResizeLB(28): no edittext '%s' found",
           "BdmResizeLB(30): could not set xpos of '", "BdmResizeLB(31): could not set width of '"},
          {"ST_", "BdmResizeLB(32): no statictext '%s' found",
           "BdmResizeLB(34): could not set xpos of '", "BdmResizeLB(35): could not set width of '"},
      };
      for (const Header& h : headers) {
        std::string name = c.name;
        name.replace(at, 3, h.prefix);
        BsxResult saved = GetBSXresult();
        DM_ID header = DM_DialogPathToID(dialog, container, name.c_str());
        SetBSXresult(saved);
        if (!header) {
          DbgPrintMessage(20, h.missing, name.c_str());
          continue;
        }
        if (BdmSetInteger(header, DMA_xleft, 0, x)) return fail(10, h.xpos + name + "'");
        if (BdmSetInteger(header, DMA_width, 0, c.width + 1)) return fail(10, h.width + name + "'");
      }
    }
    // Advances by the width without the extra 4, so neighbouring list boxes overlap by 4 units.
    x += c.width;
  }
  // Clears codes left behind by reads whose failure was tolerated above.
  SetBSXresult(BSX_NORMAL);
  return 0;
}
