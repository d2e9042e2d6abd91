// The object tree, its attributes and the value access calls.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dialog/dm_internal.h"

namespace korvel_dm {

namespace {

// Every built-in attribute: number, name, natural type, read-only.  Class
// dependent types (`.active`, `.activeitem`, `.content`, `.text`) are settled
// in AttrType.
const AttrInfo kAttrs[] = {
    {DMA_visible, "visible", DT_boolean, false},
    {DMA_parent, "parent", DT_object, true},
    {DMA_sensitive, "sensitive", DT_boolean, false},
    {DMA_active, "active", DT_boolean, false},
    {DMA_bgc, "bgc", DT_color, false},
    {DMA_fgc, "fgc", DT_color, false},
    {DMA_x, "x", DT_integer, false},
    {DMA_y, "y", DT_integer, false},
    {DMA_xleft, "xleft", DT_integer, false},
    {DMA_width, "width", DT_integer, false},
    {DMA_ytop, "ytop", DT_integer, false},
    {DMA_height, "height", DT_integer, false},
    {DMA_text, "text", DT_string, false},
    {DMA_activeitem, "activeitem", DT_integer, false},
    {DMA_multisel, "multisel", DT_boolean, false},
    {DMA_itemcount, "itemcount", DT_integer, false},
    {DMA_content, "content", DT_string, false},
    {DMA_dialog, "dialog", DT_object, true},
    {DMA_imagefgc, "imagefgc", DT_color, false},
    {DMA_imagebgc, "imagebgc", DT_color, false},
    {DMA_topitem, "topitem", DT_integer, false},
    {DMA_posraster, "posraster", DT_boolean, false},
    {DMA_sizeraster, "sizeraster", DT_boolean, false},
    {DMA_class, "class", DT_class, true},
    {DMA_label, "label", DT_string, true},
    {DMA_child, "child", DT_object, true},
    {DMA_childcount, "childcount", DT_integer, true},
    {DMA_real_width, "real_width", DT_integer, true},
    {DMA_real_height, "real_height", DT_integer, true},
    {DMA_real_xraster, "real_xraster", DT_integer, true},
    {DMA_real_yraster, "real_yraster", DT_integer, true},
    {DMA_overridecursor, "overridecursor", DT_cursor, false},
    {DMA_screen_width, "screen_width", DT_integer, false},
    {DMA_screen_height, "screen_height", DT_integer, false},
    {DMA_editable, "editable", DT_boolean, false},
    {DMA_WinHandle, "WinHandle", DT_pointer, true},
    {DMA_title, "title", DT_string, false},
    {DMA_userdata, "userdata", DT_void, false},
    {DMA_picture, "picture", DT_object, false},
    {DMA_function, "function", DT_function, false},
    {DMA_canvasfunc, "canvasfunc", DT_function, false},
    {DMA_callback, "callback", DT_string, false},
    {DMA_minwidth, "minwidth", DT_integer, false},
    {DMA_minheight, "minheight", DT_integer, false},
    {DMA_firstchild, "firstchild", DT_object, true},
    {DMA_language, "language", DT_integer, false},
    {DMA_rowcount, "rowcount", DT_integer, false},
    {DMA_colcount, "colcount", DT_integer, false},
    {DMA_interval, "interval", DT_integer, false},
    {DMA_xraster, "xraster", DT_integer, false},
    {DMA_yraster, "yraster", DT_integer, false},
    {DMA_red, "red", DT_integer, false},
    {DMA_green, "green", DT_integer, false},
    {DMA_blue, "blue", DT_integer, false},
    {DMA_dialogbox, "dialogbox", DT_boolean, false},
    {DMA_font, "font", DT_font, false},
    {DMA_cursor, "cursor", DT_cursor, false},
    {DMA_screenupdates, "screenupdates", DT_integer, true},
    {DMA_shape, "shape", DT_string, false},
    {DMA_rowheader, "rowheader", DT_integer, false},
    {DMA_colheader, "colheader", DT_integer, false},
    {DMA_direction, "direction", DT_integer, false},
    {DMA_startsel, "startsel", DT_integer, false},
    {DMA_endsel, "endsel", DT_integer, false},
    {DMA_focus, "hasfocus", DT_boolean, false},
    {DMA_multiline, "multiline", DT_boolean, false},
};

struct ClassName {
  DM_Class cls;
  const char* name;
};
const ClassName kClasses[] = {
    {DMC_dialog, "dialog"},
    {DMC_window, "window"},
    {DMC_groupbox, "groupbox"},
    {DMC_pushbutton, "pushbutton"},
    {DMC_checkbox, "checkbox"},
    {DMC_radiobutton, "radiobutton"},
    {DMC_edittext, "edittext"},
    {DMC_statictext, "statictext"},
    {DMC_image, "image"},
    {DMC_listbox, "listbox"},
    {DMC_optionmenu, "optionmenu"},
    {DMC_tablefield, "tablefield"},
    {DMC_canvas, "canvas"},
    {DMC_menu, "menu"},
    {DMC_menuitem, "menuitem"},
    {DMC_timer, "timer"},
    {DMC_color, "color"},
    {DMC_font, "font"},
    {DMC_cursor, "cursor"},
    {DMC_function, "function"},
    {DMC_text, "text"},
    {DMC_setup, "setup"},
};

bool HasItems(DM_Class cls) { return cls == DMC_listbox || cls == DMC_optionmenu; }

// The attributes a table field keeps per cell beside its text and selection.
bool IsCellAttr(DM_Attribute a) { return a == DMA_userdata || a == DMA_sensitive || a == DMA_bgc; }
bool InTable(const Obj& o, std::uint32_t row, std::uint32_t col);

std::int64_t IntAttr(const Obj& o, DM_Attribute a, std::int64_t def) {
  auto it = o.attrs.find(a);
  return it == o.attrs.end() ? def : it->second.i;
}

bool InTable(const Obj& o, std::uint32_t row, std::uint32_t col) {
  return row >= 1 && col >= 1 && row <= IntAttr(o, DMA_rowcount, 0) &&
         col <= IntAttr(o, DMA_colcount, 0);
}

// Raster of an object: its own, else the setup object's, else 8 x 16.
std::int64_t Raster(const Obj& o, DM_Attribute a) {
  auto it = o.attrs.find(a);
  if (it != o.attrs.end() && it->second.i > 0) return it->second.i;
  if (Obj* s = Find(S().setup, false)) {
    auto jt = s->attrs.find(a);
    if (jt != s->attrs.end() && jt->second.i > 0) return jt->second.i;
  }
  return a == DMA_xraster ? 8 : 16;
}

Val MakeVal(std::uint16_t type, std::int64_t i) {
  Val v;
  v.type = type;
  v.i = i;
  return v;
}

// Default value of an unset attribute.
Val DefaultOf(const Obj& o, DM_Attribute a, std::uint16_t type) {
  switch (a) {
    case DMA_visible:
      return MakeVal(DT_boolean, !(o.cls == DMC_window || o.cls == DMC_dialog));
    case DMA_sensitive:
    case DMA_posraster:
    case DMA_sizeraster:
    case DMA_editable:
      return MakeVal(DT_boolean, 1);
    default:
      break;
  }
  if (a >= DMA_user) {
    std::size_t k = a - DMA_user;
    if (k < S().userAttrs.size()) return S().userAttrs[k].def;
  }
  return MakeVal(type == DT_void ? std::uint16_t{DT_pointer} : type, 0);
}

std::uint32_t Pack(std::uint32_t a, std::uint32_t b) { return (a << 16) | (b & 0xFFFFu); }

}  // namespace

State& S() {
  static State state;
  return state;
}

void Fail(DM_ErrorCode code, const std::string& text) {
  State& s = S();
  if (s.errors.size() < 1000) s.errors.push_back(code);
  if (!text.empty()) s.detail[code] = text;
}

Obj* Find(DM_ID id, bool report) {
  State& s = S();
  if (id >= 1 && id <= s.objs.size() && s.objs[id - 1]) return s.objs[id - 1].get();
  if (report) Fail(DM_E_BADOBJECT);
  return nullptr;
}

Obj* NewObject(DM_Class cls, const std::string& name, DM_ID parent, DM_ID dialog) {
  State& s = S();
  auto o = std::make_unique<Obj>();
  o->id = static_cast<DM_ID>(s.objs.size() + 1);
  o->cls = cls;
  o->name = name;
  o->parent = parent;
  o->dialog = dialog;
  Obj* raw = o.get();
  s.objs.push_back(std::move(o));
  if (Obj* p = Find(parent, false)) {
    p->children.push_back(raw->id);
    p->byName.emplace(name, raw->id);
  }
  if (cls == DMC_timer) s.timers.push_back(raw->id);
  return raw;
}

void DestroyObject(DM_ID id) {
  State& s = S();
  Obj* o = Find(id, false);
  if (!o) return;
  NotifyDestroyed(id);
  std::vector<DM_ID> children = o->children;
  for (DM_ID c : children) DestroyObject(c);
  if (o->tkNative && s.winDestroy) s.winDestroy(o->tk.native);
  if (s.grab == id) s.grab = 0;
  if (Obj* p = Find(o->parent, false)) {
    p->children.erase(std::remove(p->children.begin(), p->children.end(), id), p->children.end());
    auto it = p->byName.find(o->name);
    if (it != p->byName.end() && it->second == id) {
      p->byName.erase(it);
      for (DM_ID c : p->children)
        if (Obj* co = Find(c, false); co && co->name == o->name) {
          p->byName.emplace(co->name, c);
          break;
        }
    }
  }
  s.timers.erase(std::remove(s.timers.begin(), s.timers.end(), id), s.timers.end());
  for (auto& e : s.queue)
    if (e.object == id) e.object = 0;  // dropped when dispatched
  s.objs[id - 1].reset();
}

DM_ID ChildByName(const Obj& parent, const std::string& name) {
  auto it = parent.byName.find(name);
  return it == parent.byName.end() ? 0 : it->second;
}

DM_ID ResolvePath(DM_ID dialog, DM_ID root, const char* path) {
  State& s = S();
  if (!path || !*path) return 0;
  std::string p(path);
  std::size_t pos = 0;
  auto next = [&](std::string& seg) {
    if (pos > p.size()) return false;
    std::size_t dot = p.find('.', pos);
    if (dot == std::string::npos) dot = p.size();
    seg = p.substr(pos, dot - pos);
    pos = dot + 1;
    return true;
  };
  std::string seg;
  next(seg);
  if (seg.empty()) return 0;
  DM_ID cur = 0;
  if (root) {
    Obj* r = Find(root, false);
    if (!r) return 0;
    cur = ChildByName(*r, seg);
  } else if (seg == "setup") {
    cur = s.setup;
  } else if (dialog) {
    Obj* d = Find(dialog, false);
    if (!d) return 0;
    cur = d->name == seg ? dialog : ChildByName(*d, seg);
  } else {
    for (DM_ID d : s.dialogs)
      if (Obj* od = Find(d, false); od && od->name == seg) {
        cur = d;
        break;
      }
    if (!cur)
      for (DM_ID d : s.dialogs)
        if (Obj* od = Find(d, false); od && (cur = ChildByName(*od, seg)) != 0) break;
  }
  while (cur && pos <= p.size()) {
    next(seg);
    Obj* o = Find(cur, false);
    cur = (o && !seg.empty()) ? ChildByName(*o, seg) : 0;
  }
  return cur;
}

const AttrInfo* AttrByNumber(DM_Attribute num) {
  for (const AttrInfo& a : kAttrs)
    if (a.num == num) return &a;
  return nullptr;
}

DM_Attribute AttrByName(const std::string& name) {
  std::string n = !name.empty() && name[0] == '.' ? name.substr(1) : name;
  for (const AttrInfo& a : kAttrs)
    if (n == a.name) return a.num;
  const auto& ua = S().userAttrs;
  for (std::size_t k = 0; k < ua.size(); ++k)
    if (ua[k].label.compare(1, std::string::npos, n) == 0)
      return static_cast<DM_Attribute>(DMA_user + k);
  return 0;
}

std::uint16_t AttrType(DM_Class cls, DM_Attribute attr) {
  if (attr >= DMA_user) {
    std::size_t k = attr - DMA_user;
    return k < S().userAttrs.size() ? S().userAttrs[k].type : std::uint16_t{DT_void};
  }
  if (attr == DMA_activeitem && cls == DMC_tablefield) return DT_index;
  const AttrInfo* a = AttrByNumber(attr);
  return a ? a->type : std::uint16_t{DT_void};
}

DM_Class ClassByName(const std::string& name) {
  for (const ClassName& c : kClasses)
    if (name == c.name) return c.cls;
  return 0;
}

bool IsWindowLike(DM_Class cls) { return cls == DMC_window || cls == DMC_canvas; }

DM_ErrorCode GetAttr(Obj& o, DM_Attribute attr, int n, std::uint32_t i1, std::uint32_t i2,
                     Val& out) {
  State& s = S();
  std::uint16_t type = AttrType(o.cls, attr);
  if (type == DT_void && attr != DMA_userdata) return DM_E_BADATTR;
  if (o.cls == DMC_tablefield && n == 2 && IsCellAttr(attr)) {
    if (!InTable(o, i1, i2)) return DM_E_BADINDEX;
    auto cell = o.cellAttrs.find({i1, i2});
    if (cell != o.cellAttrs.end())
      if (auto it = cell->second.find(attr); it != cell->second.end()) {
        out = it->second;
        return 0;
      }
    out = attr == DMA_sensitive ? MakeVal(DT_boolean, 1)
          : attr == DMA_bgc     ? MakeVal(DT_color, 0)
                                : MakeVal(DT_integer, 0);
    return 0;
  }
  switch (attr) {
    case DMA_parent:
      out = MakeVal(DT_object, o.parent);
      return 0;
    case DMA_dialog:
      out = MakeVal(DT_object, o.dialog);
      return 0;
    case DMA_class:
      out = MakeVal(DT_class, o.cls);
      return 0;
    case DMA_label:
      out.type = DT_string;
      out.s = o.name;
      return 0;
    case DMA_childcount:
      out = MakeVal(DT_integer, static_cast<std::int64_t>(o.children.size()));
      return 0;
    case DMA_child:
      if (i1 < 1 || i1 > o.children.size()) return DM_E_BADINDEX;
      out = MakeVal(DT_object, o.children[i1 - 1]);
      return 0;
    case DMA_firstchild:
      out = MakeVal(DT_object, o.children.empty() ? 0 : o.children.front());
      return 0;
    case DMA_real_xraster:
      out = MakeVal(DT_integer, Raster(o, DMA_xraster));
      return 0;
    case DMA_real_yraster:
      out = MakeVal(DT_integer, Raster(o, DMA_yraster));
      return 0;
    case DMA_real_width:
    case DMA_real_height: {
      bool w = attr == DMA_real_width;
      std::int64_t v = IntAttr(o, w ? DMA_width : DMA_height, 0);
      if (IntAttr(o, DMA_sizeraster, 1)) v *= Raster(o, w ? DMA_xraster : DMA_yraster);
      out = MakeVal(DT_integer, v);
      return 0;
    }
    case DMA_WinHandle:
      return DM_E_BADATTR;  // toolkit data only
    case DMA_xleft:
      return GetAttr(o, DMA_x, n, i1, i2, out);
    case DMA_ytop:
      return GetAttr(o, DMA_y, n, i1, i2, out);
    case DMA_itemcount:
      if (HasItems(o.cls)) {
        out = MakeVal(DT_integer, static_cast<std::int64_t>(o.items.size()));
        return 0;
      }
      return DM_E_BADATTR;
    case DMA_content:
    case DMA_text:
      if (o.cls == DMC_tablefield && attr == DMA_content) {
        if (n != 2) return DM_E_BADINDEX;
        std::int64_t rows = IntAttr(o, DMA_rowcount, 0), cols = IntAttr(o, DMA_colcount, 0);
        if (i1 < 1 || i2 < 1 || i1 > rows || i2 > cols) return DM_E_BADINDEX;
        auto it = o.cells.find({i1, i2});
        out.type = DT_string;
        out.s = it == o.cells.end() ? std::string() : it->second;
        return 0;
      }
      if (HasItems(o.cls) && (attr == DMA_content || o.cls == DMC_optionmenu) && n >= 1) {
        if (i1 < 1 || i1 > o.items.size()) return DM_E_BADINDEX;
        out.type = DT_string;
        out.s = o.items[i1 - 1].text;
        return 0;
      }
      break;
    case DMA_userdata:
      // An item's own `.userdata` (an integer or a text; 0 when unset).
      if (HasItems(o.cls) && n >= 1) {
        if (i1 < 1 || i1 > o.items.size()) return DM_E_BADINDEX;
        const Val& d = o.items[i1 - 1].data;
        out = d.type == DT_void ? MakeVal(DT_integer, 0) : d;
        return 0;
      }
      break;
    case DMA_active:
      if (o.cls == DMC_listbox && n >= 1 && i1 >= 1) {
        if (i1 > o.items.size()) return DM_E_BADINDEX;
        out = MakeVal(DT_boolean, o.items[i1 - 1].active);
        return 0;
      }
      if (o.cls == DMC_tablefield && n == 2) {
        if (i1 < 1 || i2 < 1 || i1 > IntAttr(o, DMA_rowcount, 0) ||
            i2 > IntAttr(o, DMA_colcount, 0))
          return DM_E_BADINDEX;
        out = MakeVal(DT_boolean, o.activeCells.count({i1, i2}) ? 1 : 0);
        return 0;
      }
      break;
    case DMA_activeitem:
      if (HasItems(o.cls)) {
        std::int64_t v = 0;
        for (std::size_t k = 0; k < o.items.size(); ++k)
          if (o.items[k].active) {
            v = static_cast<std::int64_t>(k + 1);
            break;
          }
        out = MakeVal(DT_integer, v);
        return 0;
      }
      if (o.cls == DMC_tablefield) break;
      return DM_E_BADATTR;
    case DMA_multisel:
    case DMA_topitem:
      if (o.cls != DMC_listbox && o.cls != DMC_tablefield) return DM_E_BADATTR;
      break;
    case DMA_screenupdates:
      if (o.id != s.setup) return DM_E_BADATTR;
      break;
    default:
      break;
  }
  auto it = o.attrs.find(attr);
  out = it == o.attrs.end() ? DefaultOf(o, attr, type) : it->second;
  return 0;
}

namespace {

bool TypeFits(std::uint16_t want, std::uint16_t have) {
  if (want == have || want == DT_void) return true;
  auto intish = [](std::uint16_t t) { return t == DT_integer || t == DT_enum; };
  return intish(want) && intish(have);
}

void ResizeItems(Obj& o, std::size_t n) { o.items.resize(n); }

}  // namespace

namespace {

DM_ErrorCode SetAttrCore(Obj& o, DM_Attribute attr, int n, std::uint32_t i1, std::uint32_t i2,
                         const Val& in) {
  std::uint16_t type = AttrType(o.cls, attr);
  if (type == DT_void && attr != DMA_userdata) return DM_E_BADATTR;
  const AttrInfo* info = AttrByNumber(attr);
  if (info && info->readonly) return DM_E_READONLY;
  if (attr != DMA_userdata && !TypeFits(type, in.type)) return DM_E_BADTYPE;
  Val v = in;
  if (v.type == DT_boolean) v.i = v.i != 0;
  if (o.cls == DMC_tablefield && n == 2 && IsCellAttr(attr)) {
    if (!InTable(o, i1, i2)) return DM_E_BADINDEX;
    if (attr == DMA_userdata && v.type != DT_integer && v.type != DT_string) return DM_E_BADTYPE;
    o.cellAttrs[{i1, i2}][attr] = v;
    return 0;
  }
  switch (attr) {
    case DMA_xleft:
      return SetAttr(o, DMA_x, n, i1, i2, v);
    case DMA_ytop:
      return SetAttr(o, DMA_y, n, i1, i2, v);
    case DMA_userdata:
      if (HasItems(o.cls) && n >= 1) {
        if (i1 < 1 || i1 > o.items.size()) return DM_E_BADINDEX;
        if (v.type != DT_integer && v.type != DT_string) return DM_E_BADTYPE;
        o.items[i1 - 1].data = v;
        return 0;
      }
      break;
    case DMA_itemcount:
      if (!HasItems(o.cls)) return DM_E_BADATTR;
      if (v.i < 0 || v.i > 1000000) return DM_E_BADINDEX;
      ResizeItems(o, static_cast<std::size_t>(v.i));
      return 0;
    case DMA_content:
    case DMA_text:
      if (o.cls == DMC_tablefield && attr == DMA_content) {
        std::int64_t rows = IntAttr(o, DMA_rowcount, 0), cols = IntAttr(o, DMA_colcount, 0);
        if (n != 2 || i1 < 1 || i2 < 1 || i1 > rows || i2 > cols) return DM_E_BADINDEX;
        o.cells[{i1, i2}] = v.s;
        return 0;
      }
      if (HasItems(o.cls) && (attr == DMA_content || o.cls == DMC_optionmenu) && n >= 1) {
        // Writing one past the end appends an item.
        if (i1 < 1 || i1 > o.items.size() + 1) return DM_E_BADINDEX;
        if (i1 == o.items.size() + 1) o.items.emplace_back();
        o.items[i1 - 1].text = v.s;
        return 0;
      }
      break;
    case DMA_active:
      // An option menu holds one chosen item, as a single-selection list.
      if (HasItems(o.cls) && n >= 1 && i1 >= 1) {
        if (i1 > o.items.size()) return DM_E_BADINDEX;
        if (v.i && (o.cls == DMC_optionmenu || !IntAttr(o, DMA_multisel, 0)))
          for (Item& it : o.items) it.active = false;
        o.items[i1 - 1].active = v.i != 0;
        return 0;
      }
      if (o.cls == DMC_tablefield && n == 2) {
        if (i1 < 1 || i2 < 1 || i1 > IntAttr(o, DMA_rowcount, 0) ||
            i2 > IntAttr(o, DMA_colcount, 0))
          return DM_E_BADINDEX;
        if (v.i)
          o.activeCells.insert({i1, i2});
        else
          o.activeCells.erase({i1, i2});
        return 0;
      }
      if (o.cls == DMC_timer) {
        o.attrs[attr] = v;
        if (v.i) TimerActivated(o);
        return 0;
      }
      if (o.cls == DMC_radiobutton && v.i) {
        // One active radio button per parent.
        if (Obj* p = Find(o.parent, false))
          for (DM_ID c : p->children)
            if (Obj* co = Find(c, false); co && co != &o && co->cls == DMC_radiobutton)
              co->attrs[DMA_active] = MakeVal(DT_boolean, 0);
      }
      break;
    case DMA_activeitem:
      if (HasItems(o.cls)) {
        if (v.i < 0 || static_cast<std::size_t>(v.i) > o.items.size()) return DM_E_BADINDEX;
        for (std::size_t k = 0; k < o.items.size(); ++k)
          o.items[k].active = static_cast<std::int64_t>(k + 1) == v.i;
        return 0;
      }
      if (o.cls != DMC_tablefield) return DM_E_BADATTR;
      break;
    case DMA_multisel:
    case DMA_topitem:
      if (o.cls != DMC_listbox && o.cls != DMC_tablefield) return DM_E_BADATTR;
      if (attr == DMA_multisel && !v.i) {
        bool seen = false;  // a single-selection list keeps its first active item
        for (Item& it : o.items) {
          if (it.active && seen) it.active = false;
          seen = seen || it.active;
        }
      }
      break;
    case DMA_rowcount:
    case DMA_colcount:
      if (o.cls != DMC_tablefield) return DM_E_BADATTR;
      if (v.i < 0 || v.i > 65535) return DM_E_BADINDEX;
      for (auto it = o.cells.begin(); it != o.cells.end();) {
        std::uint32_t k = attr == DMA_rowcount ? it->first.first : it->first.second;
        it = k > v.i ? o.cells.erase(it) : std::next(it);
      }
      for (auto it = o.cellAttrs.begin(); it != o.cellAttrs.end();) {
        std::uint32_t k = attr == DMA_rowcount ? it->first.first : it->first.second;
        it = k > v.i ? o.cellAttrs.erase(it) : std::next(it);
      }
      break;
    default:
      break;
  }
  if (n != 0 && attr < DMA_user) return DM_E_BADINDEX;
  o.attrs[attr] = v;
  return 0;
}

}  // namespace

DM_ErrorCode SetAttr(Obj& o, DM_Attribute attr, int n, std::uint32_t i1, std::uint32_t i2,
                     const Val& in) {
  const DM_ID id = o.id;
  const DM_ErrorCode r = SetAttrCore(o, attr, n, i1, i2, in);
  if (r == 0) NotifyChanged(id, attr == DMA_text && o.cls == DMC_tablefield ? DMA_content : attr);
  return r;
}

void NotifyChanged(DM_ID object, DM_Attribute attr) {
  const DM_View& v = S().view;
  if (v.changed) v.changed(object, attr, v.data);
}
void NotifyCreated(DM_ID object) {
  const DM_View& v = S().view;
  if (v.created) v.created(object, v.data);
}
void NotifyDestroyed(DM_ID object) {
  const DM_View& v = S().view;
  if (v.destroyed) v.destroyed(object, v.data);
}

Val FromDM(const DM_Value& v) {
  Val out;
  out.type = v.type;
  switch (v.type) {
    case DT_boolean:
      out.i = v.value.boolean != 0;
      break;
    case DT_string:
      out.s = v.value.string ? v.value.string : "";
      break;
    case DT_pointer:
      out.p = v.value.pointer;
      out.i = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(v.value.pointer));
      break;
    case DT_class:
      out.i = v.value.classid;
      break;
    case DT_index:
      out.i = Pack(v.value.index.first, v.value.index.second);
      break;
    case DT_object:
    case DT_color:
    case DT_cursor:
    case DT_font:
    case DT_function:
      out.i = v.value.object;
      break;
    case DT_attribute:
      out.i = v.value.attribute;
      break;
    default:
      out.i = v.value.integer;
      break;
  }
  return out;
}

void ToDM(const Val& v, DM_Value& out) {
  out.type = v.type;
  switch (v.type) {
    case DT_boolean:
      out.value.boolean = static_cast<DM_Boolean>(v.i != 0);
      break;
    case DT_string:
      S().scratch = v.s;
      out.value.string = S().scratch.data();
      break;
    case DT_pointer:
      out.value.pointer = v.p;
      break;
    case DT_class:
      out.value.classid = static_cast<DM_Class>(v.i);
      break;
    case DT_index:
      out.value.index.first = static_cast<std::uint16_t>(v.i >> 16);
      out.value.index.second = static_cast<std::uint16_t>(v.i & 0xFFFF);
      break;
    case DT_object:
    case DT_color:
    case DT_cursor:
    case DT_font:
    case DT_function:
      out.value.object = static_cast<DM_ID>(v.i);
      break;
    case DT_attribute:
      out.value.attribute = static_cast<DM_Attribute>(v.i);
      break;
    default:
      out.value.integer = static_cast<DM_Int>(v.i);
      break;
  }
}

std::string ValText(const Val& v) {
  switch (v.type) {
    case DT_string:
      return v.s;
    case DT_index:
      return std::to_string(v.i >> 16) + " " + std::to_string(v.i & 0xFFFF);
    case DT_pointer:
      return std::to_string(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(v.p)));
    case DT_void:
      return std::string();
    default:
      return std::to_string(v.i);
  }
}

bool ParseVal(const std::string& text, std::uint16_t type, DM_ID dialog, Val& out) {
  out = Val();
  out.type = type;
  auto parseInt = [&](std::int64_t& r) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long x = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0' || errno || x < INT32_MIN || x > UINT32_MAX) return false;
    r = x;
    return true;
  };
  switch (type) {
    case DT_string:
      out.s = text;
      return true;
    case DT_boolean:
      if (text == "true" || text == "1" || text == "yes") {
        out.i = 1;
        return true;
      }
      if (text == "false" || text == "0" || text == "no") return true;
      return false;
    case DT_object:
    case DT_color:
    case DT_cursor:
    case DT_font:
    case DT_function: {
      if (parseInt(out.i)) return Find(static_cast<DM_ID>(out.i), false) != nullptr || out.i == 0;
      out.i = ResolvePath(dialog, 0, text.c_str());
      return out.i != 0;
    }
    case DT_index: {
      std::size_t sp = text.find_first_of(" ,");
      if (sp == std::string::npos) return false;
      Val a, b;
      if (!ParseVal(text.substr(0, sp), DT_integer, dialog, a) ||
          !ParseVal(text.substr(sp + 1), DT_integer, dialog, b))
        return false;
      if (a.i < 0 || a.i > 65535 || b.i < 0 || b.i > 65535) return false;
      out.i = Pack(static_cast<std::uint32_t>(a.i), static_cast<std::uint32_t>(b.i));
      return true;
    }
    case DT_pointer:
      return text.empty() || text == "0";
    case DT_void:
      // Untyped attributes (`.userdata`) take an integer where the text
      // reads as one, else the text.
      out.type = DT_integer;
      if (parseInt(out.i) && out.i >= INT32_MIN && out.i <= INT32_MAX) return true;
      out.type = DT_string;
      out.s = text;
      return true;
    default:
      return parseInt(out.i);
  }
}

}  // namespace korvel_dm

using namespace korvel_dm;

namespace {

bool Ready() {
  if (S().init) return true;
  Fail(DM_E_NOINIT);
  return false;
}

// Index argument of the ...Index calls: two-part or one-part.
bool IndexParts(const DM_Value* index, int& n, std::uint32_t& a, std::uint32_t& b) {
  n = 0;
  a = b = 0;
  if (!index) return true;
  if (index->type == DT_index) {
    n = 2;
    a = index->value.index.first;
    b = index->value.index.second;
    return true;
  }
  if (index->type == DT_integer) {
    n = 1;
    a = static_cast<std::uint32_t>(index->value.integer);
    return true;
  }
  return false;
}

// Most cells one content array of a table field may hold.
constexpr std::int64_t kMaxCells = 1000000;

// The common start of the calls that fill an output: initialised, an output
// given, a live object.
Obj* Begin(DM_ID object, const void* out) {
  if (!Ready()) return nullptr;
  if (!out) {
    Fail(DM_E_BADARG);
    return nullptr;
  }
  return Find(object);
}

// Items first..last (DT_integer values, may be null) of a list of `size`:
// the first item's position and the count.
std::pair<std::size_t, std::size_t> ItemRange(const DM_Value* first, const DM_Value* last,
                                              std::size_t size) {
  std::size_t lo = 1, hi = size;
  if (first && first->type == DT_integer)
    lo = static_cast<std::size_t>(std::max<DM_Int>(1, first->value.integer));
  if (last && last->type == DT_integer &&
      static_cast<std::size_t>(std::max<DM_Int>(0, last->value.integer)) < hi)
    hi = static_cast<std::size_t>(std::max<DM_Int>(0, last->value.integer));
  return {lo, hi >= lo ? hi - lo + 1 : 0};
}

// A colour's "rgb" by component index 1..3: its red, green or blue.
bool RgbComponent(DM_Attribute& attr, int& n, std::uint32_t& a) {
  if (attr != DMA_rgb) return true;
  if (n != 1 || a < 1 || a > 3) return false;
  attr = static_cast<DM_Attribute>(DMA_red + (a - 1));
  n = 0;
  a = 0;
  return true;
}

DM_Boolean DoGet(DM_ID object, DM_Attribute attr, int n, std::uint32_t a, std::uint32_t b,
                 DM_Value* value) {
  Obj* o = Begin(object, value);
  if (!o) return DM_FALSE;
  if (!RgbComponent(attr, n, a)) {
    Fail(DM_E_BADINDEX);
    return DM_FALSE;
  }
  Val v;
  if (DM_ErrorCode e = GetAttr(*o, attr, n, a, b, v)) {
    Fail(e);
    return DM_FALSE;
  }
  // An untyped request of `.userdata` takes the value as it is stored.
  if (attr == DMA_userdata && value->type == DT_void) {
    ToDM(v, *value);
    return DM_TRUE;
  }
  // The caller's tag is the type asked for.
  bool fits = value->type == v.type || (value->type == DT_integer && v.type == DT_enum) ||
              (value->type == DT_enum && v.type == DT_integer) ||
              (attr == DMA_userdata && v.type == DT_pointer && v.i == 0 && !v.p);
  if (!fits) {
    Fail(DM_E_BADTYPE);
    return DM_FALSE;
  }
  std::uint16_t want = value->type;
  ToDM(v, *value);
  value->type = want;
  return DM_TRUE;
}

DM_Boolean DoSet(DM_ID object, DM_Attribute attr, int n, std::uint32_t a, std::uint32_t b,
                 const DM_Value* value) {
  Obj* o = Begin(object, value);
  if (!o) return DM_FALSE;
  if (!RgbComponent(attr, n, a)) {
    Fail(DM_E_BADINDEX);
    return DM_FALSE;
  }
  if (DM_ErrorCode e = SetAttr(*o, attr, n, a, b, FromDM(*value))) {
    Fail(e);
    return DM_FALSE;
  }
  return DM_TRUE;
}

// Content arrays carry their count in a header in front of the records.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(DM_UInt)
                                    ? alignof(std::max_align_t)
                                    : 16;

char* Dup(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

DM_ID DM_PathToID(DM_ID root, const char* path) { return DM_DialogPathToID(0, root, path); }

DM_ID DM_DialogPathToID(DM_ID dialog, DM_ID root, const char* path) {
  if (!Ready()) return 0;
  DM_ID id = ResolvePath(dialog, root, path);
  if (!id) Fail(DM_E_NOTFOUND, std::string("no object \"") + (path ? path : "") + "\"");
  return id;
}

DM_Boolean DM_GetValue(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Value* value,
                       DM_Options) {
  return DoGet(object, attr, index ? 1 : 0, index, 0, value);
}

DM_Boolean DM_SetValue(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Value* value,
                       DM_Options) {
  return DoSet(object, attr, index ? 1 : 0, index, 0, value);
}

DM_Boolean DM_GetValueIndex(DM_ID object, DM_Attribute attr, DM_Value* index, DM_Value* value,
                            DM_Options) {
  if (!Ready()) return DM_FALSE;
  if (index && index->type == DT_string && attr == DMA_label) {
    // A user-defined attribute by its label.
    Obj* o = Find(object);
    if (!o || !value) return DM_FALSE;
    const std::string label = index->value.string ? index->value.string : "";
    const auto& ua = S().userAttrs;
    for (std::size_t k = 0; k < ua.size(); ++k)
      if (ua[k].label == label) {
        value->type = DT_attribute;
        value->value.attribute = static_cast<DM_Attribute>(DMA_user + k);
        return DM_TRUE;
      }
    Fail(DM_E_NOTFOUND, "no attribute \"" + label + "\"");
    return DM_FALSE;
  }
  int n;
  std::uint32_t a, b;
  if (!IndexParts(index, n, a, b)) {
    Fail(DM_E_BADTYPE);
    return DM_FALSE;
  }
  return DoGet(object, attr, n, a, b, value);
}

DM_Boolean DM_SetValueIndex(DM_ID object, DM_Attribute attr, DM_Value* index, DM_Value* value,
                            DM_Options) {
  int n;
  std::uint32_t a, b;
  if (!IndexParts(index, n, a, b)) {
    Fail(DM_E_BADTYPE);
    return DM_FALSE;
  }
  return DoSet(object, attr, n, a, b, value);
}

DM_Boolean DM_GetContent(DM_ID object, DM_Value* first, DM_Value* last, DM_Content** array,
                         DM_UInt* count, DM_Options) {
  if (array) *array = nullptr;
  if (count) *count = 0;
  Obj* o = Begin(object, array && count ? array : nullptr);
  if (!o) return DM_FALSE;
  std::vector<std::pair<std::string, bool>> recs;
  if (HasItems(o->cls)) {
    for (const Item& it : o->items) recs.emplace_back(it.text, it.active);
  } else if (o->cls == DMC_tablefield) {
    std::int64_t rows = IntAttr(*o, DMA_rowcount, 0), cols = IntAttr(*o, DMA_colcount, 0);
    if (rows * cols > kMaxCells) {
      Fail(DM_E_BADARG, "table too large for one content array");
      return DM_FALSE;
    }
    for (std::int64_t r = 1; r <= rows; ++r)
      for (std::int64_t c = 1; c <= cols; ++c) {
        auto it = o->cells.find({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
        recs.emplace_back(it == o->cells.end() ? std::string() : it->second, false);
      }
  } else {
    Fail(DM_E_BADATTR);
    return DM_FALSE;
  }
  auto [lo, n] = ItemRange(first, last, recs.size());
  auto* block =
      static_cast<unsigned char*>(std::calloc(1, kHeader + (n ? n : 1) * sizeof(DM_Content)));
  if (!block) {
    Fail(DM_E_BADARG, "no memory for the content");
    return DM_FALSE;
  }
  *reinterpret_cast<DM_UInt*>(block) = static_cast<DM_UInt>(n);
  auto* out = reinterpret_cast<DM_Content*>(block + kHeader);
  for (std::size_t k = 0; k < n; ++k) {
    const auto& r = recs[lo - 1 + k];
    out[k].string = Dup(r.first);
    out[k].flags = r.second ? DM_CONTENT_ACTIVE : 0;
    out[k].userdata = HasItems(o->cls) ? o->items[lo - 1 + k].userdata : nullptr;
  }
  *array = out;
  *count = static_cast<DM_UInt>(n);
  return DM_TRUE;
}

DM_Boolean DM_SetContent(DM_ID object, DM_Value* first, DM_Value*, DM_Content* array, DM_UInt count,
                         DM_Options) {
  if (!Ready()) return DM_FALSE;
  Obj* o = Find(object);
  if (!o) return DM_FALSE;
  if (!HasItems(o->cls) || (count && !array) || count > 1000000) {
    Fail(!HasItems(o->cls) ? DM_E_BADATTR : DM_E_BADARG);
    return DM_FALSE;
  }
  std::size_t lo = 1;
  if (first && first->type == DT_integer) {
    if (first->value.integer < 1 ||
        static_cast<std::size_t>(first->value.integer) > o->items.size() + 1) {
      Fail(DM_E_BADINDEX);
      return DM_FALSE;
    }
    lo = static_cast<std::size_t>(first->value.integer);
  }
  std::vector<Item> items(o->items.begin(), o->items.begin() + static_cast<std::ptrdiff_t>(lo - 1));
  for (DM_UInt k = 0; k < count; ++k) {
    Item it;
    it.text = array[k].string ? array[k].string : "";
    it.active = (array[k].flags & DM_CONTENT_ACTIVE) != 0;
    it.userdata = array[k].userdata;
    items.push_back(std::move(it));
  }
  o->items = std::move(items);
  if (!IntAttr(*o, DMA_multisel, 0)) {
    bool seen = false;
    for (Item& it : o->items) {
      if (it.active && seen) it.active = false;
      seen = seen || it.active;
    }
  }
  NotifyChanged(object, DMA_content);
  return DM_TRUE;
}

void DM_FreeContent(DM_Content* array, DM_Options) {
  if (!array) return;
  unsigned char* block = reinterpret_cast<unsigned char*>(array) - kHeader;
  DM_UInt n = *reinterpret_cast<DM_UInt*>(block);
  for (DM_UInt k = 0; k < n; ++k) std::free(array[k].string);
  std::free(block);
}

DM_Boolean DM_GetVectorValue(DM_ID object, DM_Attribute attr, DM_Value* first, DM_Value* last,
                             DM_VectorValue** vector, DM_Options) {
  if (vector) *vector = nullptr;
  Obj* o = Begin(object, vector);
  if (!o) return DM_FALSE;
  if (!HasItems(o->cls) || (attr != DMA_active && attr != DMA_content && attr != DMA_text)) {
    Fail(DM_E_BADATTR);
    return DM_FALSE;
  }
  auto [lo, n] = ItemRange(first, last, o->items.size());
  auto* v = static_cast<DM_VectorValue*>(std::calloc(1, sizeof(DM_VectorValue)));
  if (!v) return DM_FALSE;
  v->count = static_cast<DM_UInt>(n);
  if (attr == DMA_active) {
    v->type = DT_boolean;
    auto* d = static_cast<DM_Boolean*>(std::calloc(n ? n : 1, sizeof(DM_Boolean)));
    for (std::size_t k = 0; d && k < n; ++k) d[k] = o->items[lo - 1 + k].active;
    v->data = d;
  } else {
    v->type = DT_string;
    auto* d = static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*)));
    for (std::size_t k = 0; d && k < n; ++k) d[k] = Dup(o->items[lo - 1 + k].text);
    v->data = d;
  }
  if (!v->data) {
    std::free(v);
    return DM_FALSE;
  }
  *vector = v;
  return DM_TRUE;
}

void DM_FreeVectorValue(DM_VectorValue* vector, DM_Options) {
  if (!vector) return;
  if (vector->type == DT_string)
    for (DM_UInt k = 0; k < vector->count; ++k) std::free(static_cast<char**>(vector->data)[k]);
  std::free(vector->data);
  std::free(vector);
}

DM_Boolean DM_Control(DM_ID object, DM_UInt action, DM_Options) {
  if (!Ready()) return DM_FALSE;
  if (!Find(object)) return DM_FALSE;
  if (action != 1) {
    Fail(DM_E_BADARG);
    return DM_FALSE;
  }
  Obj* s = Find(S().setup, false);
  s->attrs[DMA_screenupdates] = MakeVal(DT_integer, IntAttr(*s, DMA_screenupdates, 0) + 1);
  return DM_TRUE;
}

namespace {

DM_ID CopyTree(const Obj& src, DM_ID parent, DM_ID dialog) {
  Obj* c = NewObject(src.cls, src.name, parent, dialog);
  DM_ID id = c->id;
  c->attrs = src.attrs;
  c->items = src.items;
  c->cells = src.cells;
  c->cellAttrs = src.cellAttrs;
  c->rules = src.rules;
  std::vector<DM_ID> kids = src.children;  // NewObject may move the object vector
  for (DM_ID k : kids)
    if (Obj* ko = Find(k, false)) CopyTree(*ko, id, dialog);
  if (Obj* again = Find(id, false);
      again && again->cls == DMC_timer && IntAttr(*again, DMA_active, 0))
    TimerActivated(*again);
  return id;
}

}  // namespace

DM_ID DM_CreateObject(DM_ID model, DM_ID parent, DM_Options) {
  if (!Ready()) return 0;
  Obj* m = Find(model);
  if (!m) return 0;
  Obj* p = parent ? Find(parent) : nullptr;
  if (parent && !p) return 0;
  if (m->cls == DMC_dialog || m->cls == DMC_setup) {
    Fail(DM_E_BADARG);
    return 0;
  }
  DM_ID dialog = p ? (p->cls == DMC_dialog ? p->id : p->dialog) : m->dialog;
  Obj copy = *m;  // the model may move when objects are added
  const DM_ID made = CopyTree(copy, parent ? parent : dialog, dialog);
  NotifyCreated(made);
  return made;
}

DM_Boolean DM_PlaceAfter(DM_ID object, DM_ID after) {
  if (!Ready()) return DM_FALSE;
  Obj* o = Find(object);
  if (!o) return DM_FALSE;
  Obj* p = Find(o->parent, false);
  if (!p) return DM_FALSE;
  std::vector<DM_ID>& c = p->children;
  c.erase(std::remove(c.begin(), c.end(), object), c.end());
  auto at = after ? std::find(c.begin(), c.end(), after) : c.end();
  c.insert(at == c.end() ? c.begin() : at + 1, object);
  NotifyChanged(o->parent, DMA_child);
  return DM_TRUE;
}

DM_Boolean DM_Destroy(DM_ID object, DM_Options) {
  if (!Ready()) return DM_FALSE;
  Obj* o = Find(object);
  if (!o) return DM_FALSE;
  if (o->cls == DMC_dialog || o->cls == DMC_setup) {
    Fail(DM_E_BADARG);
    return DM_FALSE;
  }
  std::vector<DM_ID> canvases;
  std::vector<DM_ID> stack{object};
  while (!stack.empty()) {
    DM_ID id = stack.back();
    stack.pop_back();
    Obj* x = Find(id, false);
    if (!x) continue;
    if (x->cls == DMC_canvas) canvases.push_back(id);
    stack.insert(stack.end(), x->children.begin(), x->children.end());
  }
  for (DM_ID c : canvases) {
    Event ev;
    ev.evbit = DM_EV_canvas;
    ev.object = c;
    ev.index = DM_CANVAS_DESTROYED;
    Dispatch(ev);
  }
  DestroyObject(object);
  return DM_TRUE;
}

namespace {

DM_Boolean CallMethodCore(DM_ID object, const char* method, DM_UInt argc, const DM_Value* argv,
                          DM_Value* retval) {
  Obj* o = Find(object);
  if (!o) return DM_FALSE;
  std::string m = method ? method : "";
  auto intArg = [&](DM_UInt k, DM_Int def) {
    return k < argc && (argv[k].type == DT_integer || argv[k].type == DT_enum)
               ? argv[k].value.integer
               : def;
  };
  if (retval) {
    retval->type = DT_boolean;
    retval->value.boolean = DM_TRUE;
  }
  if (HasItems(o->cls)) {
    DM_Int size = static_cast<DM_Int>(o->items.size());
    if (m == ":clear") {
      o->items.clear();
      return DM_TRUE;
    }
    if (m == ":insert") {
      DM_Int pos = intArg(0, size + 1);
      if (pos < 1 || pos > size + 1) {
        Fail(DM_E_BADINDEX);
        return DM_FALSE;
      }
      Item it;
      if (argc > 1 && argv[1].type == DT_string && argv[1].value.string)
        it.text = argv[1].value.string;
      o->items.insert(o->items.begin() + (pos - 1), it);
      return DM_TRUE;
    }
    if (m == ":delete") {
      DM_Int pos = intArg(0, 0), n = intArg(1, 1);
      if (pos < 1 || n < 0 || pos > size || n > size - pos + 1) {
        Fail(DM_E_BADINDEX);
        return DM_FALSE;
      }
      o->items.erase(o->items.begin() + (pos - 1), o->items.begin() + (pos - 1 + n));
      return DM_TRUE;
    }
  } else if (o->cls == DMC_tablefield) {
    std::int64_t rows = IntAttr(*o, DMA_rowcount, 0);
    // Moves every cell (text, selection and attributes) to the row `to` gives; rows it
    // maps to 0 are dropped.
    auto remap = [&](auto to) {
      std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> cells;
      for (auto& [k, v] : o->cells)
        if (std::uint32_t r = to(k.first)) cells[{r, k.second}] = v;
      std::set<std::pair<std::uint32_t, std::uint32_t>> active;
      for (const auto& k : o->activeCells)
        if (std::uint32_t r = to(k.first)) active.insert({r, k.second});
      std::map<std::pair<std::uint32_t, std::uint32_t>, std::map<DM_Attribute, Val>> attrs;
      for (auto& [k, v] : o->cellAttrs)
        if (std::uint32_t r = to(k.first)) attrs[{r, k.second}] = std::move(v);
      o->cells = std::move(cells);
      o->activeCells = std::move(active);
      o->cellAttrs = std::move(attrs);
    };
    auto badIndex = [] {
      Fail(DM_E_BADINDEX);
      return DM_FALSE;
    };
    if (m == ":clear" && argc == 0) {
      o->cells.clear();
      o->activeCells.clear();
      o->cellAttrs.clear();
      o->attrs[DMA_rowcount] = MakeVal(DT_integer, 0);
      return DM_TRUE;
    }
    if (m == ":clear") {
      DM_Int pos = intArg(0, 0), n = intArg(1, 1);
      if (pos < 1 || n < 0 || pos > rows || n > rows - pos + 1) return badIndex();
      const auto first = static_cast<std::uint32_t>(pos), end = static_cast<std::uint32_t>(pos + n);
      for (auto it = o->cells.begin(); it != o->cells.end();)
        it = it->first.first >= first && it->first.first < end ? o->cells.erase(it) : std::next(it);
      return DM_TRUE;
    }
    if (m == ":exchange") {
      DM_Int a = intArg(0, 0), b = intArg(1, 0);
      if (a < 1 || b < 1 || a > rows || b > rows) return badIndex();
      const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
      remap([&](std::uint32_t r) { return r == ua ? ub : r == ub ? ua : r; });
      return DM_TRUE;
    }
    if (m == ":insert") {
      DM_Int pos = intArg(0, static_cast<DM_Int>(rows + 1)), n = intArg(1, 1);
      if (pos < 1 || pos > rows + 1 || n < 0 || rows + n > 65535) return badIndex();
      const auto first = static_cast<std::uint32_t>(pos), by = static_cast<std::uint32_t>(n);
      remap([&](std::uint32_t r) { return r < first ? r : r + by; });
      o->attrs[DMA_rowcount] = MakeVal(DT_integer, rows + n);
      return DM_TRUE;
    }
    if (m == ":delete") {
      DM_Int pos = intArg(0, 0), n = intArg(1, 1);
      if (pos < 1 || n < 0 || pos > rows || n > rows - pos + 1) return badIndex();
      const auto first = static_cast<std::uint32_t>(pos), by = static_cast<std::uint32_t>(n);
      remap([&](std::uint32_t r) -> std::uint32_t {
        return r < first ? r : r < first + by ? 0 : r - by;
      });
      o->attrs[DMA_rowcount] = MakeVal(DT_integer, rows - n);
      return DM_TRUE;
    }
  }
  Fail(DM_E_BADARG, "no method \"" + m + "\" on " + o->name);
  return DM_FALSE;
}

}  // namespace

DM_Boolean DM_CallMethod(DM_ID object, const char* method, DM_UInt argc, const DM_Value* argv,
                         DM_Value* retval) {
  if (!Ready()) return DM_FALSE;
  const DM_Boolean done = CallMethodCore(object, method, argc, argv, retval);
  if (done) NotifyChanged(object, DMA_content);
  return done;
}

void DM_SetView(const DM_View* view) { S().view = view ? *view : DM_View{}; }

DM_Boolean DM_GetToolkitData(DM_ID object, DM_Attribute attr, void** data) {
  if (data) *data = nullptr;
  Obj* o = Begin(object, data);
  if (!o) return DM_FALSE;
  if (attr != DMA_WinHandle || !IsWindowLike(o->cls)) {
    Fail(DM_E_BADATTR);
    return DM_FALSE;
  }
  // The rectangle in pixels: a window's own, a canvas's offset by its window.
  auto px = [](Obj& x, DM_Attribute pos, DM_Attribute raster) {
    std::int64_t v = IntAttr(x, pos, 0);
    return IntAttr(x, DMA_posraster, 1) ? v * Raster(x, raster) : v;
  };
  std::int64_t x = px(*o, DMA_x, DMA_xraster), y = px(*o, DMA_y, DMA_yraster);
  if (o->cls == DMC_canvas)
    for (Obj* p = Find(o->parent, false); p && p->cls != DMC_dialog; p = Find(p->parent, false)) {
      x += px(*p, DMA_x, DMA_xraster);
      y += px(*p, DMA_y, DMA_yraster);
      if (p->cls == DMC_window) break;
    }
  Val w, h;
  GetAttr(*o, DMA_real_width, 0, 0, 0, w);
  GetAttr(*o, DMA_real_height, 0, 0, 0, h);
  o->tk.x = static_cast<DM_Int>(x);
  o->tk.y = static_cast<DM_Int>(y);
  o->tk.width = o->shownWidth > 0 ? o->shownWidth : static_cast<DM_Int>(w.i);
  o->tk.height = o->shownHeight > 0 ? o->shownHeight : static_cast<DM_Int>(h.i);
  State& s = S();
  if (!o->tkNative && s.winCreate) {
    o->tk.native = s.winCreate(object, o->tk.width, o->tk.height);
    o->tkNative = o->tk.native != nullptr;
  }
  *data = &o->tk;
  return DM_TRUE;
}

DM_Boolean DM_SetShownSize(DM_ID canvas, DM_Int width, DM_Int height) {
  if (!Ready()) return DM_FALSE;
  Obj* o = Find(canvas);
  if (!o) return DM_FALSE;
  if (o->cls != DMC_canvas) {
    Fail(DM_E_BADARG);
    return DM_FALSE;
  }
  const bool shown = width > 0 && height > 0;
  o->shownWidth = shown ? width : 0;
  o->shownHeight = shown ? height : 0;
  return DM_QueueCanvasMessage(canvas, DM_MSG_SIZE, 0,
                               static_cast<DM_Int>((static_cast<DM_UInt>(height & 0xFFFF) << 16) |
                                                   static_cast<DM_UInt>(width & 0xFFFF)),
                               0);
}

void DM_SetWindowFactory(DM_WindowCreateProc create, DM_WindowDestroyProc destroy) {
  S().winCreate = create;
  S().winDestroy = destroy;
}

const char* DM_AttributeName(DM_Attribute attr) {
  if (const AttrInfo* a = AttrByNumber(attr)) return a->name;
  if (attr >= DMA_user && attr - DMA_user < S().userAttrs.size())
    return S().userAttrs[attr - DMA_user].label.c_str() + 1;
  return nullptr;
}

const char* DM_ClassName(DM_Class cls) {
  for (const ClassName& c : kClasses)
    if (c.cls == cls) return c.name;
  return nullptr;
}
