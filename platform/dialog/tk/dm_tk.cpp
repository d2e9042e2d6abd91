// The Tk view of the dialog manager; see dm_tk.h.
#include "platform/dialog/tk/dm_tk.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tcl.h>
#include <tk.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/dialog/tk/gif_check.h"
#include "platform/gl/kgl.h"

namespace {

// ---------------------------------------------------------------------------
// Reading the model (errors of a failed read are dropped: a missing
// attribute shows as its default).

void DropErrors() {
  DM_ErrorCode codes[16];
  while (DM_QueryError(codes, 16, 0) == 16) {
  }
}

bool Get(DM_ID id, DM_Attribute attr, std::uint16_t type, DM_Value* v, DM_UInt index = 0) {
  *v = DM_Value{};
  v->type = type;
  if (DM_GetValue(id, attr, index, v, 0)) return true;
  DropErrors();
  return false;
}
std::int64_t Int(DM_ID id, DM_Attribute attr, std::int64_t def = 0) {
  DM_Value v;
  return Get(id, attr, DT_integer, &v) ? v.value.integer : def;
}
bool Flag(DM_ID id, DM_Attribute attr, bool def = false) {
  DM_Value v;
  return Get(id, attr, DT_boolean, &v) ? v.value.boolean != 0 : def;
}
std::string Str(DM_ID id, DM_Attribute attr, DM_UInt index = 0) {
  DM_Value v;
  return Get(id, attr, DT_string, &v, index) && v.value.string ? v.value.string : "";
}
DM_Class Class(DM_ID id) {
  DM_Value v;
  return Get(id, DMA_class, DT_class, &v) ? v.value.classid : 0;
}
DM_ID Parent(DM_ID id) {
  DM_Value v;
  return Get(id, DMA_parent, DT_object, &v) ? v.value.object : 0;
}
std::vector<DM_ID> Children(DM_ID id) {
  std::vector<DM_ID> out;
  const std::int64_t n = Int(id, DMA_childcount);
  for (std::int64_t k = 1; k <= n; ++k) {
    DM_Value v;
    if (Get(id, DMA_child, DT_object, &v, static_cast<DM_UInt>(k)) && v.value.object)
      out.push_back(v.value.object);
  }
  return out;
}
// The window that holds `id` (itself for a window), or 0.
DM_ID WindowOf(DM_ID id) {
  for (DM_ID o = id; o; o = Parent(o))
    if (Class(o) == DMC_window) return o;
  return 0;
}
std::vector<std::string> Items(DM_ID id) {
  std::vector<std::string> out;
  DM_Content* content = nullptr;
  DM_UInt count = 0;
  if (!DM_GetContent(id, nullptr, nullptr, &content, &count, 0)) {
    DropErrors();
    return out;
  }
  for (DM_UInt k = 0; k < count; ++k) out.emplace_back(content[k].string ? content[k].string : "");
  DM_FreeContent(content, 0);
  return out;
}
std::vector<bool> ActiveItems(DM_ID id) {
  std::vector<bool> out;
  DM_Content* content = nullptr;
  DM_UInt count = 0;
  if (!DM_GetContent(id, nullptr, nullptr, &content, &count, 0)) {
    DropErrors();
    return out;
  }
  for (DM_UInt k = 0; k < count; ++k) out.push_back(content[k].flags & DM_CONTENT_ACTIVE);
  DM_FreeContent(content, 0);
  return out;
}
std::string Cell(DM_ID id, int row, int col) {
  DM_Value index{};
  index.type = DT_index;
  index.value.index.first = static_cast<std::uint16_t>(row);
  index.value.index.second = static_cast<std::uint16_t>(col);
  DM_Value v{};
  v.type = DT_string;
  if (!DM_GetValueIndex(id, DMA_content, &index, &v, 0)) {
    DropErrors();
    return "";
  }
  return v.value.string ? v.value.string : "";
}
// "#rrggbb" of the colour object an attribute names, or "".
std::string Colour(DM_ID id, DM_Attribute attr) {
  DM_Value v;
  if (!Get(id, attr, DT_color, &v) || !v.value.object) return "";
  char text[8];
  auto c = [](std::int64_t x) {
    return static_cast<unsigned>(std::clamp<std::int64_t>(x, 0, 255));
  };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c(Int(v.value.object, DMA_red)),
                c(Int(v.value.object, DMA_green)), c(Int(v.value.object, DMA_blue)));
  return text;
}

// ---------------------------------------------------------------------------
// The view's state.

struct Widget {
  std::string path;
  DM_Class cls = 0;
  bool multiline = false;  // an edit text shown as a text widget
  bool slider = false;     // a static text "SB_..." with a current value: a scale
  bool button = false;     // an image that reacts to a click: a button
  bool host = false;       // a group box that holds a window (its "windowhost")
};
bool IsHost(const Widget* w) { return w->host; }

// Where the children of a widget go: a window's inner frame, which scrolls
// inside the window when it is larger than the screen allows.
std::string Inner(const Widget& w) { return w.cls == DMC_window ? w.path + ".sc.b" : w.path; }

// What one cell entry of a table field shows.
struct CellShown {
  std::string text, background;
  int width = 0;  // in characters
  bool editable = false;
  bool stale = true;  // the entry may show something else: written again
};
// The cells of a table field on the screen (the first kMaxRows rows and
// kMaxCols columns), by (row, column), and the cell being edited (from its
// focus or first keystroke to Return or leaving it) with the text it held
// when the edit began.
struct Grid {
  std::map<std::pair<int, int>, CellShown> cells;
  std::pair<int, int> editing{0, 0};
  std::string editStart;
  // A table of a few visible rows (its "visiblerows"): the first body row
  // in sight, and the row count last shown (a row added comes into sight).
  int top = 0, rows = 0;
};
constexpr int kMaxRows = 200, kMaxCols = 50;
// A column is as wide as its longest text (headers and cells), at least
// kCellChars and at most kCellMaxChars characters: a longer text scrolls in
// its cell.
constexpr int kCellChars = 12, kCellMaxChars = 40;
constexpr const char* kSelectedCell = "#a8c8f0";  // the background of selected rows

struct View {
  Tcl_Interp* interp = nullptr;
  std::map<DM_ID, Widget> widgets;
  std::map<const KglWindow*, DM_ID> canvases;  // native window -> canvas
  std::set<DM_ID> dirtyMenus;                  // windows whose menu bar is rebuilt
  std::map<DM_ID, std::string> editStart;      // edit texts: text at focus-in
  std::map<DM_ID, Grid> grids;                 // table fields: the cells shown
  std::set<DM_ID> dirtyTables;                 // table fields shown again before the next wait
  std::set<DM_ID> pictured;                    // images and buttons showing a photo of their own
  // (dialog, label) -> the user attribute the dialog declares by that label
  // (".picturefile", ".curvalue" ...; 0: none).
  std::map<std::pair<DM_ID, std::string>, DM_Attribute> userAttrs;
  std::set<DM_ID> dirtyFits;   // windows whose size is checked before the next wait
  std::set<DM_ID> dirtyPacks;  // containers whose children are packed again before the next wait
  std::set<DM_ID> placed;      // windows that have had their first place on the screen
  std::map<DM_ID, std::pair<int, int>> sizes;  // windows: the size the view gave last
  DM_ID mainWindow = 0;                        // the first window shown: others open near it
  // Windows that sit in a host group box of another window (the first
  // workspace in the main window's body): window -> host.  `frames` are the
  // windows made frames for it (Tk's "wm forget"); `growHosts` the windows
  // whose next fit gives the window they took in its own size.
  std::map<DM_ID, DM_ID> embedded;
  std::set<DM_ID> frames, growHosts;
  // The model size of each window when it opened.
  std::map<DM_ID, std::pair<int, int>> openedModels;
  // The size each window's content asked for at its last fit.
  std::map<DM_ID, std::pair<int, int>> asked;
  // Windows of sections whose next fit follows the tab now shown: they take
  // its size again (unless the user gave them another).
  std::set<DM_ID> tabFits;
  std::vector<DM_ID> hosts;  // group boxes that hold a window, as built
  // Windows whose frame is checked once the window manager has mapped them
  // (placed inside the screen, clear of the main window's menu bar).
  std::set<DM_ID> unchecked;
  // Windows on the screen whose frame was checked since they opened: they
  // stay where they are (a window moves only when the user moves it), and
  // as they grow they take the room below and right of them, beyond which
  // they scroll.
  std::set<DM_ID> settled;
  // Settled windows made smaller than their content asks for by the room
  // from their place, with the place they had: moved elsewhere by the user,
  // they take the size they ask for as far as the new place has room.
  std::map<DM_ID, std::pair<int, int>> shrunk;
  // The frame the window manager puts around a window: left, right, top,
  // bottom (learnt from the first window mapped; a guess until then).
  int frameL = 1, frameR = 1, frameT = 28, frameB = 1;
  DM_ID grabbed = 0;    // the modal window that holds Tk's grab
  DM_ID lastShown = 0;  // the window last opened or raised (the owner of a box)
  int syncing = 0;      // > 0 while the view writes into widgets
  GC gc = nullptr;
  VisualID glxVisual = 0;  // a double-buffered RGBA visual with depth, or 0
  std::string pathResult;
};
View* g_view = nullptr;

// A window's scrolling content: ::dmtk::scrolled makes the canvas .sc with the
// inner frame .sc.b and the scroll bars; ::dmtk::fit (on every change of
// the window's size, and after the view sized it) shows the scroll bars
// where the inner frame's requested size exceeds the window and stretches
// the frame over the rest, so the layout fills a window made larger.
constexpr const char* kScrollScript = R"tcl(
proc ::dmtk::scrolled {w} {
  ::canvas $w.sc -highlightthickness 0 -borderwidth 0 -width 1 -height 1 \
      -xscrollcommand [::list $w.hsb set] -yscrollcommand [::list $w.vsb set]
  ::scrollbar $w.vsb -orient vertical -command [::list $w.sc yview]
  ::scrollbar $w.hsb -orient horizontal -command [::list $w.sc xview]
  ::frame $w.sc.b
  # The row of command buttons: below the scrolled part, always in sight.
  ::frame $w.foot
  $w.sc create window 0 0 -anchor nw -window $w.sc.b -tags body
  ::grid $w.sc -row 0 -column 0 -sticky nsew
  ::grid rowconfigure $w 0 -weight 1
  ::grid columnconfigure $w 0 -weight 1
  ::bind $w.sc <Configure> [::list ::dmtk::fit $w]
  # The mouse wheel anywhere over the window scrolls its content.
  ::bind $w <Button-4> [::list ::dmtk::wheel $w %W -1]
  ::bind $w <Button-5> [::list ::dmtk::wheel $w %W 1]
  ::bind $w <MouseWheel> [::list ::dmtk::wheel $w %W %D]
}
# Scrolls the window's content a few lines up (< 0) or down, while its
# vertical scroll bar is shown; a widget that scrolls itself (a list, a
# text, a drop-down) keeps the wheel.
proc ::dmtk::wheel {w target delta} {
  if {![::winfo exists $w.sc] || ![::winfo exists $target]} return
  if {[::winfo class $target] in {Listbox Text TCombobox ComboboxListbox Scrollbar Scale Spinbox}} return
  if {[::winfo toplevel $target] ne $w || ![::winfo ismapped $w.vsb]} return
  if {abs($delta) >= 120} { set delta [::expr {-$delta / 120}] }
  $w.sc yview scroll [::expr {$delta * 3}] units
}
# A click into the main window (its body holds the workspace) raises the
# program's other windows shown over it again, in their order: the window
# manager raised the main window on the click.  A click into a menu posted
# from its menu bar is none: a menu is a window of its own that the window
# manager leaves alone, and the windows raised over it would hide the menu
# (the "\u00bb" menu under a tool window at the screen's right edge vanished
# when its Help submenu opened).
proc ::dmtk::keepover {w} {
  if {![info exists ::dmtk::main] || ![::winfo exists $::dmtk::main]} return
  if {$w ne $::dmtk::main && [string first $::dmtk::main. $w] != 0} return
  if {[::winfo class $w] eq "Menu" && [$w cget -type] ne "menubar"} return
  ::after idle ::dmtk::raiseover
}
proc ::dmtk::raiseover {} {
  if {![info exists ::dmtk::main] || ![::winfo exists $::dmtk::main]} return
  foreach t [::wm stackorder .] {
    if {$t eq $::dmtk::main || [::winfo manager $t] ne "wm"} continue
    if {[::wm state $t] ne "normal"} continue
    ::raise $t
  }
}
::bind all <ButtonPress> {+::dmtk::keepover %W}
# A submenu opens beside the menu it belongs to, never over that menu's
# entries: to the right of them, where it fits on the screen, else to their
# left.  Tk itself places a submenu that does not fit on the right over its
# menu (the "\u00bb" menu at the screen's right edge hid the entry under the
# pointer), and one that fits a few pixels into the entries.  Only where
# neither side has room does it keep Tk's place.
proc ::dmtk::menubeside {m} {
  set p [::winfo parent $m]
  if {[::winfo class $p] ne "Menu" || [$p cget -type] eq "menubar" || ![::winfo ismapped $p]} return
  set border [$p cget -borderwidth]
  set left [::expr {[::winfo rootx $p] + $border}]
  set right [::expr {[::winfo rootx $p] + [::winfo width $p] - $border}]
  set x [::winfo rootx $m]
  set w [::winfo width $m]
  if {$x >= $right || $x + $w <= $left} return
  set x0 [::winfo vrootx $m]
  set x1 [::expr {$x0 + [::winfo vrootwidth $m]}]
  if {$right + $w <= $x1} {
    set x $right
  } elseif {$left - $w >= $x0} {
    set x [::expr {$left - $w}]
  } else {
    return
  }
  # Moved once Tk has done with the posting: a move made while the Map
  # event is handled is undone by Tk's own placement.
  ::after idle [::list ::dmtk::menumove $m $x [::winfo rooty $m]]
  return $x
}
proc ::dmtk::menumove {m x y} {
  if {[::winfo exists $m] && [::winfo ismapped $m]} { ::wm geometry $m +$x+$y }
}
# A menu can open under the pointer: Tk placed a cascade that did not fit
# to the right of its menu over that menu (the "\u00bb" menu at the screen's
# right edge), and the entry that then lay under the pointer ran on the
# release of the button that had opened it.  The release runs an entry of a
# menu only once the pointer has moved onto that entry after the menu was
# posted, or the button was pressed on the menu; a release on the entry the
# menu opened under leaves the menu posted.  ::dmtk::menuunder($m) is that
# entry while the pointer has not left it and no press came on the menu.
# The pointer is taken where the menus last saw it (::dmtk::menupointer):
# asked for when the menu is mapped, it would already be where a quick drag
# has moved it since.
set ::dmtk::menupointer {-1 -1}
# The entry at the screen point (X, Y), none outside the menu; on the
# menu's border, the entry next to it.
proc ::dmtk::menuentry {m X Y {rootx ""}} {
  if {$rootx eq ""} { set rootx [::winfo rootx $m] }
  set x [::expr {$X - $rootx}]
  set y [::expr {$Y - [::winfo rooty $m]}]
  set w [::winfo width $m]
  set h [::winfo height $m]
  if {$x < 0 || $y < 0 || $x >= $w || $y >= $h} { return none }
  set b [::expr {[$m cget -borderwidth] + [$m cget -activeborderwidth] + 1}]
  set x [::expr {max($b, min($x, $w - 1 - $b))}]
  set y [::expr {max($b, min($y, $h - 1 - $b))}]
  return [$m index @$x,$y]
}
proc ::dmtk::menuposted {m} {
  ::unset -nocomplain ::dmtk::menuunder($m)
  if {[$m cget -type] eq "menubar"} return
  # Moved beside its menu, the submenu is not yet where the server has it.
  set rootx [::dmtk::menubeside $m]
  ::lassign $::dmtk::menupointer X Y
  set e [::dmtk::menuentry $m $X $Y $rootx]
  # Until the move is done the menu lies where Tk put it: a release that
  # comes first (a click whose press and release were both waiting, on a
  # busy or a single core) lands on the entry under the pointer there.
  if {$e eq "none" && $rootx ne ""} { set e [::dmtk::menuentry $m $X $Y] }
  if {$e ne "none"} { set ::dmtk::menuunder($m) $e }
}
proc ::dmtk::menumoved {m X Y} {
  set ::dmtk::menupointer [::list $X $Y]
  if {[::info exists ::dmtk::menuunder($m)] &&
      [::dmtk::menuentry $m $X $Y] ne $::dmtk::menuunder($m)} {
    ::unset ::dmtk::menuunder($m)
  }
}
proc ::dmtk::menupressed {m X Y} {
  set ::dmtk::menupointer [::list $X $Y]
  ::unset -nocomplain ::dmtk::menuunder($m)
}
proc ::dmtk::menuheld {m X Y} {
  ::dmtk::menumoved $m $X $Y
  return [::info exists ::dmtk::menuunder($m)]
}
::bind Menu <Map> {+::dmtk::menuposted %W}
::bind Menu <Unmap> {+::unset -nocomplain ::dmtk::menuunder(%W)}
::bind Menu <Destroy> {+::unset -nocomplain ::dmtk::menuunder(%W)}
::bind Menu <Button> "::dmtk::menupressed %W %X %Y\n[::bind Menu <Button>]"
::bind Menu <Enter> "::dmtk::menumoved %W %X %Y\n[::bind Menu <Enter>]"
::bind Menu <Motion> "::dmtk::menumoved %W %X %Y\n[::bind Menu <Motion>]"
::bind Menu <ButtonRelease> \
    "if {!\[::dmtk::menuheld %W %X %Y\]} {\n[::bind Menu <ButtonRelease>]\n}"
# A read-only entry field (a status line) whose text runs past its end shows
# the whole text, wrapped to the field's width, while the mouse is over it.
# The keyboard to a widget once it is on the screen (tried for `n` more
# 50 ms steps while its window is being laid out), unless the user has given
# it to another widget of the same window meanwhile.  It is taken only while
# the program has the keyboard, or no program has it (::dmtk::keyboardfree):
# while another program has it, the widget is only marked as the one of its
# window that gets it when the user comes back to that window.
proc ::dmtk::focuson {w n} {
  if {![::winfo exists $w]} return
  set top [::winfo toplevel $w]
  set f [::focus]
  if {$f ne "" && $f ne $w && $f ne $top && [::winfo toplevel $f] eq $top} return
  if {[::winfo viewable $w]} {
    ::dmtk::keyboard $w
  } elseif {$n > 0} {
    # Meanwhile the window holds it.
    if {[::winfo viewable $top] && ($f eq "" || [::winfo toplevel $f] ne $top)} {
      ::dmtk::keyboard $top
    }
    ::after 50 [::list ::dmtk::focuson $w [::expr {$n - 1}]]
  }
}
proc ::dmtk::keyboard {w} {
  if {[::dmtk::keyboardfree]} {::focus -force $w} else {::focus $w}
}
# A window that the program opens or brings forward takes the keyboard once
# it is on the screen, at `w` or else at the widget of it that had the
# keyboard last.  Window managers give a new window the keyboard late (on a
# busy machine the user's next click may come first) or, for a window that
# is already open and only raised, not at all: the keys typed then went to
# the window behind it.
proc ::dmtk::keyboardto {top {w {}}} {
  if {![::winfo exists $top]} return
  if {$w eq {}} {set w [::focus -lastfor $top]}
  set ::dmtk::keyboardfor($top) $w
  ::dmtk::keyboardnow $top
}
proc ::dmtk::keyboardnow {w} {
  if {![::array size ::dmtk::keyboardfor] || ![::winfo exists $w]} return
  set top [::winfo toplevel $w]
  if {![::info exists ::dmtk::keyboardfor($top)] || ![::winfo viewable $top]} return
  set target $::dmtk::keyboardfor($top)
  ::unset ::dmtk::keyboardfor($top)
  ::dmtk::focuson $target 20
}
# A window is on the screen (the window manager has framed and mapped it)
# when the server reports its visibility.
::bind all <Visibility> {+::dmtk::keyboardnow %W}
# The 3D view takes the keyboard when the mouse enters it from elsewhere in
# its own window, but not from another window of the program that has the
# keyboard or holds the grab: a window or message box that opens while the
# pointer rests over the view keeps the keyboard.  A click on the view gives
# it the keyboard all the same.
proc ::dmtk::hoverfocus {w} {
  set top [::winfo toplevel $w]
  set g [::grab current]
  if {$g ne "" && [::winfo toplevel $g] ne $top} return
  set f [::focus]
  if {$f ne "" && [::winfo toplevel $f] ne $top} return
  ::focus $w
}
# The window manager offers the keyboard to a window that is clicked.  Tk
# refuses the offer for a window outside a modal window's grab, and the
# keyboard is then in no window at all: the modal window's Return and
# Escape do nothing, and once it has closed, nor does any shortcut until
# the user clicks a window again.  Such an offer gives the keyboard to the
# modal window instead; any other window takes it as Tk would, at the
# widget of it that had it last.
proc ::dmtk::takefocus {top} {
  if {![::winfo exists $top]} return
  set g [::grab current]
  if {$g ne "" && [::winfo toplevel $g] ne $top} {
    if {[::winfo viewable $g]} {::focus -force [::focus -lastfor $g]}
    return
  }
  ::focus -force [::focus -lastfor $top]
}
# The arrow keys in a group of radio buttons (those of one box) choose the
# next or the previous one, as a click on it does, and take the keyboard
# there, round from the last to the first.
proc ::dmtk::radiostep {w step} {
  set group {}
  foreach c [::winfo children [::winfo parent $w]] {
    if {[::winfo class $c] eq "Radiobutton" && [::winfo ismapped $c] &&
        [$c cget -state] ne "disabled"} {
      ::lappend group $c
    }
  }
  set at [::lsearch -exact $group $w]
  set n [::llength $group]
  if {$at < 0 || $n < 2} return
  set next [::lindex $group [::expr {($at + $step + $n) % $n}]]
  ::focus $next
  $next invoke
}
foreach {key step} {Down 1 Right 1 Up -1 Left -1} {
  ::bind Radiobutton <$key> [::list ::dmtk::radiostep %W $step]
}
# Up and Down (and Page Up, Page Down, Control+Home, Control+End) in a list
# of one choice choose the entry they move to, as a click on it does, once
# Tk's own binding has moved the selection there.
proc ::dmtk::listkey {id w event} {
  if {![::winfo exists $w]} return
  set box [$w bbox active]
  if {$box eq ""} return
  ::dmtk::listselect $id [::expr {[::lindex $box 1] + [::lindex $box 3] / 2}] $event
}
proc ::dmtk::tip {w} {
  ::dmtk::untip
  if {![::winfo exists $w] || [$w cget -state] ne "readonly"} return
  set text [$w get]
  if {[::font measure [$w cget -font] $text] <= [::winfo width $w] - 6} return
  set t .dmtktip
  ::toplevel $t -background black -borderwidth 1
  ::wm overrideredirect $t 1
  ::label $t.l -text $text -justify left -anchor w -wraplength [::winfo width $w] \
      -background #ffffe0 -font [$w cget -font]
  ::pack $t.l
  ::update idletasks
  set x [::winfo rootx $w]
  set y [expr {[::winfo rooty $w] - [::winfo reqheight $t]}]
  if {$y < 0} { set y [expr {[::winfo rooty $w] + [::winfo height $w]}] }
  ::wm geometry $t +$x+$y
  ::raise $t
}
proc ::dmtk::untip {} { catch {::destroy .dmtktip} }
# A push button's tooltip (::dmtk::hints of its path) shows when the pointer
# has rested on it half a second, below it, and goes when the pointer leaves
# or presses.
proc ::dmtk::hint {w} {
  ::dmtk::unhint
  variable hintafter [::after 500 [::list ::dmtk::showhint $w]]
}
proc ::dmtk::unhint {} {
  variable hintafter
  if {[::info exists hintafter]} {
    ::after cancel $hintafter
    ::unset hintafter
  }
  ::dmtk::untip
}
proc ::dmtk::showhint {w} {
  variable hints
  variable hintafter
  catch {::unset hintafter}
  if {![::winfo exists $w] || ![::info exists hints($w)] || ![::winfo viewable $w]} return
  set t .dmtktip
  catch {::destroy $t}
  ::toplevel $t -background black -borderwidth 1
  ::wm overrideredirect $t 1
  ::wm title $t $hints($w)
  ::label $t.l -text $hints($w) -justify left -anchor w -wraplength 400 -background #ffffe0
  ::pack $t.l
  ::update idletasks
  set x [::winfo rootx $w]
  set y [expr {[::winfo rooty $w] + [::winfo height $w] + 2}]
  set maxx [expr {[::winfo screenwidth $w] - [::winfo reqwidth $t]}]
  if {$x > $maxx} { set x $maxx }
  if {$x < 0} { set x 0 }
  if {$y + [::winfo reqheight $t] > [::winfo screenheight $w]} {
    set y [expr {[::winfo rooty $w] - [::winfo reqheight $t] - 2}]
  }
  ::wm geometry $t +$x+$y
  ::raise $t
}
proc ::dmtk::fit {w args} {
  if {![::winfo exists $w.sc]} return
  set b $w.sc.b
  set rw [::winfo reqwidth $b]
  set rh [::winfo reqheight $b]
  if {[::winfo manager $w] ne "wm"} {
    # A window sitting in another's body: its content takes the space it
    # is given (its canvas shrinks and grows with it), never scrolls.
    set W [::winfo width $w.sc]
    set H [::winfo height $w.sc]
    if {$W < 2} return
    ::grid remove $w.vsb $w.hsb
    $w.sc itemconfigure body -width $W -height $H
    $w.sc configure -scrollregion [::list 0 0 $W $H]
    return
  }
  # The size the view gives (before the window is mapped), else its own.
  if {[::llength $args] == 2} {
    ::lassign $args W H
  } elseif {[::scan [::wm geometry $w] %dx%d W H] != 2 || $W < 2} return
  if {[::winfo manager $w.foot] eq "grid"} {
    set H [::expr {$H - [::winfo reqheight $w.foot]}]
  }
  if {[::info exists ::dmtk::hosting($w)]} {
    # A window holding another in its body: the body takes the size the
    # window is given, and the window in it shrinks and grows with it.
    ::grid remove $w.vsb $w.hsb
    $w.sc itemconfigure body -width $W -height [::expr {max($H, 1)}]
    $w.sc configure -scrollregion [::list 0 0 $W $H]
    return
  }
  set sv [::winfo reqwidth $w.vsb]
  set sh [::winfo reqheight $w.hsb]
  set needH [::expr {$rw > $W}]
  set needV [::expr {$rh > $H}]
  if {$needH && !$needV} { set needV [::expr {$rh > $H - $sh}] }
  if {$needV && !$needH} { set needH [::expr {$rw > $W - $sv}] }
  if {$needV} { ::grid $w.vsb -row 0 -column 1 -sticky ns } else { ::grid remove $w.vsb }
  if {$needH} { ::grid $w.hsb -row 1 -column 0 -sticky ew } else { ::grid remove $w.hsb }
  set bw [::expr {max($rw, $W - ($needV ? $sv : 0))}]
  set bh [::expr {max($rh, $H - ($needH ? $sh : 0))}]
  $w.sc itemconfigure body -width $bw -height $bh
  $w.sc configure -scrollregion [::list 0 0 $bw $bh]
}
# A row of buttons that wraps to its frame's width: ::dmtk::flow f b1 b2 ...
# places the buttons in the frame left to right, line after line; the frame
# asks for the width of one line of them (at most 800 pixels, at least the
# widest button) and the height its lines take, and lays them out again
# whenever its width changes.
proc ::dmtk::flow {f args} {
  set ::dmtk::flowkids($f) $args
  ::bind $f <Configure> [::list ::dmtk::reflow $f]
  ::dmtk::reflow $f
}
proc ::dmtk::reflow {f} {
  if {![::winfo exists $f] || ![::info exists ::dmtk::flowkids($f)]} return
  set kids {}
  set total 0
  set widest 1
  foreach k $::dmtk::flowkids($f) {
    if {![::winfo exists $k]} continue
    lappend kids $k
    set kw [::expr {[::winfo reqwidth $k] + 4}]
    incr total $kw
    set widest [::expr {max($widest, $kw)}]
  }
  set want [::expr {max($widest, min($total, 800))}]
  set W [::winfo width $f]
  if {![::winfo ismapped $f] || $W < $widest} { set W [::expr {max($W, $want)}] }
  set x 0
  set y 0
  set line 0
  foreach k $kids {
    set kw [::expr {[::winfo reqwidth $k] + 4}]
    if {$x > 0 && $x + $kw > $W} {
      set x 0
      incr y $line
      set line 0
    }
    ::place $k -in $f -x [::expr {$x + 2}] -y [::expr {$y + 2}]
    # Above the row frame where the frame is its sibling made after it.
    ::catch {::raise $k $f}
    incr x $kw
    set line [::expr {max($line, [::winfo reqheight $k] + 4)}]
  }
  incr y $line
  set H [::expr {max($y, 1)}]
  if {[$f cget -width] != $want || [$f cget -height] != $H} {
    ::pack propagate $f 0
    ::grid propagate $f 0
    $f configure -width $want -height $H
    # The window's scrolled part follows the new height.
    set top [::winfo toplevel $f]
    ::after idle [::list ::catch [::list ::dmtk::fit $top]]
  }
}
# A window's menu bar keeps to one line: the menus that do not fit the
# window's width stand, in their order, in a last cascade "\u00bb" at its
# end.  (Tk wraps a menu bar that does not fit, but leaves the first entry
# of each wrapped line out of the line's width, so later entries run past
# the window's edge; and a bar of one line keeps the body's height.)
# ::dmtk::bar top takes the bar's cascades as built; ::dmtk::fitbar lays
# them out again whenever the window's width changes.
proc ::dmtk::bar {top} {
  set m [$top cget -menu]
  set ::dmtk::barentries($top) {}
  set ::dmtk::barshown($top) -1
  if {$m eq ""} return
  set last [$m index end]
  # Each menu's mnemonic (Alt with the letter opens it, as Tk's menu bars
  # do): the first letter of its label that no menu before it has taken.
  set taken {}
  if {$last ne "none"} {
    for {set i 0} {$i <= $last} {incr i} {
      if {[$m type $i] ne "cascade"} continue
      set label [$m entrycget $i -label]
      set underline -1
      for {set k 0} {$k < [::string length $label]} {incr k} {
        set c [::string tolower [::string index $label $k]]
        if {[::string is alpha -strict $c] && [::lsearch -exact $taken $c] < 0} {
          set underline $k
          lappend taken $c
          break
        }
      }
      lappend ::dmtk::barentries($top) [::list $label \
          [$m entrycget $i -menu] [$m entrycget $i -state] $underline]
    }
  }
  if {[::string first ::dmtk::fitbar [::bind $top <Configure>]] < 0} {
    ::bind $top <Configure> {+if {"%W" eq [::winfo toplevel %W]} {::dmtk::fitbar %W}}
  }
  ::dmtk::fitbar $top
}
# The width of the bar's entry of that label (a little more than Tk's).
proc ::dmtk::barwidth {m label} {
  return [::expr {[::font measure [$m cget -font] $label] + 16}]
}
# The width the bar of `top` needs for all its menus on one line, 0
# without a bar.
proc ::dmtk::barneed {top} {
  if {![::info exists ::dmtk::barentries($top)]} { return 0 }
  set m [$top cget -menu]
  if {$m eq "" || ![::winfo exists $m] || ![::llength $::dmtk::barentries($top)]} { return 0 }
  set need [::expr {2 * [$m cget -borderwidth] + 4}]
  foreach e $::dmtk::barentries($top) { incr need [::dmtk::barwidth $m [::lindex $e 0]] }
  return $need
}
proc ::dmtk::fitbar {top} {
  if {![::winfo exists $top] || ![::info exists ::dmtk::barentries($top)]} return
  set m [$top cget -menu]
  if {$m eq "" || ![::winfo exists $m]} return
  # Not on the screen yet: the bar shows what it holds until it is.
  set W [::winfo width $top]
  if {$W < 2} return
  set entries $::dmtk::barentries($top)
  set n [::llength $entries]
  set shown $n
  if {[::dmtk::barneed $top] > $W} {
    set room [::expr {$W - 2 * [$m cget -borderwidth] - 4}]
    set x [::dmtk::barwidth $m "\u00bb"]
    set shown 0
    foreach e $entries {
      set w [::dmtk::barwidth $m [::lindex $e 0]]
      if {$x + $w > $room} break
      incr x $w
      incr shown
    }
  }
  if {$shown == $::dmtk::barshown($top)} return
  set ::dmtk::barshown($top) $shown
  $m delete 0 end
  ::catch {::destroy $m.more}
  foreach e [::lrange $entries 0 [::expr {$shown - 1}]] {
    ::lassign $e label sub state underline
    $m add cascade -label $label -menu $sub -state $state -underline $underline
  }
  if {$shown < $n} {
    ::menu $m.more -tearoff 0
    foreach e [::lrange $entries $shown end] {
      ::lassign $e label sub state underline
      $m.more add cascade -label $label -menu $sub -state $state -underline $underline
    }
    $m add cascade -label "\u00bb" -menu $m.more
  }
}
)tcl";

// Evaluates a command given as words: no word is substituted or parsed.
std::string Eval(const std::vector<std::string>& words, bool* ok = nullptr) {
  Tcl_Interp* in = g_view->interp;
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& w : words)
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
  Tcl_IncrRefCount(list);
  const int r = Tcl_EvalObjEx(in, list, TCL_EVAL_GLOBAL);
  Tcl_DecrRefCount(list);
  if (ok) *ok = r == TCL_OK;
  return Tcl_GetStringResult(in);
}
std::string List(const std::vector<std::string>& words) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& w : words)
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
  Tcl_IncrRefCount(list);
  std::string out = Tcl_GetString(list);
  Tcl_DecrRefCount(list);
  return out;
}
// The words of a Tcl list.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  Tcl_Obj* list = Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
  Tcl_IncrRefCount(list);
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, list, &count, &items) == TCL_OK)
    for (int k = 0; k < count; ++k) out.emplace_back(Tcl_GetString(items[k]));
  Tcl_DecrRefCount(list);
  return out;
}
// A script the view writes itself (numbers and fixed words only).
void Script(const std::string& script) {
  Tcl_EvalEx(g_view->interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
}
std::string Num(std::int64_t n) { return std::to_string(n); }

const Widget* WidgetOf(DM_ID id) {
  auto it = g_view->widgets.find(id);
  return it == g_view->widgets.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// Building widgets.

DM_Attribute UserAttribute(DM_ID id, const char* label);
void ConfigureColour(DM_ID id, const Widget& w);
void Build(DM_ID id, const std::string& parentPath);
void BuildMenuBar(DM_ID window);
void Repack(DM_ID container);
Window XWindowOf(const std::string& path, Display** display);
DM_ID HostWithin(DM_ID window);

// The text an image shows where it has neither a text nor a picture: its
// name without the class prefix, its words apart ("I_ShadedManikin" ->
// "Shaded manikin"), so a tool bar is never a row of empty rectangles.
std::string NameText(DM_ID id) {
  std::string name = Str(id, DMA_label);
  const std::size_t bar = name.find('_');
  if (bar != std::string::npos) name = name.substr(bar + 1);
  std::string out;
  for (std::size_t k = 0; k < name.size(); ++k) {
    const char c = name[k];
    if (c == '_') {
      out += ' ';
    } else if (std::isupper(static_cast<unsigned char>(c)) && k > 0 &&
               std::islower(static_cast<unsigned char>(name[k - 1]))) {
      out += ' ';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

void ConfigureText(DM_ID id, const Widget& w) {
  if (w.slider) return;
  if (w.cls == DMC_groupbox) {
    // A plain frame has no label.
    if (Eval({"winfo", "class", w.path}) == "Labelframe")
      Eval({w.path, "configure", "-text", Str(id, DMA_text)});
    return;
  }
  Eval({w.path, "configure", "-text", Str(id, DMA_text)});
}

void ConfigureSensitive(DM_ID id, const Widget& w) {
  const bool on = Flag(id, DMA_sensitive, true);
  if (w.slider || w.button) {
    Eval({w.path, "configure", "-state", on ? "normal" : "disabled"});
    if (w.button) ConfigureColour(id, w);
    return;
  }
  switch (w.cls) {
    case DMC_pushbutton:
    case DMC_checkbox:
    case DMC_radiobutton:
    case DMC_listbox:
      Eval({w.path, "configure", "-state", on ? "normal" : "disabled"});
      break;
    case DMC_edittext:
      if (w.multiline) {
        Eval({w.path, "configure", "-state",
              on && Flag(id, DMA_editable, true) ? "normal" : "disabled"});
        break;
      }
      Eval({w.path, "configure", "-state",
            !on                            ? "disabled"
            : Flag(id, DMA_editable, true) ? "normal"
                                           : "readonly"});
      break;
    case DMC_optionmenu:
      Eval({w.path, "configure", "-state", on ? "readonly" : "disabled"});
      break;
    default:
      break;
  }
}

std::string CellPath(const Widget& w, int row, int col) {
  return w.path + ".c" + Num(row) + "_" + Num(col);
}
DM_Value CellIndex(int row, int col) {
  DM_Value index{};
  index.type = DT_index;
  index.value.index.first = static_cast<std::uint16_t>(row);
  index.value.index.second = static_cast<std::uint16_t>(col);
  return index;
}
bool CellFlag(DM_ID id, DM_Attribute attr, int row, int col, bool def) {
  DM_Value index = CellIndex(row, col), v{};
  v.type = DT_boolean;
  if (!DM_GetValueIndex(id, attr, &index, &v, 0)) {
    DropErrors();
    return def;
  }
  return v.value.boolean != 0;
}
std::string CellColour(DM_ID id, int row, int col) {
  DM_Value index = CellIndex(row, col), v{};
  v.type = DT_color;
  if (!DM_GetValueIndex(id, DMA_bgc, &index, &v, 0)) {
    DropErrors();
    return "";
  }
  if (!v.value.object) return "";
  char text[8];
  auto c = [](std::int64_t x) {
    return static_cast<unsigned>(std::clamp<std::int64_t>(x, 0, 255));
  };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c(Int(v.value.object, DMA_red)),
                c(Int(v.value.object, DMA_green)), c(Int(v.value.object, DMA_blue)));
  return text;
}
// A cell takes typing when it lies below the header rows and right of the
// header columns, and the table and the cell are sensitive and the table
// editable.
struct TableEditing {
  std::int64_t rowheader, colheader;
  bool on;  // the table is sensitive and editable
};
TableEditing EditingOf(DM_ID id) {
  return {Int(id, DMA_rowheader), Int(id, DMA_colheader),
          Flag(id, DMA_sensitive, true) && Flag(id, DMA_editable, true)};
}
bool CellEditable(DM_ID id, const TableEditing& t, int row, int col) {
  return t.on && row > t.rowheader && col > t.colheader &&
         CellFlag(id, DMA_sensitive, row, col, true);
}
bool CellEditable(DM_ID id, int row, int col) { return CellEditable(id, EditingOf(id), row, col); }

// The characters of a UTF-8 text.
std::size_t CharsOf(const std::string& text) {
  std::size_t chars = 0;
  for (unsigned char b : text)
    if ((b & 0xC0) != 0x80) ++chars;
  return chars;
}

// The tab of a notebook that holds the widget at `path` brought forward
// (the innermost such tab; none when no notebook holds it).
void ShowTabOf(const std::string& path) {
  for (std::string p = path; p.size() > 1;) {
    const std::string parent = Eval({"winfo", "parent", p});
    if (parent.empty()) return;
    if (Eval({"winfo", "class", parent}) == "TNotebook") {
      if (Eval({parent, "select"}) != p) Eval({parent, "select", p});
      return;
    }
    p = parent;
  }
}

// Shows the model's table in its grid of cell entries: cells outside the
// table go, new ones come, and each cell's text, background and state are
// written where they differ from what it shows (typing keeps the model's
// text equal to the entry's, so an edit in progress is not undone).
void LayoutRows(DM_ID id, const Widget& w);
bool FlagOf(DM_ID id, const char* label);
void SyncTable(DM_ID id, const Widget& w) {
  View& v = *g_view;
  Grid& grid = v.grids[id];
  const int rows = static_cast<int>(std::min<std::int64_t>(Int(id, DMA_rowcount), kMaxRows));
  const int cols = static_cast<int>(std::min<std::int64_t>(Int(id, DMA_colcount), kMaxCols));
  for (auto it = grid.cells.begin(); it != grid.cells.end();) {
    if (it->first.first > rows || it->first.second > cols) {
      Eval({"destroy", CellPath(w, it->first.first, it->first.second)});
      if (grid.editing == it->first) grid.editing = {0, 0};
      it = grid.cells.erase(it);
    } else {
      ++it;
    }
  }
  const std::string tableBg = Colour(id, DMA_bgc);
  const TableEditing editing = EditingOf(id);
  const std::string sid = Num(id);
  std::vector<int> widths(static_cast<std::size_t>(cols) + 1, kCellChars);
  // A table of few visible rows keeps its width as rows come: its columns
  // are as wide as their headers, and a longer text scrolls in its cell;
  // unless the dialog has it fit its columns ("fitcolumns"), each to its
  // longest text.
  const DM_Attribute few = UserAttribute(id, ".visiblerows");
  const int sized = few && Int(id, few) > 0 && !FlagOf(id, ".fitcolumns")
                        ? static_cast<int>(std::max<std::int64_t>(Int(id, DMA_rowheader), 0))
                        : rows;
  for (int r = 1; r <= std::min(rows, sized); ++r)
    for (int c = 1; c <= cols; ++c) {
      const std::string text = Cell(id, r, c);
      const int chars = static_cast<int>(CharsOf(text)) + 1;
      widths[static_cast<std::size_t>(c)] =
          std::max(widths[static_cast<std::size_t>(c)], std::min(chars, kCellMaxChars));
    }
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const std::string cell = CellPath(w, r, c);
      auto found = grid.cells.find({r, c});
      if (found == grid.cells.end()) {
        bool ok = false;
        Eval({"entry", cell, "-width", Num(kCellChars), "-relief", "groove", "-borderwidth", "1"},
             &ok);
        if (!ok) continue;
        const std::string args = sid + " " + Num(r) + " " + Num(c);
        Script("bind " + cell + " <ButtonPress-1> {::dmtk::cellclick " + args + " %s}");
        Script("bind " + cell + " <Double-ButtonPress-1> {::dmtk::celldouble " + args + "}");
        Script("bind " + cell + " <KeyRelease> {::dmtk::cellcontent " + args + "}");
        Script("bind " + cell + " <FocusIn> {::dmtk::cellstart " + args + "}");
        Script("bind " + cell + " <Return> {::dmtk::cellmodified " + args + "}");
        Script("bind " + cell + " <FocusOut> {::dmtk::cellmodified " + args + "}");
        // Escape takes back a changed text; on a cell without one it
        // answers the window as elsewhere.
        Script("bind " + cell + " <Escape> {if {[::dmtk::cellcancel " + args + "]} break}");
        Eval({"grid", cell, "-row", Num(r - 1), "-column", Num(c - 1), "-sticky", "nsew"});
        found = grid.cells.emplace(std::make_pair(r, c), CellShown{}).first;
      }
      CellShown& shown = found->second;
      CellShown want;
      want.width = widths[static_cast<std::size_t>(c)];
      want.editable = CellEditable(id, editing, r, c);
      want.text = Cell(id, r, c);
      const bool selected = CellFlag(id, DMA_active, r, c, false);
      want.background = CellColour(id, r, c);
      if (selected)
        want.background = kSelectedCell;
      else if (want.background.empty())
        want.background = !tableBg.empty() ? tableBg : want.editable ? "#ffffff" : "#d9d9d9";
      const bool rewrite = shown.stale || want.text != shown.text;
      if (rewrite) {
        Eval({cell, "configure", "-state", "normal"});
        Eval({cell, "delete", "0", "end"});
        Eval({cell, "insert", "0", want.text});
        // The program wrote the cell being edited (an answer to the edit
        // of the cell before it, say): the edit goes on from its text, so
        // leaving the cell untouched changes nothing.
        if (grid.editing == std::make_pair(r, c)) grid.editStart = want.text;
      }
      if (rewrite || want.editable != shown.editable)
        Eval({cell, "configure", "-state", want.editable ? "normal" : "readonly"});
      if (shown.stale || want.background != shown.background)
        Eval({cell, "configure", "-background", want.background, "-readonlybackground",
              want.background});
      if (shown.stale || want.width != shown.width)
        Eval({cell, "configure", "-width", Num(want.width)});
      want.stale = false;
      shown = want;
    }
  LayoutRows(id, w);
}

// A table with "visiblerows" set shows its header rows and that many body
// rows; the others are taken out of its grid and a scroll bar (and the
// wheel over a cell) brings them into sight.  A table of that many rows or
// fewer shows them all.
void LayoutRows(DM_ID id, const Widget& w) {
  View& v = *g_view;
  Grid& grid = v.grids[id];
  const DM_Attribute a = UserAttribute(id, ".visiblerows");
  const int visible = a ? static_cast<int>(Int(id, a)) : 0;
  if (visible <= 0) return;
  const int rows = static_cast<int>(std::min<std::int64_t>(Int(id, DMA_rowcount), kMaxRows));
  const int cols = static_cast<int>(std::min<std::int64_t>(Int(id, DMA_colcount), kMaxCols));
  const int header = static_cast<int>(std::max<std::int64_t>(Int(id, DMA_rowheader), 0));
  const int body = rows - header;
  const std::string bar = w.path + ".vsb";
  const int last = std::max(header + 1, rows - visible + 1);
  if (rows > grid.rows && grid.rows > 0) grid.top = last;  // a new row comes into sight
  grid.rows = rows;
  grid.top = std::clamp(grid.top, header + 1, last);
  // The room of its visible rows is kept from the start: the table does
  // not grow as its first rows come.
  if (!grid.cells.empty()) {
    const std::string any =
        CellPath(w, grid.cells.begin()->first.first, grid.cells.begin()->first.second);
    const std::string height = Eval({"winfo", "reqheight", any});
    for (int r = 0; r < header + visible; ++r)
      Eval({"grid", "rowconfigure", w.path, Num(r), "-minsize", height});
  }
  for (const auto& [rc, shown] : grid.cells) {
    const int r = rc.first, c = rc.second;
    const std::string cell = CellPath(w, r, c);
    if (r <= header) continue;
    if (body <= visible || (r >= grid.top && r < grid.top + visible))
      Eval({"grid", cell, "-row", Num(r <= header ? r - 1 : header + r - grid.top), "-column",
            Num(c - 1), "-sticky", "nsew"});
    else
      Eval({"grid", "remove", cell});
  }
  // The scroll bar stands there from the start (the whole range while
  // every row is in sight), so that the table keeps its width too.
  if (Eval({"winfo", "exists", bar}) != "1")
    Eval({"scrollbar", bar, "-orient", "vertical", "-command", "::dmtk::tablescroll " + Num(id)});
  for (const auto& entry : grid.cells) {
    const std::string cell = CellPath(w, entry.first.first, entry.first.second);
    Script("bind " + cell + " <Button-4> {::dmtk::tablescroll " + Num(id) + " scroll -1 units}");
    Script("bind " + cell + " <Button-5> {::dmtk::tablescroll " + Num(id) + " scroll 1 units}");
  }
  Eval({"grid", bar, "-row", "0", "-column", Num(cols), "-rowspan", Num(header + visible),
        "-sticky", "ns"});
  const double first = body <= visible ? 0.0 : static_cast<double>(grid.top - header - 1) / body;
  const double end =
      body <= visible ? 1.0 : static_cast<double>(grid.top - header - 1 + visible) / body;
  Eval({bar, "set", std::to_string(first), std::to_string(end)});
}

// ::dmtk::tablescroll id (scroll n units|pages | moveto fraction): the body
// rows of a table of few visible rows scrolled.
bool ArgId(Tcl_Interp* in, Tcl_Obj* obj, DM_ID* id);
int CmdTableScroll(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc < 3 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  const Widget* w = WidgetOf(id);
  if (!w || w->cls != DMC_tablefield) return TCL_OK;
  Grid& grid = g_view->grids[id];
  const DM_Attribute a = UserAttribute(id, ".visiblerows");
  const int visible = a ? static_cast<int>(Int(id, a)) : 0;
  const int header = static_cast<int>(std::max<std::int64_t>(Int(id, DMA_rowheader), 0));
  const int body = static_cast<int>(Int(id, DMA_rowcount)) - header;
  const std::string how = Tcl_GetString(objv[2]);
  if (how == "moveto") {
    double f = 0;
    if (Tcl_GetDoubleFromObj(in, objv[3], &f) != TCL_OK) return TCL_ERROR;
    grid.top = header + 1 + static_cast<int>(std::lround(f * body));
  } else if (how == "scroll" && objc >= 5) {
    int n = 0;
    if (Tcl_GetIntFromObj(in, objv[3], &n) != TCL_OK) return TCL_ERROR;
    grid.top += std::string(Tcl_GetString(objv[4])) == "pages" ? n * std::max(1, visible) : n;
  }
  const Widget copy = *w;
  LayoutRows(id, copy);
  return TCL_OK;
}

void FlushTables() {
  std::set<DM_ID> dirty;
  dirty.swap(g_view->dirtyTables);
  for (DM_ID id : dirty)
    if (const Widget* w = WidgetOf(id); w && w->cls == DMC_tablefield) {
      const Widget copy = *w;
      ++g_view->syncing;
      SyncTable(id, copy);
      --g_view->syncing;
    }
}

// Character offsets of Tk and the byte offsets of the model's UTF-8 text.
long CharsOfBytes(const std::string& text, long bytes) {
  long chars = 0;
  for (long k = 0; k < bytes && k < static_cast<long>(text.size()); ++k)
    if ((static_cast<unsigned char>(text[static_cast<std::size_t>(k)]) & 0xC0) != 0x80) ++chars;
  return chars;
}
long BytesOfChars(const std::string& text, long chars) {
  long k = 0;
  const long n = static_cast<long>(text.size());
  for (; k < n && chars > 0; --chars) {
    ++k;
    while (k < n && (static_cast<unsigned char>(text[static_cast<std::size_t>(k)]) & 0xC0) == 0x80)
      ++k;
  }
  return k;
}

// The model's selection and focus of an edit text on the widget.
void ConfigureSelection(DM_ID id, const Widget& w) {
  if (w.cls != DMC_edittext) return;
  const std::string text = Str(id, DMA_content);
  const long a = CharsOfBytes(text, static_cast<long>(Int(id, DMA_startsel)));
  const long b = CharsOfBytes(text, static_cast<long>(Int(id, DMA_endsel)));
  const long lo = std::min(a, b), hi = std::max(a, b);
  if (w.multiline) {
    Eval({w.path, "tag", "remove", "sel", "1.0", "end"});
    if (hi > lo)
      Eval({w.path, "tag", "add", "sel", "1.0 + " + Num(lo) + " chars",
            "1.0 + " + Num(hi) + " chars"});
    Eval({w.path, "mark", "set", "insert", "1.0 + " + Num(b) + " chars"});
    Eval({w.path, "see", "insert"});
  } else {
    Eval({w.path, "selection", "clear"});
    if (hi > lo) Eval({w.path, "selection", "range", Num(lo), Num(hi)});
    Eval({w.path, "icursor", Num(b)});
  }
  if (Flag(id, DMA_focus)) Eval({"focus", w.path});
}

void ConfigureContent(DM_ID id, const Widget& w) {
  switch (w.cls) {
    case DMC_edittext: {
      const std::string text = Str(id, DMA_content);
      if (w.multiline) {
        if (Eval({w.path, "get", "1.0", "end-1c"}) == text) return;
        const std::string state = Eval({w.path, "cget", "-state"});
        Eval({w.path, "configure", "-state", "normal"});
        Eval({w.path, "delete", "1.0", "end"});
        Eval({w.path, "insert", "1.0", text});
        Eval({w.path, "configure", "-state", state});
        ConfigureSelection(id, w);
        return;
      }
      if (Eval({w.path, "get"}) == text) return;
      const std::string state = Eval({w.path, "cget", "-state"});
      Eval({w.path, "configure", "-state", "normal"});
      Eval({w.path, "delete", "0", "end"});
      Eval({w.path, "insert", "0", text});
      Eval({w.path, "configure", "-state", state});
      return;
    }
    case DMC_listbox: {
      Eval({w.path, "delete", "0", "end"});
      std::vector<std::string> words{w.path, "insert", "end"};
      for (const std::string& item : Items(id)) words.push_back(item);
      Eval(words);
      const std::vector<bool> active = ActiveItems(id);
      Eval({w.path, "selection", "clear", "0", "end"});
      bool first = true;
      for (std::size_t k = 0; k < active.size(); ++k) {
        if (!active[k]) continue;
        Eval({w.path, "selection", "set", Num(static_cast<std::int64_t>(k))});
        // The keyboard moves on from the chosen entry, not from the last
        // one filled in.
        if (first) Eval({w.path, "activate", Num(static_cast<std::int64_t>(k))});
        first = false;
      }
      return;
    }
    case DMC_optionmenu: {
      const std::vector<std::string> items = Items(id);
      Eval({w.path, "configure", "-values", List(items)});
      // The box is wide enough for its longest entry: a drop-down shows its
      // entries whole (its list takes the box's width).
      std::size_t longest = 0;
      for (const std::string& item : items) longest = std::max(longest, item.size());
      if (static_cast<std::int64_t>(longest) + 2 >
          std::atoi(Eval({w.path, "cget", "-width"}).c_str()))
        Eval({w.path, "configure", "-width", Num(static_cast<std::int64_t>(longest) + 2)});
      const std::int64_t active = Int(id, DMA_activeitem);
      if (active >= 1)
        Eval({w.path, "current", Num(active - 1)});
      else
        Eval({w.path, "set", ""});
      return;
    }
    case DMC_tablefield:
      SyncTable(id, w);
      return;
    default:
      return;
  }
}

void ConfigureActive(DM_ID id, const Widget& w) {
  if (w.cls == DMC_checkbox || w.cls == DMC_radiobutton) {
    Tcl_SetVar2(g_view->interp, "::dmtk::v", Num(id).c_str(), Flag(id, DMA_active) ? "1" : "0",
                TCL_GLOBAL_ONLY);
  } else if (w.cls == DMC_listbox || w.cls == DMC_optionmenu) {
    ConfigureContent(id, w);
  } else if (w.cls == DMC_image && w.button) {
    // A tool-bar switch that is on (its `active`) stays pressed in.
    Eval({w.path, "configure", "-relief", Flag(id, DMA_active) ? "sunken" : "raised"});
  }
}

void ConfigureColour(DM_ID id, const Widget& w) {
  // An image button switched off shows Tk's own disabled look (the model
  // swaps its colours to dark, which would leave a black rectangle).
  if (w.button && !Flag(id, DMA_sensitive, true)) {
    for (const char* option : {"-background", "-foreground", "-disabledforeground"}) {
      bool ok = false;
      const std::string spec = Eval({w.path, "configure", option}, &ok);
      if (!ok) continue;
      Tcl_Obj* list = Tcl_NewStringObj(spec.data(), static_cast<int>(spec.size()));
      Tcl_IncrRefCount(list);
      Tcl_Obj* def = nullptr;
      if (Tcl_ListObjIndex(nullptr, list, 3, &def) == TCL_OK && def)
        Eval({w.path, "configure", option, Tcl_GetString(def)});
      Tcl_DecrRefCount(list);
    }
    return;
  }
  const bool labelled = w.cls == DMC_statictext || w.cls == DMC_image || w.cls == DMC_pushbutton ||
                        w.cls == DMC_checkbox || w.cls == DMC_radiobutton;
  // The text's colour: buttons keep it when they are switched off, so a
  // dark button of a tool bar still shows what it is.
  if (const std::string fg = Colour(id, DMA_fgc); !fg.empty() && labelled && !w.slider) {
    Eval({w.path, "configure", "-foreground", fg});
    if (w.cls == DMC_pushbutton || w.button) Eval({w.path, "configure", "-disabledforeground", fg});
  }
  const std::string bg = Colour(id, DMA_bgc);
  if (bg.empty() || w.cls == DMC_optionmenu) return;
  // A canvas's frame keeps no background: the display draws it.
  if (w.cls == DMC_window || w.cls == DMC_groupbox || labelled || w.cls == DMC_listbox ||
      w.cls == DMC_edittext)
    Eval({w.path, "configure", "-background", bg});
  if (w.cls == DMC_window) {
    Eval({w.path + ".sc", "configure", "-background", bg});
    Eval({Inner(w), "configure", "-background", bg});
  }
}

int IntOf(const std::string& text) { return std::atoi(text.c_str()); }

// The screen a window may fill: the display's whole screen.  (The dialog's
// setup object names the screen its windows were laid out for; a larger
// screen is used whole, so that windows open beside one another and may be
// placed and made as large as it allows.)
std::pair<int, int> ScreenSize(const Widget& w) {
  const int width = IntOf(Eval({"winfo", "screenwidth", w.path}));
  const int height = IntOf(Eval({"winfo", "screenheight", w.path}));
  return {width, height};
}

// The width the window's menu bar needs for all its menus on one line (on
// a narrower window those that do not fit stand in the bar's last
// cascade), 0 without one.
int MenuBarWidth(const Widget& w) { return IntOf(Eval({"::dmtk::barneed", w.path})); }
int MenuBarHeight(const Widget& w) {
  const std::string bar = Eval({w.path, "cget", "-menu"});
  if (bar.empty()) return 0;
  // The menu bar on the screen is Tk's clone of the menu.
  for (const std::string& child : {w.path + ".#" + w.path.substr(1) + "#mb", bar})
    if (Eval({"winfo", "exists", child}) == "1") return IntOf(Eval({"winfo", "reqheight", child}));
  return 0;
}

// The bottom of the main window's menu bar on the screen (the top of its
// body), 0 without a main window on the screen: other windows open below it.
int MenuBarBottom(DM_ID id) {
  View& v = *g_view;
  if (!v.mainWindow || v.mainWindow == id || !Flag(v.mainWindow, DMA_visible)) return 0;
  const Widget* main = WidgetOf(v.mainWindow);
  if (!main || Eval({"winfo", "ismapped", main->path}) != "1") {
    // Not mapped yet: where it will stand, its frame's title bar and menu bar.
    if (!main) return 0;
    int w = 0, h = 0, x = 0, y = 0;
    std::sscanf(Eval({"wm", "geometry", main->path}).c_str(), "%dx%d+%d+%d", &w, &h, &x, &y);
    return y + v.frameT + MenuBarHeight(*main);
  }
  return IntOf(Eval({"winfo", "rooty", main->path}));
}

// The top of the object a window keeps clear of (its "clearof", such as
// the main window's status line) on the screen, or 0 when it names none or
// that object is not shown.
std::string StrOf(DM_ID id, const char* label);
int ClearOfTop(DM_ID id) {
  const std::string path = StrOf(id, ".clearof");
  if (path.empty()) return 0;
  DM_ID dialog = id;
  while (dialog && Class(dialog) != DMC_dialog) dialog = Parent(dialog);
  const DM_ID other = dialog ? DM_DialogPathToID(dialog, 0, path.c_str()) : 0;
  const Widget* o = other && other != id ? WidgetOf(other) : nullptr;
  if (!o || Eval({"winfo", "ismapped", o->path}) != "1") return 0;
  return IntOf(Eval({"winfo", "rooty", o->path}));
}

// The lowest a window's frame may reach: the screen's foot, or the top of
// the object the window keeps clear of, where that leaves it room below
// `top`.
int RoomBottom(DM_ID id, int top, int screenH) {
  const int clear = ClearOfTop(id);
  return clear > top + 240 && clear < screenH ? clear : screenH;
}

// The largest client size (without the window's own menu bar) whose frame
// fits the screen below the main window's menu bar (and above the object
// the window keeps clear of, where that leaves it room).
std::pair<int, int> Room(DM_ID id, const Widget& w) {
  const View& v = *g_view;
  const auto [screenW, screenH] = ScreenSize(w);
  const int top = MenuBarBottom(id);
  const int bottom = RoomBottom(id, top, screenH);
  const int width = screenW - v.frameL - v.frameR;
  const int height = bottom - top - v.frameT - v.frameB - MenuBarHeight(w);
  return {std::max(100, width), std::max(100, height)};
}

// The room a window may grow into: for a window on the screen that settled
// there, the largest client size whose frame fits between its place and the
// screen's right and bottom edges; else Room.
struct FrameRect;
bool ReadFrame(const Widget& w, FrameRect* f);
std::pair<int, int> RoomAt(DM_ID id, const Widget& w);

// Whether `id` holds another window in a host group box.
bool Hosts(DM_ID id) {
  for (const auto& e : g_view->embedded)
    if (WindowOf(e.second) == id) return true;
  return false;
}

// A window's notebook of sections asks for the size of the tab it shows,
// not of its largest: the window is about as large as what it shows, and
// another tab shown makes it that tab's size.
void FitNotebook(const Widget& w) {
  const std::string nb = Inner(w) + ".nb";
  if (Eval({"winfo", "exists", nb}) != "1") return;
  const std::string shown = Eval({nb, "select"});
  if (shown.empty()) return;
  Script("update idletasks");
  Eval({nb, "configure", "-width", Eval({"winfo", "reqwidth", shown}), "-height",
        Eval({"winfo", "reqheight", shown})});
}

// Sizes the window to what it shows: at least its model size and what its
// content asks for (and its menu bar on one line), at most the room on the
// screen; the content scrolls where it is larger than that.  `fresh` (the
// window is being opened) takes that size; an open window only grows, so a
// size the user gave stays.  A window holding another in its body may be
// made as small as its menus, tools and status need.
bool FlagOf(DM_ID id, const char* label);
void FitWindow(DM_ID id, bool fresh) {
  View& v = *g_view;
  const Widget* found = WidgetOf(id);
  if (!found || found->cls != DMC_window) return;
  const Widget w = *found;
  if (v.frames.count(id)) {
    Eval({"::dmtk::fit", w.path});
    return;
  }
  FitNotebook(w);
  Script("update idletasks");
  const std::string inner = Inner(w), foot = w.path + ".foot";
  // The command row laid out again: a group box of buttons in it knows its
  // size only now, after it was placed there.
  Eval({"::dmtk::reflow", foot});
  Script("update idletasks");
  const bool footShown = Eval({"winfo", "manager", foot}) == "grid";
  const int footW = footShown ? IntOf(Eval({"winfo", "reqwidth", foot})) : 0;
  const int footH = footShown ? IntOf(Eval({"winfo", "reqheight", foot})) : 0;
  const int reqW = std::max(IntOf(Eval({"winfo", "reqwidth", inner})), footW);
  const int reqH = IntOf(Eval({"winfo", "reqheight", inner})) + footH;
  const bool hosts = Hosts(id);
  // The model's size makes the window larger than its content asks for,
  // but not by more than half again (or 120 pixels for a small content):
  // a window opens about the size of what it shows.  A window made to hold
  // another (a host in its body) takes the model's size, which the window
  // in its body fills; so does a window whose model size the program
  // changed since it opened (it makes room for what it adds).
  // So does a window of pages shown one at a time (its "steadysize").
  const bool host = hosts || HostWithin(id) || FlagOf(id, ".steadysize");
  const std::pair<int, int> model{static_cast<int>(Int(id, DMA_real_width)),
                                  static_cast<int>(Int(id, DMA_real_height))};
  if (fresh) v.openedModels[id] = model;
  const auto opened = v.openedModels.find(id);
  const bool known = opened != v.openedModels.end();
  // A window of sections takes the size of the tab it shows: its model
  // size is that of all its tabs.
  const bool sections = Eval({"winfo", "exists", inner + ".nb"}) == "1";
  auto modelSize = [&](int size, int atOpening, int need) {
    if (sections && !host) return std::min(size, need);
    return host || !known || size != atOpening
               ? size
               : std::min(size, std::max(need + need / 2, need + 120));
  };
  const int modelW = modelSize(model.first, known ? opened->second.first : 0, reqW);
  const int modelH = modelSize(model.second, known ? opened->second.second : 0, reqH);
  const auto [capW, capH] = RoomAt(id, w);
  const bool grow = v.growHosts.erase(id) > 0;
  const int askW = std::max({IntOf(Eval({"winfo", "reqwidth", inner})), footW, 1});
  if (v.settled.count(id) && (askW > capW || reqH > capH))
    v.shrunk[id] = {IntOf(Eval({"winfo", "rootx", w.path})),
                    IntOf(Eval({"winfo", "rooty", w.path}))};
  else
    v.shrunk.erase(id);
  // Another tab shown: the window takes its size, as it did when it opened,
  // unless the user gave the window a size of their own.
  bool follow = false;
  if (v.tabFits.erase(id) && !fresh && !hosts) {
    int cw = 0, ch = 0;
    const auto given = v.sizes.find(id);
    follow = std::sscanf(Eval({"wm", "geometry", w.path}).c_str(), "%dx%d", &cw, &ch) == 2 &&
             given != v.sizes.end() && given->second == std::make_pair(cw, ch);
  }
  const int wantW = std::max({modelW, reqW, fresh || !hosts ? MenuBarWidth(w) : 0, 1});
  const int wantH = std::max({modelH, reqH, 1});
  // Whether its content asks for more than at the last fit: the same
  // content shown again (new values, rows hidden and shown) is no growth.
  const auto before = v.asked.find(id);
  const bool grows =
      before == v.asked.end() || wantW > before->second.first || wantH > before->second.second;
  v.asked[id] = {wantW, wantH};
  const int leastW = std::min(wantW, capW), leastH = std::min(wantH, capH);
  // A window of steady size keeps the size it opened with (or the user gave
  // it): what it shows beyond that scrolls.
  if (!fresh && FlagOf(id, ".steadysize")) {
    int cw = 0, ch = 0;
    if (std::sscanf(Eval({"wm", "geometry", w.path}).c_str(), "%dx%d", &cw, &ch) == 2) {
      Eval({"::dmtk::fit", w.path, Num(cw), Num(ch)});
      return;
    }
  }
  // A window that scrolls (or holds another) may be made smaller than that;
  // its command buttons stay in sight.
  const int minW = hosts || wantW > capW ? std::min(leastW, 320) : leastW;
  const int minH = hosts || wantH > capH ? std::min(leastH, std::max(240, footH + 60)) : leastH;
  Eval({"wm", "minsize", w.path, Num(minW), Num(minH)});
  int width = leastW, height = leastH;
  if (!fresh && !follow) {
    const std::string geometry = Eval({"wm", "geometry", w.path});
    int cw = 0, ch = 0;
    if (std::sscanf(geometry.c_str(), "%dx%d", &cw, &ch) == 2) {
      if (hosts && !grow) width = height = 0;  // the user's size stays
      // A window that stays in its place and grows keeps its size only as
      // far as the room from there: moved low, it would otherwise keep
      // reaching past the screen's edge as it grows.  One whose content asks
      // for no more than before keeps the size it has, where the user put
      // it (refreshed while an analysis runs, it does not shrink).
      const bool stays = v.settled.count(id) > 0 && grows;
      width = std::max(width, stays ? std::min(cw, capW) : cw);
      height = std::max(height, stays ? std::min(ch, capH) : ch);
      if (width == cw && height == ch) {
        Eval({"::dmtk::fit", w.path, Num(width), Num(height)});
        return;
      }
    }
  }
  if (grow)
    // The window it took in has its size now: the host asks for no more, so
    // the window can be made smaller again.
    if (const Widget* h = WidgetOf(HostWithin(id))) {
      Eval({h->path, "configure", "-width", "1", "-height", "1"});
      Script("update idletasks");
    }
  v.sizes[id] = {width, height};
  Eval({"wm", "geometry", w.path, Num(width) + "x" + Num(height)});
  Eval({"::dmtk::fit", w.path, Num(width), Num(height)});
  // Its frame is checked against the screen again once the window manager
  // has it at its new size.
  if (v.placed.count(id)) v.unchecked.insert(id);
  // A window being opened had its menu bar measured at the size it had
  // before (wrapped on a narrow window, it takes more lines): measured again
  // at its new width, the room below it may be larger.
  if (fresh && MenuBarHeight(w) > 0) {
    Script("update idletasks");
    FitWindow(id, false);
  }
}

// The frame the window manager put around a mapped window, as the X server
// has it: its rectangle on the screen and its extents around the client.
struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0, left = 0, right = 0, top = 0, bottom = 0;
};
// The frame of the window that shows the first workspace on the screen:
// the window whose body holds it, or the workspace's own window; false
// when none is shown.
bool FrameOf(const Widget& w, FrameRect* f);
bool WorkspaceFrame(FrameRect* f) {
  View& v = *g_view;
  for (const auto& [window, host] : v.embedded)
    if (const Widget* h = WidgetOf(WindowOf(host)); h && FlagOf(window, ".embeddable"))
      return FrameOf(*h, f);
  for (const auto& [id, w] : v.widgets)
    if (w.cls == DMC_window && FlagOf(id, ".embeddable") && Flag(id, DMA_visible) &&
        !v.frames.count(id) && Eval({"winfo", "ismapped", w.path}) == "1")
      return FrameOf(w, f);
  return false;
}

// Where a window the user works in beside the workspace (its
// "besideworkspace": the task editor, while the user picks in the
// workspace) opens: right of the workspace's window, else below it, left of
// it or above it, the first of these where its frame (frameW x frameH)
// lies on the screen, below the main window's menu bar, clear of the
// workspace; where none is, the one of these places (moved inside the
// screen) that covers the least of the workspace.  False when no
// workspace is shown.
bool BesideWorkspace(DM_ID id, int frameW, int frameH, std::int64_t* x, std::int64_t* y) {
  FrameRect ws;
  if (!WorkspaceFrame(&ws)) return false;
  const Widget* w = WidgetOf(id);
  if (!w) return false;
  const std::pair<int, int> screen = ScreenSize(*w);
  const int screenW = screen.first, screenH = screen.second;
  const int top = MenuBarBottom(id);
  auto inside = [&](int px, int py) {
    return std::make_pair(std::clamp(px, 0, std::max(0, screenW - frameW)),
                          std::clamp(py, top, std::max(top, screenH - frameH)));
  };
  const std::pair<int, int> places[] = {inside(ws.x + ws.width, ws.y),
                                        inside(ws.x, ws.y + ws.height), inside(ws.x - frameW, ws.y),
                                        inside(ws.x, ws.y - frameH)};
  auto covered = [&](const std::pair<int, int>& p) {
    const std::int64_t dx = std::min(p.first + frameW, ws.x + ws.width) - std::max(p.first, ws.x);
    const std::int64_t dy =
        std::min(p.second + frameH, ws.y + ws.height) - std::max(p.second, ws.y);
    return dx > 0 && dy > 0 ? dx * dy : 0;
  };
  const std::pair<int, int>* best = &places[0];
  for (const auto& p : places)
    if (covered(p) < covered(*best)) best = &p;
  *x = best->first;
  *y = best->second;
  return true;
}

// The first place of a window on the screen: where the model places it
// (x, y in raster units unless posraster is off), a modal window over the
// window that raised it, else beside the main window or over its right
// part, in the one place every window opens at the first time (once placed
// a window opens again where it was last); its frame inside the screen and
// below the main window's menu bar.
void PlaceWindow(DM_ID id, const Widget& w, const Widget* owner = nullptr) {
  View& v = *g_view;
  if (!v.placed.insert(id).second) return;
  if (!v.mainWindow) v.mainWindow = id;
  const bool raster = Flag(id, DMA_posraster, true);
  std::int64_t x = Int(id, DMA_x) * (raster ? Int(id, DMA_real_xraster, 1) : 1);
  std::int64_t y = Int(id, DMA_y) * (raster ? Int(id, DMA_real_yraster, 1) : 1);
  const Widget* main = id != v.mainWindow ? WidgetOf(v.mainWindow) : nullptr;
  int mw = 0, mh = 0, mx = 0, my = 0;
  if (main)
    std::sscanf(Eval({"wm", "geometry", main->path}).c_str(), "%dx%d+%d+%d", &mw, &mh, &mx, &my);
  const auto [width, height] = v.sizes[id];
  // The frame's size on the screen.
  const int frameW = width + v.frameL + v.frameR;
  const int frameH = height + MenuBarHeight(w) + v.frameT + v.frameB;
  if (owner) {
    int ow = 0, oh = 0, ox = 0, oy = 0;
    std::sscanf(Eval({"wm", "geometry", owner->path}).c_str(), "%dx%d+%d+%d", &ow, &oh, &ox, &oy);
    x = ox + (ow - frameW) / 2;
    y = oy + (oh - frameH) / 3;
  } else if (x == 0 && y == 0 && main && FlagOf(id, ".besideworkspace") &&
             BesideWorkspace(id, frameW, frameH, &x, &y)) {
    // Beside the workspace (see BesideWorkspace).
  } else if (x == 0 && y == 0 && main) {
    // Beside the main window where the screen has room for the frame there
    // (the workspace stays in sight), else over the main window's right
    // edge; below its menu bar.  Not stepped from one window to the next:
    // a window's place does not depend on how many opened before it.
    const int mainRight = mx + mw + v.frameL + v.frameR;
    if (mainRight + frameW <= ScreenSize(w).first)
      x = mainRight;
    else
      x = mainRight - frameW;
    y = MenuBarBottom(id);
  }
  const auto [screenW, screenH] = ScreenSize(w);
  const int top = MenuBarBottom(id);
  x = std::clamp<std::int64_t>(x, 0, std::max(0, screenW - frameW));
  y = std::clamp<std::int64_t>(y, top, std::max(top, screenH - frameH));
  Eval({"wm", "geometry", w.path, "+" + Num(x) + "+" + Num(y)});
}

bool ReadFrame(const Widget& w, FrameRect* f) {
  Display* display = nullptr;
  const Window client = XWindowOf(w.path, &display);
  if (!client) return false;
  unsigned long frame = std::strtoul(Eval({"wm", "frame", w.path}).c_str(), nullptr, 0);
  if (!frame) return false;
  Window root = 0;
  int fx = 0, fy = 0;
  unsigned fw = 0, fh = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, frame, &root, &fx, &fy, &fw, &fh, &border, &depth)) return false;
  // The frame's position on the screen (it is a child of the root, or of
  // a virtual root).
  Window child = 0;
  int rx = 0, ry = 0;
  XTranslateCoordinates(display, frame, root, 0, 0, &rx, &ry, &child);
  f->x = rx - static_cast<int>(border);
  f->y = ry - static_cast<int>(border);
  f->width = static_cast<int>(fw + 2 * border);
  f->height = static_cast<int>(fh + 2 * border);
  const int menu = MenuBarHeight(w);
  const int cx = IntOf(Eval({"winfo", "rootx", w.path}));
  const int cy = IntOf(Eval({"winfo", "rooty", w.path})) - menu;
  const int cw = IntOf(Eval({"winfo", "width", w.path}));
  const int ch = IntOf(Eval({"winfo", "height", w.path})) + menu;
  f->left = cx - f->x;
  f->top = cy - f->y;
  f->right = f->x + f->width - cx - cw;
  f->bottom = f->y + f->height - cy - ch;
  return true;
}

// The frame of a window on the screen: as the X server has it once the
// window is mapped, else from its geometry and the frame extents learnt.
bool FrameOf(const Widget& w, FrameRect* f) {
  const View& v = *g_view;
  if (Eval({"winfo", "ismapped", w.path}) == "1" && ReadFrame(w, f)) return true;
  int cw = 0, ch = 0, cx = 0, cy = 0;
  if (std::sscanf(Eval({"wm", "geometry", w.path}).c_str(), "%dx%d+%d+%d", &cw, &ch, &cx, &cy) != 4)
    return false;
  f->x = cx;
  f->y = cy;
  f->width = cw + v.frameL + v.frameR;
  f->height = ch + MenuBarHeight(w) + v.frameT + v.frameB;
  f->left = v.frameL;
  f->right = v.frameR;
  f->top = v.frameT;
  f->bottom = v.frameB;
  return true;
}

std::pair<int, int> RoomAt(DM_ID id, const Widget& w) {
  const View& v = *g_view;
  const std::pair<int, int> room = Room(id, w);
  FrameRect f;
  if (!v.settled.count(id) || Eval({"winfo", "ismapped", w.path}) != "1" || !ReadFrame(w, &f))
    return room;
  const auto [screenW, screenH] = ScreenSize(w);
  const int width = screenW - f.x - v.frameL - v.frameR;
  const int height =
      RoomBottom(id, MenuBarBottom(id), screenH) - f.y - v.frameT - v.frameB - MenuBarHeight(w);
  return {std::clamp(width, 100, std::max(100, room.first)),
          std::clamp(height, 100, std::max(100, room.second))};
}

// Windows the window manager has mapped since they opened or grew: each
// frame is read back and the window moved (and where it is too large,
// made smaller: it scrolls) so that the frame lies inside the screen and
// below the main window's menu bar.  The first frame read teaches the
// extents that later windows are placed by before they map.
void CheckFrames() {
  View& v = *g_view;
  for (auto it = v.unchecked.begin(); it != v.unchecked.end();) {
    const DM_ID id = *it;
    const Widget* found = WidgetOf(id);
    if (!found || !Flag(id, DMA_visible) || v.frames.count(id)) {
      it = v.unchecked.erase(it);
      continue;
    }
    const Widget w = *found;
    FrameRect f;
    if (Eval({"winfo", "ismapped", w.path}) != "1" || !ReadFrame(w, &f)) {
      ++it;
      continue;
    }
    it = v.unchecked.erase(it);
    // The window is on the screen (a window manager that reparents it need
    // not expose its canvases, and its frame may map a moment later): each
    // canvas draws its picture once the frame is up.
    for (const auto& entry : v.canvases)
      if (WindowOf(entry.second) == id)
        Script("after 300 {catch {::dmtk::expose " + Num(entry.second) + "}}");
    if (f.left >= 0 && f.right >= 0 && f.top >= 0 && f.bottom >= 0 && f.top < 200) {
      v.frameL = f.left;
      v.frameR = f.right;
      v.frameT = f.top;
      v.frameB = f.bottom;
    }
    // The size the view asked for last (the frame may not have it yet).
    int cw = 0, ch = 0;
    std::sscanf(Eval({"wm", "geometry", w.path}).c_str(), "%dx%d", &cw, &ch);
    if (const auto given = v.sizes.find(id); given != v.sizes.end() && given->second.first > 0)
      std::tie(cw, ch) = given->second;
    // A window that settled on the screen stays there: it is made no larger
    // than the room from its place, and scrolls beyond it.
    if (!v.settled.insert(id).second) {
      const auto [roomW, roomH] = RoomAt(id, w);
      const int width = std::min(cw, roomW), height = std::min(ch, roomH);
      if (width != cw || height != ch) {
        v.shrunk[id] = {IntOf(Eval({"winfo", "rootx", w.path})),
                        IntOf(Eval({"winfo", "rooty", w.path}))};
        v.sizes[id] = {width, height};
        Eval({"wm", "geometry", w.path, Num(width) + "x" + Num(height)});
        Eval({"::dmtk::fit", w.path, Num(width), Num(height)});
      }
      continue;
    }
    const auto [roomW, roomH] = Room(id, w);
    const int width = std::min(cw, roomW), height = std::min(ch, roomH);
    if (width != cw || height != ch) {
      v.sizes[id] = {width, height};
      Eval({"wm", "geometry", w.path, Num(width) + "x" + Num(height)});
      Eval({"::dmtk::fit", w.path, Num(width), Num(height)});
    }
    const int frameW = width + v.frameL + v.frameR;
    const int frameH = height + MenuBarHeight(w) + v.frameT + v.frameB;
    const auto [screenW, screenH] = ScreenSize(w);
    const int top = MenuBarBottom(id);
    const int x = std::clamp(f.x, 0, std::max(0, screenW - frameW));
    const int y = std::clamp(f.y, top, std::max(top, RoomBottom(id, top, screenH) - frameH));
    if (x != f.x || y != f.y) Eval({"wm", "geometry", w.path, "+" + Num(x) + "+" + Num(y)});
  }
}

// A slider shows the model's range and current value.
void ConfigureSlider(DM_ID id, const Widget& w) {
  if (!w.slider) return;
  const DM_Attribute lo = UserAttribute(id, ".minvalue"), hi = UserAttribute(id, ".maxvalue");
  const DM_Attribute cur = UserAttribute(id, ".curvalue");
  const std::int64_t from = lo ? Int(id, lo) : 0, to = hi ? Int(id, hi) : 100;
  Eval({w.path, "configure", "-from", Num(from), "-to", Num(std::max(from, to))});
  Tcl_SetVar2(g_view->interp, "::dmtk::s", Num(id).c_str(), Num(cur ? Int(id, cur) : 0).c_str(),
              TCL_GLOBAL_ONLY);
}

void ConfigureSize(DM_ID id, const Widget& w) {
  const std::int64_t width = Int(id, DMA_real_width), height = Int(id, DMA_real_height);
  if (w.cls == DMC_window) {
    if (Flag(id, DMA_visible)) g_view->dirtyFits.insert(id);
    // A window the model moves goes there.
    if (g_view->placed.count(id) && !g_view->frames.count(id) &&
        (Int(id, DMA_x) != 0 || Int(id, DMA_y) != 0)) {
      g_view->placed.erase(id);
      PlaceWindow(id, w);
    }
  } else if (w.slider) {
    const bool vertical = height > 0 && width > 0 && height > 2 * width;
    const std::int64_t length = vertical ? height : width;
    if (length > 0) Eval({w.path, "configure", "-length", Num(std::max<std::int64_t>(length, 60))});
  } else if (w.cls == DMC_canvas) {
    if (width > 0) Eval({w.path, "configure", "-width", Num(width)});
    if (height > 0) Eval({w.path, "configure", "-height", Num(height)});
  } else if (w.cls == DMC_listbox && (width > 0 || height > 0)) {
    // A list's model size in pixels, as Tk counts a list: characters of
    // its font across, lines down.
    const std::string font = Eval({w.path, "cget", "-font"});
    const std::int64_t across = std::max(1, IntOf(Eval({"font", "measure", font, "0"})));
    const std::int64_t line = std::max(1, IntOf(Eval({"font", "metrics", font, "-linespace"})));
    if (width > 0)
      Eval({w.path, "configure", "-width", Num(std::max<std::int64_t>(1, width / across))});
    if (height > 0)
      Eval({w.path, "configure", "-height", Num(std::max<std::int64_t>(1, height / line))});
  } else if (w.cls == DMC_image && width > 0 && height > 0 && !g_view->pictured.count(id) &&
             Eval({w.path, "cget", "-bitmap"}).empty()) {
    // An image shows its size in pixels (a colour sample shows its
    // background over the whole of it): an empty photo of that size, which
    // a label measures in pixels rather than characters.
    const std::string blank = "::dmtk::blank" + Num(width) + "x" + Num(height);
    Eval({"image", "create", "photo", blank, "-width", Num(width), "-height", Num(height)});
    Eval({w.path, "configure", "-image", blank, "-compound", "center"});
    // Exactly that size: no border or padding around it (a bar of a chart
    // is as long as its value).
    if (!w.button) Eval({w.path, "configure", "-borderwidth", "0", "-padx", "0", "-pady", "0"});
  }
}

// The user attribute of the dialog of `id` with the label `label`
// (".picturefile"), or 0 when it declares none.
DM_Attribute UserAttribute(DM_ID id, const char* label) {
  DM_ID dialog = id;
  while (dialog && Class(dialog) != DMC_dialog) dialog = Parent(dialog);
  if (!dialog) return 0;
  const auto key = std::make_pair(dialog, std::string(label));
  auto found = g_view->userAttrs.find(key);
  if (found != g_view->userAttrs.end()) return found->second;
  std::string text = label;
  DM_Value index{}, out{};
  index.type = DT_string;
  index.value.string = text.data();
  DM_Attribute attr = 0;
  if (DM_GetValueIndex(dialog, DMA_label, &index, &out, 0) && out.type == DT_attribute)
    attr = out.value.attribute;
  else
    DropErrors();
  g_view->userAttrs[key] = attr;
  return attr;
}
// The dialog's user attribute "picturefile" (the GIF file an object shows).
DM_Attribute PictureFileAttribute(DM_ID id) { return UserAttribute(id, ".picturefile"); }

// Reads the GIF file `file` into the photo image `photo` (created or
// replaced).  The file is read once, into memory, at most kGifMaxBytes; it
// reaches Tk's reader only when its structure is sound.  False (and no
// photo) when the file is missing, too large or broken.
bool LoadPhoto(const std::string& photo, const std::string& file) {
  Eval({"image", "delete", photo});
  if (file.empty()) return false;
  // Only a regular file is read (a FIFO or a device would stall the screen
  // or never end); the check is on the file opened, not on its name.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::vector<std::uint8_t> data;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) <= dmtk::kGifMaxBytes) {
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = read(fd, data.data() + got, data.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
  }
  close(fd);
  if (!dmtk::GifLooksSound(data.data(), data.size(), nullptr, nullptr)) return false;
  Tcl_Interp* interp = g_view->interp;
  Tcl_Obj* words[] = {Tcl_NewStringObj("image", -1),
                      Tcl_NewStringObj("create", -1),
                      Tcl_NewStringObj("photo", -1),
                      Tcl_NewStringObj(photo.data(), static_cast<int>(photo.size())),
                      Tcl_NewStringObj("-format", -1),
                      Tcl_NewStringObj("gif", -1),
                      Tcl_NewStringObj("-data", -1),
                      Tcl_NewByteArrayObj(data.data(), static_cast<int>(data.size()))};
  constexpr int n = static_cast<int>(sizeof words / sizeof words[0]);
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  const int r = Tcl_EvalObjv(interp, n, words, TCL_EVAL_GLOBAL);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  if (r != TCL_OK) {
    Eval({"image", "delete", photo});
    return false;
  }
  return true;
}

// What an image or a push button shows: the GIF file named in its own
// "picturefile", else the file of the picture object its `.picture` names;
// where neither reads, an image without a text of its own shows the
// picture object's text.  A file that cannot be read shows nothing of it.
void ConfigurePicture(DM_ID id, const Widget& w) {
  if (w.cls != DMC_image && w.cls != DMC_pushbutton) return;
  View& v = *g_view;
  const std::string photo = "::dmtk::pic" + Num(id);
  const DM_Attribute fileAttr = PictureFileAttribute(id);
  DM_Value pic;
  const DM_ID picture =
      Get(id, DMA_picture, DT_object, &pic) && pic.value.object ? pic.value.object : 0;
  bool shown = fileAttr && LoadPhoto(photo, Str(id, fileAttr));
  if (!shown && picture && fileAttr) shown = LoadPhoto(photo, Str(picture, fileAttr));
  if (shown) {
    v.pictured.insert(id);
    // A button of a tool bar shows its picture alone.
    Eval({w.path, "configure", "-image", photo, "-compound",
          w.cls == DMC_pushbutton ? "top"
          : w.button              ? "none"
                                  : "center"});
    if (w.cls == DMC_image) Eval({w.path, "configure", "-text", Str(id, DMA_text)});
    return;
  }
  Eval({"image", "delete", photo});
  const bool had = v.pictured.erase(id) > 0;
  if (had) Eval({w.path, "configure", "-image", ""});
  // Else a stock symbol the image or its picture object names (a message
  // box's error, warning, information or question sign).
  if (w.cls == DMC_image) {
    const DM_Attribute symbolAttr = UserAttribute(id, ".bitmap");
    std::string symbol = symbolAttr ? Str(id, symbolAttr) : "";
    if (symbol.empty() && symbolAttr && picture) symbol = Str(picture, symbolAttr);
    static const char* const kSymbols[] = {"error", "warning", "info", "question"};
    if (std::find(std::begin(kSymbols), std::end(kSymbols), symbol) == std::end(kSymbols))
      symbol.clear();
    const bool hadSymbol = !Eval({w.path, "cget", "-bitmap"}).empty();
    Eval({w.path, "configure", "-bitmap", symbol});
    if (!symbol.empty()) {
      // A label measures a bitmap in pixels: the model's size stays.
      Eval({w.path, "configure", "-image", "", "-text", "", "-width", Num(Int(id, DMA_real_width)),
            "-height", Num(Int(id, DMA_real_height)), "-foreground",
            symbol == "error"     ? "#c00000"
            : symbol == "warning" ? "#b36b00"
                                  : "#1a4f9c"});
      return;
    }
    if (hadSymbol && !had) ConfigureSize(id, w);
  }
  if (w.cls == DMC_image) {
    std::string text = Str(id, DMA_text);
    if (text.empty() && picture) text = Str(picture, DMA_text);
    // Without a text or picture of its own an image of no given size (a
    // tool-bar button, a state of a tool bar) shows its name.
    if (text.empty() && Int(id, DMA_width) == 0 && Int(id, DMA_height) == 0) text = NameText(id);
    Eval({w.path, "configure", "-text", text});
    if (had) ConfigureSize(id, w);
  }
}

// A static text of a dialog that declares the current value of sliders is
// a slider when it is named "SB_..." or has a range.
bool IsSlider(DM_ID id) {
  if (UserAttribute(id, ".curvalue") == 0) return false;
  if (Str(id, DMA_label).compare(0, 3, "SB_") == 0) return true;
  const DM_Attribute lo = UserAttribute(id, ".minvalue"), hi = UserAttribute(id, ".maxvalue");
  return lo && hi && Int(id, hi) > Int(id, lo);
}

void ForgetPicture(DM_ID id) {
  if (g_view->pictured.erase(id)) Eval({"image", "delete", "::dmtk::pic" + Num(id)});
}

// A boolean user attribute of the object's dialog (false where it declares
// none).
bool FlagOf(DM_ID id, const char* label) {
  const DM_Attribute a = UserAttribute(id, label);
  return a && Flag(id, a);
}

std::string StrOf(DM_ID id, const char* label) {
  const DM_Attribute a = UserAttribute(id, label);
  return a ? Str(id, a) : "";
}

// The section of a window's own child: the title of the tab it stands in
// (its "section"), empty for a child of anything else or one outside tabs.
std::string SectionOf(DM_ID id) {
  if (Class(Parent(id)) != DMC_window) return "";
  const DM_Attribute a = UserAttribute(id, ".section");
  return a ? Str(id, a) : "";
}

// The frame of the tab titled `title` in the notebook of window `w`, made
// (with the notebook) when it is the first child of that section: the tabs
// stand in the order their first children come.
std::string SectionFrame(const Widget& w, const std::string& title) {
  const std::string nb = Inner(w) + ".nb";
  if (Eval({"winfo", "exists", nb}) != "1") {
    Eval({"ttk::notebook", nb});
    // The window follows the tab shown (see FitNotebook).
    for (const auto& [id, widget] : g_view->widgets)
      if (widget.path == w.path)
        Script("bind " + nb + " <<NotebookTabChanged>> {::dmtk::tabshown " + Num(id) + "}");
  }
  const std::vector<std::string> tabs = Words(Eval({nb, "tabs"}));
  for (const std::string& frame : tabs)
    if (Eval({nb, "tab", frame, "-text"}) == title) return frame;
  const std::size_t count = tabs.size();
  const std::string frame = nb + ".t" + Num(static_cast<std::int64_t>(count) + 1);
  Eval({"frame", frame});
  Eval({nb, "add", frame, "-text", title, "-sticky", "nsew"});
  return frame;
}

// Where a child of the container `c` is made: a window's child of a section
// in its tab, any other in the container's inner frame.
std::string ChildParent(DM_ID child, const Widget& c) {
  if (c.cls == DMC_window)
    if (const std::string title = SectionOf(child); !title.empty()) return SectionFrame(c, title);
  return Inner(c);
}

// The window of the first group box built that holds windows, or null.
const Widget* HostWindow() {
  for (DM_ID host : g_view->hosts)
    if (WidgetOf(host))
      if (const Widget* w = WidgetOf(WindowOf(host))) return w;
  return nullptr;
}

// A window's command buttons: the push buttons, and group boxes of push
// buttons alone, that end its children (none placed by pixels).  They stand in the window's foot,
// below its scrolled part, so they are in sight however small the window is.
constexpr int kCommandButtons = 6;  // at most in a row of command buttons
std::set<DM_ID> FootButtons(DM_ID window) {
  std::set<DM_ID> out;
  int buttons = 0;
  const std::vector<DM_ID> children = Children(window);
  for (std::size_t k = children.size(); k-- > 0;) {
    const DM_ID c = children[k];
    const bool byPixels = Int(c, DMA_y) > 0 && !Flag(c, DMA_posraster, true);
    // Menus, and objects placed by pixels (they stand in the order of their
    // y: the lines of a message) do not end the row.
    if (Class(c) == DMC_menu || Class(c) == DMC_menuitem ||
        (byPixels && Class(c) != DMC_pushbutton))
      continue;
    // A group box of push buttons alone is a row of command buttons too,
    // unless it has a title: then it is a section of the content.
    bool row = Class(c) == DMC_groupbox && !Children(c).empty() && Str(c, DMA_text).empty();
    for (DM_ID b : row ? Children(c) : std::vector<DM_ID>())
      row = row && Class(b) == DMC_pushbutton;
    if ((Class(c) != DMC_pushbutton && !row) || byPixels || !SectionOf(c).empty()) break;
    out.insert(c);
    buttons += row ? static_cast<int>(Children(c).size()) : 1;
  }
  // A long run of buttons is the window's content (a palette of tools), not
  // its row of commands.
  if (buttons > kCommandButtons) out.clear();
  return out;
}

// The X window of a widget (made when it has none yet), or 0.
Window XWindowOf(const std::string& path, Display** display) {
  Tk_Window main = Tk_MainWindow(g_view->interp);
  Tk_Window tkw = main ? Tk_NameToWindow(g_view->interp, path.c_str(), main) : nullptr;
  if (!tkw) return 0;
  Tk_MakeWindowExist(tkw);
  *display = Tk_Display(tkw);
  return Tk_WindowId(tkw);
}

// A window's title: on its frame in the window manager's title bar; a
// window sitting in another's body carries it as its X name, so that tools
// find it by its title all the same.
void SetTitle(DM_ID id, const Widget& w) {
  const std::string title = Str(id, DMA_title);
  // Also where scripts read it (::dmtk::title(path)).
  Tcl_SetVar2(g_view->interp, "::dmtk::title", w.path.c_str(), title.c_str(), TCL_GLOBAL_ONLY);
  if (!g_view->frames.count(id)) {
    Eval({"wm", "title", w.path, title});
    return;
  }
  Display* display = nullptr;
  if (const Window x = XWindowOf(w.path, &display)) XStoreName(display, x, title.c_str());
}

// The keyboard the window manager offers a window (see ::dmtk::takefocus).
void SetTakeFocusProtocol(const std::string& path) {
  Script("wm protocol " + path + " WM_TAKE_FOCUS {::dmtk::takefocus " + path + "}");
}

// The close box of a window's frame sends the model its close event.
void SetCloseProtocol(DM_ID id, const Widget& w) {
  Script("wm protocol " + w.path + " WM_DELETE_WINDOW {::dmtk::event " + Num(id) + " " +
         Num(DM_EV_close) + " 0}");
  SetTakeFocusProtocol(w.path);
}

// The host group box `window` holds another window in, or 0.
DM_ID HostWithin(DM_ID window) {
  for (DM_ID host : g_view->hosts)
    if (WidgetOf(host) && WindowOf(host) == window) return host;
  return 0;
}

// Puts a window that may sit in a host (its "embeddable") into the free
// host of the window it was made in: it becomes a frame there that fills
// the host's space.  The host's window grows once so that the window has
// the size it asks for.  True when the window sits in a host now.
bool Embed(DM_ID id, const Widget& w) {
  View& v = *g_view;
  if (v.embedded.count(id)) return true;
  if (!FlagOf(id, ".embeddable")) return false;
  for (DM_ID host : v.hosts) {
    const Widget* h = WidgetOf(host);
    const DM_ID window = WindowOf(host);
    const Widget* hw = WidgetOf(window);
    if (!h || !hw || !Flag(window, DMA_visible) ||
        w.path.compare(0, hw->path.size() + 1, hw->path + ".") != 0)
      continue;
    bool taken = false;
    for (const auto& e : v.embedded) taken = taken || e.second == host;
    if (taken) continue;
    if (!v.frames.count(id)) {
      bool ok = false;
      Eval({"wm", "forget", w.path}, &ok);
      if (!ok) return false;
      v.frames.insert(id);
    }
    Eval({"pack", w.path, "-in", h->path, "-fill", "both", "-expand", "1"});
    Eval({"raise", w.path});
    v.embedded[id] = host;
    Tcl_SetVar2(v.interp, "::dmtk::hosting", hw->path.c_str(), "1", TCL_GLOBAL_ONLY);
    SetTitle(id, w);
    Script("update idletasks");
    const std::string inner = Inner(w);
    const int width = std::max<int>(IntOf(Eval({"winfo", "reqwidth", inner})),
                                    static_cast<int>(Int(id, DMA_real_width)));
    const int height = std::max<int>(IntOf(Eval({"winfo", "reqheight", inner})),
                                     static_cast<int>(Int(id, DMA_real_height)));
    Eval({"pack", "propagate", h->path, "0"});
    Eval({h->path, "configure", "-width", Num(width), "-height", Num(height)});
    v.growHosts.insert(window);
    v.dirtyFits.insert(window);
    return true;
  }
  return false;
}

// A window that was a frame in a host becomes a window of its own again.
void Unframe(DM_ID id, const Widget& w) {
  View& v = *g_view;
  if (!v.frames.erase(id)) return;
  Eval({"pack", "forget", w.path});
  Eval({"wm", "manage", w.path});
  Eval({"wm", "withdraw", w.path});
  SetTitle(id, w);
  SetCloseProtocol(id, w);
  v.placed.erase(id);
  v.settled.erase(id);
}

// The window a box opened now belongs to: the one holding the keyboard
// focus, else the one last opened or raised, else the main window.
const Widget* OwnerOf(DM_ID box) {
  View& v = *g_view;
  const std::string focus = Eval({"focus"});
  if (!focus.empty()) {
    const std::string top = Eval({"winfo", "toplevel", focus});
    for (const auto& [id, w] : v.widgets)
      if (w.cls == DMC_window && w.path == top && id != box && !v.frames.count(id)) return &w;
  }
  for (DM_ID id : {v.lastShown, v.mainWindow})
    if (id && id != box && Flag(id, DMA_visible) && !v.frames.count(id))
      if (const Widget* w = WidgetOf(id)) return w;
  return nullptr;
}

void ShowWindow(DM_ID id, const Widget& w) {
  View& v = *g_view;
  if (Flag(id, DMA_visible)) {
    if (Embed(id, w)) return;
    Unframe(id, w);
    // Opened: sized to what it shows now, placed the first time.
    const bool opening = Eval({"wm", "state", w.path}) != "normal";
    const Widget* owner = nullptr;
    if (opening && DM_ModalWindow() == id) {
      // A modal window (a question) stands over the window that raised it.
      owner = OwnerOf(id);
      if (owner) Eval({"wm", "transient", w.path, owner->path});
      v.placed.erase(id);
    } else if (opening && v.mainWindow && v.mainWindow != id && Flag(v.mainWindow, DMA_visible)) {
      // The other windows stay over the main window: a click into the
      // workspace in its body (a pick) does not bury the window that asked
      // for it (::dmtk::keepover raises them again).  They are not made
      // transient for it, for a window manager minimises a transient
      // window's owner and all its transients with it.
      if (const Widget* main = WidgetOf(v.mainWindow))
        Tcl_SetVar2(v.interp, "::dmtk::main", nullptr, main->path.c_str(), TCL_GLOBAL_ONLY);
    }
    if (opening) {
      // Its tables show the rows the program gave them before it opened
      // (a task opened from a file), so that it opens at their size.
      FlushTables();
      FitWindow(id, true);
      v.dirtyFits.erase(id);
      PlaceWindow(id, w, owner);
      v.unchecked.insert(id);
    }
    Eval({"wm", "deiconify", w.path});
    Eval({"raise", w.path});
    // A modal window takes the keyboard with the grab (SyncModal).
    if (DM_ModalWindow() != id && id != v.mainWindow) Eval({"::dmtk::keyboardto", w.path});
    if (DM_ModalWindow() != id) v.lastShown = id;
  } else if (const auto e = v.embedded.find(id); e != v.embedded.end()) {
    if (const Widget* host = WidgetOf(WindowOf(e->second)))
      Tcl_UnsetVar2(v.interp, "::dmtk::hosting", host->path.c_str(), TCL_GLOBAL_ONLY);
    v.embedded.erase(e);
    Eval({"pack", "forget", w.path});
  } else {
    if (v.grabbed == id) {
      Eval({"grab", "release", w.path});
      Eval({"wm", "attributes", w.path, "-topmost", "0"});
      v.grabbed = 0;
    }
    Eval({"wm", "withdraw", w.path});
    Tcl_UnsetVar2(v.interp, "::dmtk::keyboardfor", w.path.c_str(), TCL_GLOBAL_ONLY);
    v.unchecked.erase(id);
    v.settled.erase(id);
    v.shrunk.erase(id);
  }
}

// The modal window that runs holds Tk's grab (the other windows take no
// input) and the keyboard focus, once it is on the screen.  It stays above
// the program's other windows while it holds the grab: a click on another
// window, which the window manager raises though the grab refuses the
// click, would otherwise hide the only window that takes input.
DM_ID DefaultButton(DM_ID window, bool shown = true);
void SyncModal() {
  View& v = *g_view;
  const DM_ID modal = DM_ModalWindow();
  const Widget* w = modal && Flag(modal, DMA_visible) ? WidgetOf(modal) : nullptr;
  const auto releaseOld = [&] {
    if (!v.grabbed) return;
    if (const Widget* old = WidgetOf(v.grabbed)) {
      Eval({"grab", "release", old->path});
      Eval({"wm", "attributes", old->path, "-topmost", "0"});
    }
    v.grabbed = 0;
  };
  if (!w) {
    releaseOld();
    return;
  }
  if (v.grabbed == modal || Eval({"winfo", "viewable", w->path}) != "1") return;
  if (v.grabbed) {
    if (const Widget* old = WidgetOf(v.grabbed))
      Eval({"wm", "attributes", old->path, "-topmost", "0"});
  }
  bool ok = false;
  Eval({"grab", "set", w->path}, &ok);
  if (!ok) return;
  v.grabbed = modal;
  Eval({"wm", "attributes", w->path, "-topmost", "1"});
  Eval({"raise", w->path});
  // The keyboard goes, once it is on the screen, to the field of the
  // window that the program gave the focus (a file name is typed at once;
  // Return there is the field's own), else to its default button (Return
  // and the space bar press it, Tab moves on), else to the window.
  const Widget* target = nullptr;
  for (const auto& [id, widget] : v.widgets) {
    if (widget.cls == DMC_edittext && WindowOf(id) == modal && Flag(id, DMA_focus)) {
      target = &widget;
      break;
    }
  }
  if (!target) target = WidgetOf(DefaultButton(modal, false));
  Eval({"::dmtk::keyboardto", w->path, target ? target->path : w->path});
}

// Whether input for `id` may reach the model: while a modal window runs,
// only input of that window does.
bool TakesInput(DM_ID id) {
  const DM_ID modal = DM_ModalWindow();
  return !modal || WindowOf(id) == modal;
}

void Build(DM_ID id, const std::string& parentPath) {
  View& v = *g_view;
  if (v.widgets.count(id)) return;
  const DM_Class cls = Class(id);
  const std::string sid = Num(id);
  std::string path = cls == DMC_window ? ".w" + sid : parentPath + ".o" + sid;
  // A window that may sit in a host's body is made a child of the host's
  // window (Tk packs a frame only into its parent's descendants).
  if (cls == DMC_window && FlagOf(id, ".embeddable"))
    if (const Widget* host = HostWindow()) path = host->path + ".w" + sid;
  bool container = false, slider = false, button = false, host = false;
  bool ok = true;
  switch (cls) {
    case DMC_window:
      Eval({"toplevel", path}, &ok);
      if (!ok) break;
      Eval({"wm", "withdraw", path});
      Eval({"wm", "title", path, Str(id, DMA_title)});
      Tcl_SetVar2(v.interp, "::dmtk::title", path.c_str(), Str(id, DMA_title).c_str(),
                  TCL_GLOBAL_ONLY);
      Script("wm protocol " + path + " WM_DELETE_WINDOW {::dmtk::event " + sid + " " +
             Num(DM_EV_close) + " 0}");
      SetTakeFocusProtocol(path);
      // The content lies in a frame inside a canvas, which scrolls it when
      // the window cannot show all of it (see ::dmtk::fit).
      Script("::dmtk::scrolled " + path);
      // Return and Escape answer the window as a desktop dialog does (see
      // ::dmtk::dialogkey); the keys reach it from every widget inside.
      // A window the room from its place made smaller grows again where the
      // user moves it (see ::dmtk::moved).
      Script("bind " + path + " <Configure> {+if {\"%W\" eq \"" + path + "\"} {::dmtk::moved " +
             sid + "}}");
      for (const char* key : {"Return", "KP_Enter"})
        Script("bind " + path + " <" + key + "> {::dmtk::dialogkey " + sid + " return %W}");
      Script("bind " + path + " <Escape> {::dmtk::dialogkey " + sid + " escape %W}");
      container = true;
      break;
    case DMC_groupbox:
      if (Str(id, DMA_text).empty())
        Eval({"frame", path}, &ok);
      else
        Eval({"labelframe", path}, &ok);
      container = true;
      host = FlagOf(id, ".windowhost");
      break;
    case DMC_pushbutton:
      Eval({"button", path, "-command", "::dmtk::event " + sid + " " + Num(DM_EV_select) + " 0"},
           &ok);
      // What the button does, shown while the pointer rests on it (the
      // dialog's "tooltip"); the text is a variable's value, never a script.
      if (const DM_Attribute tipAttr = UserAttribute(id, ".tooltip"))
        if (const std::string tip = Str(id, tipAttr); ok && !tip.empty()) {
          Tcl_SetVar2(v.interp, "::dmtk::hints", path.c_str(), tip.c_str(), TCL_GLOBAL_ONLY);
          Script("bind " + path + " <Enter> {+::dmtk::hint %W}");
          Script("bind " + path + " <Leave> {+::dmtk::unhint}");
          Script("bind " + path + " <ButtonPress> {+::dmtk::unhint}");
        }
      break;
    case DMC_checkbox:
      Eval({"checkbutton", path, "-variable", "::dmtk::v(" + sid + ")", "-command",
            "::dmtk::check " + sid},
           &ok);
      break;
    case DMC_radiobutton:
      Eval({"radiobutton", path, "-variable", "::dmtk::v(" + sid + ")", "-value", "1", "-command",
            "::dmtk::check " + sid},
           &ok);
      break;
    case DMC_edittext:
      if (Flag(id, DMA_multiline)) {
        Eval({"text", path, "-height", "12", "-width", "60", "-wrap", "none", "-undo", "0"}, &ok);
        Script("bind " + path + " <KeyRelease> {::dmtk::content " + sid + "}");
        Script("bind " + path + " <ButtonRelease-1> {::dmtk::content " + sid + "}");
        Script("bind " + path + " <FocusIn> {::dmtk::editstart " + sid + "}");
        Script("bind " + path + " <FocusOut> {::dmtk::modified " + sid + "}");
        break;
      }
      Eval({"entry", path}, &ok);
      Script("bind " + path + " <ButtonRelease-1> {::dmtk::content " + sid + "}");
      Script("bind " + path + " <KeyRelease> {::dmtk::content " + sid + "}");
      Script("bind " + path + " <FocusIn> {::dmtk::editstart " + sid + "}");
      Script("bind " + path + " <Return> {::dmtk::enter " + sid + "}");
      Script("bind " + path + " <FocusOut> {::dmtk::modified " + sid + "}");
      Script("bind " + path + " <Enter> {::dmtk::tip %W}");
      Script("bind " + path + " <Leave> {::dmtk::untip}");
      break;
    case DMC_statictext:
      if (IsSlider(id)) {
        // A slider: the model's current value between its minimum and
        // maximum; moving it writes the value and queues `changed`.
        // A position that is no value of its own shows no number.
        const DM_Attribute shows = UserAttribute(id, ".showvalue");
        const bool number = !shows || Flag(id, shows, true);
        Eval({"scale", path, "-orient", "horizontal", "-showvalue", number ? "1" : "0",
              "-resolution", "1", "-length", "160", "-highlightthickness", "0", "-variable",
              "::dmtk::s(" + sid + ")", "-command", "::dmtk::slide " + sid},
             &ok);
        slider = true;
        break;
      }
      Eval({"label", path, "-anchor", "w"}, &ok);
      break;
    case DMC_image:
      // An image with a select rule or a callback is a button of a tool bar.
      if (DM_GetEventMask(id) & DM_EV_select) {
        Eval({"button", path, "-command", "::dmtk::event " + sid + " " + Num(DM_EV_select) + " 0"},
             &ok);
        button = true;
        break;
      }
      Eval({"label", path, "-anchor", "w"}, &ok);
      break;
    case DMC_listbox:
      Eval({"listbox", path, "-exportselection", "0", "-height", "6", "-selectmode",
            Flag(id, DMA_multisel) ? "multiple" : "browse"},
           &ok);
      Script("bind " + path + " <ButtonRelease-1> {::dmtk::listselect " + sid + " %y " +
             Num(DM_EV_select) + "}");
      Script("bind " + path + " <Double-Button-1> {::dmtk::listselect " + sid + " %y " +
             Num(DM_EV_dbselect) + "}");
      // The release that ends a double click selects nothing: the double
      // click may have refilled the list (a folder entered), and the entry
      // under the pointer then is another one.
      Script("bind " + path + " <Double-ButtonRelease-1> {break}");
      if (!Flag(id, DMA_multisel))
        for (const char* key : {"Up", "Down", "Prior", "Next", "Control-Home", "Control-End"})
          Script("bind " + path + " <" + key + "> {after idle {::dmtk::listkey " + sid + " %W " +
                 Num(DM_EV_select) + "}}");
      break;
    case DMC_optionmenu:
      Eval({"ttk::combobox", path, "-state", "readonly"}, &ok);
      Script("bind " + path + " <<ComboboxSelected>> {::dmtk::combo " + sid + "}");
      break;
    case DMC_tablefield:
      Eval({"frame", path}, &ok);
      break;
    case DMC_canvas: {
      // A visual that GLX can draw into, where the display offers one.  The
      // frame has no background: Tk would paint it over the whole frame
      // once an uncovering (a window closed over it) has shown the picture
      // again, and the canvas would stay blank until the display drew anew.
      if (v.glxVisual)
        Eval({"frame", path, "-background", "", "-takefocus", "1", "-visual",
              Num(static_cast<std::int64_t>(v.glxVisual)), "-colormap", "new"},
             &ok);
      if (!v.glxVisual || !ok) Eval({"frame", path, "-background", "", "-takefocus", "1"}, &ok);
      const std::string m = "::dmtk::canvas " + sid + " ";
      auto bindMouse = [&](const std::string& event, DM_UInt message) {
        Script("bind " + path + " " + event + " {" + m + Num(message) + " %s %x %y %b}");
      };
      bindMouse("<ButtonPress>", 0);  // the button picks the message
      bindMouse("<ButtonRelease>", 1);
      bindMouse("<Double-ButtonPress>", 2);
      bindMouse("<Motion>", DM_MSG_MOUSEMOVE);
      Script("bind " + path + " <KeyPress> {::dmtk::key " + sid + " %N %A}");
      Script("bind " + path + " <Enter> {::dmtk::hoverfocus %W}");
      Script("bind " + path + " <ButtonPress> {+focus %W}");
      Script("bind " + path + " <Expose> {::dmtk::expose " + sid + "}");
      Script("bind " + path + " <Configure> {::dmtk::resize " + sid + " %w %h}");
      break;
    }
    default:
      return;  // menus go into the menu bar; timers, texts ... have no widget
  }
  if (!ok) return;
  Widget w{path, cls, cls == DMC_edittext && Flag(id, DMA_multiline), slider, button, host};
  v.widgets[id] = w;
  if (host) v.hosts.push_back(id);
  ++v.syncing;
  if (cls == DMC_pushbutton || cls == DMC_checkbox || cls == DMC_radiobutton ||
      cls == DMC_statictext || cls == DMC_image || (cls == DMC_groupbox && container))
    ConfigureText(id, w);
  ConfigureContent(id, w);
  ConfigureActive(id, w);
  ConfigureSensitive(id, w);
  ConfigureColour(id, w);
  ConfigureSize(id, w);
  ConfigurePicture(id, w);
  ConfigureSlider(id, w);
  --v.syncing;
  if (cls == DMC_canvas) {
    // The display's window behind the canvas: its swaps are shown here.
    void* data = nullptr;
    if (DM_GetToolkitData(id, DMA_WinHandle, &data) && data) {
      if (auto* native = static_cast<KglWindow*>(static_cast<DM_ToolkitWindow*>(data)->native))
        v.canvases[native] = id;
    } else {
      DropErrors();
    }
  }
  if (container) {
    const std::set<DM_ID> foot = cls == DMC_window ? FootButtons(id) : std::set<DM_ID>();
    for (DM_ID child : Children(id))
      Build(child, foot.count(child) ? path + ".foot" : ChildParent(child, w));
    Repack(id);
    if (cls == DMC_window) BuildMenuBar(id);
  }
}

// The children of a container in the order they are shown: those the
// program placed by pixels (posraster off, a y below the top) first, by
// their y (lines of a message added below its buttons stand above them),
// then the others in their order.
std::vector<DM_ID> ShownOrder(DM_ID container) {
  std::vector<std::pair<std::int64_t, DM_ID>> placed;
  std::vector<DM_ID> rest;
  for (DM_ID child : Children(container)) {
    const std::int64_t y = Int(child, DMA_y);
    if (y > 0 && !Flag(child, DMA_posraster, true))
      placed.emplace_back(y, child);
    else
      rest.push_back(child);
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DM_ID> out;
  for (const auto& p : placed) out.push_back(p.second);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Packs `shown` (visible widgets, in their order) into the frame `inner`,
// one below the other; push buttons (and image buttons) that follow each
// other stand side by side instead (button bars, colour swatches), in row
// frames of the frame's own that wrap them to their width.  A canvas takes
// the space that is left: what follows it is packed from the bottom up, so
// it stays below the canvas.  `toolBar`: images stand side by side too.
void PackInto(const std::string& inner, const std::vector<const Widget*>& shown, bool toolBar) {
  // Row frames of an earlier packing first leave it, so the rows take their
  // places in order again.
  for (int k = 1;; ++k) {
    const std::string old = inner + ".row" + Num(k);
    if (Eval({"winfo", "exists", old}) != "1") break;
    Eval({"pack", "forget", old});
    Eval({"unset", "-nocomplain", "::dmtk::flowkids(" + old + ")"});
  }
  // The shown children as units to pack: a widget, or a row of buttons.
  struct Unit {
    std::vector<const Widget*> widgets;
    bool buttons = false;
  };
  std::vector<Unit> units;
  for (const Widget* w : shown) {
    const bool pushbutton =
        w->cls == DMC_pushbutton || w->button || (toolBar && w->cls == DMC_image);
    if (pushbutton && !units.empty() && units.back().buttons) {
      units.back().widgets.push_back(w);
      continue;
    }
    units.push_back({{w}, pushbutton});
  }
  // A canvas, or a group box that holds a window, takes the space left.
  auto fills = [](const Widget* w) { return w->cls == DMC_canvas || IsHost(w); };
  std::size_t canvas = units.size();
  for (std::size_t k = 0; k < units.size(); ++k)
    if (!units[k].buttons && fills(units[k].widgets[0])) {
      canvas = k;
      break;
    }
  int rows = 0;
  auto pack = [&](const Unit& u, const char* side) {
    const Widget* w = u.widgets[0];
    if (u.buttons) {
      const std::string row = inner + ".row" + Num(++rows);
      if (Eval({"winfo", "exists", row}) != "1") Eval({"frame", row});
      Eval({"pack", row, "-side", side, "-anchor", "w", "-fill", "x", "-padx", "2", "-pady", "1"});
      // The buttons wrap to the row's width (::dmtk::flow), each above the
      // row frame made after it, so the frame does not hide it.
      std::vector<std::string> words{"::dmtk::flow", row};
      for (const Widget* b : u.widgets) words.push_back(b->path);
      Eval(words);
    } else if (fills(w)) {
      Eval({"pack", w->path, "-in", inner, "-side", side, "-fill", "both", "-expand", "1"});
    } else if (w->cls == DMC_groupbox || w->cls == DMC_tablefield || w->cls == DMC_listbox ||
               w->cls == DMC_edittext || w->slider) {
      Eval(
          {"pack", w->path, "-in", inner, "-side", side, "-fill", "x", "-padx", "2", "-pady", "1"});
    } else {
      Eval({"pack", w->path, "-in", inner, "-side", side, "-anchor", "w", "-padx", "2", "-pady",
            "1"});
    }
  };
  for (std::size_t k = 0; k < canvas; ++k) pack(units[k], "top");
  for (std::size_t k = units.size(); k-- > canvas + 1;) pack(units[k], "bottom");
  if (canvas < units.size()) pack(units[canvas], "top");
}

// Whether the program places the child by pixels (posraster off, a y below
// the top of its container).
bool PlacedByPixels(DM_ID child) {
  return Int(child, DMA_y) > 0 && !Flag(child, DMA_posraster, true);
}

// A group box whose shown children the program all places by pixels (a
// chart: labels, bars and values in rows) keeps their places: each child
// stands at its x and y, and the box asks for the size they take.
void PlaceInto(const std::string& inner,
               const std::vector<std::pair<DM_ID, const Widget*>>& shown) {
  std::int64_t right = 1, bottom = 1;
  for (const auto& [id, w] : shown) {
    const std::int64_t x = std::max<std::int64_t>(0, Int(id, DMA_x)), y = Int(id, DMA_y);
    Eval({"place", w->path, "-in", inner, "-x", Num(x), "-y", Num(y)});
    right = std::max<std::int64_t>(right, x + IntOf(Eval({"winfo", "reqwidth", w->path})));
    bottom = std::max<std::int64_t>(bottom, y + IntOf(Eval({"winfo", "reqheight", w->path})));
  }
  // A labelled box's size holds its label and border too (place does not
  // propagate): its children stand below the label.
  std::int64_t extraW = 0, extraH = 0;
  if (Eval({"winfo", "class", inner}) == "Labelframe") {
    const std::int64_t border = IntOf(Eval({inner, "cget", "-borderwidth"}));
    extraW = 2 * border;
    extraH =
        2 * border + IntOf(Eval({"font", "metrics", Eval({inner, "cget", "-font"}), "-linespace"}));
  }
  Eval(
      {inner, "configure", "-width", Num(right + 4 + extraW), "-height", Num(bottom + 4 + extraH)});
}

// Packs the visible children of a container in their order (see PackInto).
// A window's children of sections stand in the tabs of a notebook, which
// stands where the first of them comes; a tab whose children are all hidden
// is hidden too, and shows again with them.
void Repack(DM_ID container) {
  const Widget* c = WidgetOf(container);
  if (!c) return;
  const std::string inner = Inner(*c);
  bool toolBar = c->cls == DMC_groupbox;
  for (DM_ID child : Children(container)) toolBar = toolBar && Class(child) == DMC_image;
  // A window's command buttons stand in its foot (see FootButtons).
  const std::string foot = c->cls == DMC_window ? c->path + ".foot" : std::string();
  const std::string nb = inner + ".nb";
  const Widget notebook{nb, DMC_groupbox};
  bool notebookPlaced = false;
  std::vector<const Widget*> shown, footButtons;
  std::vector<std::pair<DM_ID, const Widget*>> placed;  // shown children placed by pixels
  bool allPlaced = c->cls == DMC_groupbox;
  std::map<std::string, std::vector<const Widget*>> tabs;  // tab frame -> its shown children
  for (DM_ID child : ShownOrder(container)) {
    const Widget* w = WidgetOf(child);
    if (!w || w->cls == DMC_window) continue;
    Eval({"pack", "forget", w->path});
    Eval({"place", "forget", w->path});
    const std::string tab = w->path.substr(0, w->path.rfind('.'));
    const bool inTab = !foot.empty() && tab.compare(0, nb.size() + 1, nb + ".") == 0;
    if (inTab && !notebookPlaced) {
      shown.push_back(&notebook);
      notebookPlaced = true;
    }
    if (!Flag(child, DMA_visible, true)) continue;
    if (inTab) {
      tabs[tab].push_back(w);
    } else if (!foot.empty() && w->path.compare(0, foot.size() + 1, foot + ".") == 0) {
      footButtons.push_back(w);
    } else {
      shown.push_back(w);
      if (PlacedByPixels(child))
        placed.emplace_back(child, w);
      else
        allPlaced = false;
    }
  }
  if (Eval({"winfo", "exists", nb}) == "1") Eval({"pack", "forget", nb});
  if (allPlaced && !placed.empty() && !notebookPlaced)
    PlaceInto(inner, placed);
  else
    PackInto(inner, shown, toolBar);
  if (notebookPlaced)
    for (const std::string& tab : Words(Eval({nb, "tabs"}))) {
      const auto found = tabs.find(tab);
      PackInto(tab, found == tabs.end() ? std::vector<const Widget*>() : found->second, false);
      if (found == tabs.end())
        Eval({nb, "hide", tab});
      else
        Eval({nb, "add", tab});
    }
  if (!foot.empty() && Eval({"winfo", "exists", foot}) == "1") {
    Eval({"unset", "-nocomplain", "::dmtk::flowkids(" + foot + ")"});
    std::vector<std::string> words{"::dmtk::flow", foot};
    for (const Widget* b : footButtons) words.push_back(b->path);
    Eval(words);
    if (footButtons.empty())
      Eval({"grid", "remove", foot});
    else
      Eval({"grid", foot, "-row", "2", "-column", "0", "-columnspan", "2", "-sticky", "ew"});
  }
  if (const DM_ID window = WindowOf(container)) g_view->dirtyFits.insert(window);
}

void AddMenuEntries(DM_ID menu, const std::string& path) {
  bool any = false;
  for (DM_ID item : Children(menu)) {
    const DM_Class cls = Class(item);
    if (!Flag(item, DMA_visible, true)) continue;
    std::string label = Str(item, DMA_text);
    if (label.empty()) label = Str(item, DMA_label);
    const std::string state = Flag(item, DMA_sensitive, true) ? "normal" : "disabled";
    if (cls == DMC_menu) {
      const std::string sub = path + ".m" + Num(item);
      Eval({"menu", sub, "-tearoff", "0"});
      AddMenuEntries(item, sub);
      Eval({path, "add", "cascade", "-label", label, "-menu", sub, "-state", state});
      any = true;
    } else if (cls == DMC_menuitem) {
      // An item's shortcut (the dialog's "accelerator", a letter taken with
      // Control) stands beside its text.
      std::string shortcut;
      if (const DM_Attribute a = UserAttribute(item, ".accelerator")) {
        const std::string key = Str(item, a);
        if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
          shortcut =
              "Ctrl+" +
              std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
      }
      Eval({path, "add", "command", "-label", label, "-state", state, "-accelerator", shortcut,
            "-command", "::dmtk::event " + Num(item) + " " + Num(DM_EV_select) + " 0"});
      any = true;
    }
  }
  // A drop-down menu without entries (no steps to undo yet) says so rather
  // than posting an empty strip.
  if (!any && Class(menu) == DMC_menu)
    Eval({path, "add", "command", "-label", "(empty)", "-state", "disabled"});
}

void BuildMenuBar(DM_ID window) {
  const Widget* w = WidgetOf(window);
  if (!w) return;
  const std::string bar = w->path + ".mb";
  Eval({"destroy", bar});
  bool any = false;
  for (DM_ID c : Children(window)) any = any || Class(c) == DMC_menu;
  if (!any) {
    Eval({w->path, "configure", "-menu", ""});
    return;
  }
  Eval({"menu", bar, "-tearoff", "0"});
  AddMenuEntries(window, bar);
  Eval({w->path, "configure", "-menu", bar});
  Eval({"::dmtk::bar", w->path});
  // The window widens to the menu bar's one line.
  if (Flag(window, DMA_visible)) g_view->dirtyFits.insert(window);
}

void FlushMenus() {
  std::set<DM_ID> dirty;
  dirty.swap(g_view->dirtyMenus);
  for (DM_ID window : dirty) BuildMenuBar(window);
}

// Containers whose children moved by pixels show them in their new order.
void FlushPacks() {
  std::set<DM_ID> dirty;
  dirty.swap(g_view->dirtyPacks);
  for (DM_ID container : dirty) Repack(container);
}

// Open windows whose content changed grow to it.
void FlushFits() {
  std::set<DM_ID> dirty;
  dirty.swap(g_view->dirtyFits);
  for (DM_ID window : dirty)
    if (Flag(window, DMA_visible)) FitWindow(window, false);
}

// Forgets the widget of `id` and of everything inside it.
void Forget(const std::string& path) {
  View& v = *g_view;
  for (auto it = v.widgets.begin(); it != v.widgets.end();) {
    const std::string& p = it->second.path;
    if (p == path || p.compare(0, path.size() + 1, path + ".") == 0) {
      for (auto c = v.canvases.begin(); c != v.canvases.end();)
        c = c->second == it->first ? v.canvases.erase(c) : std::next(c);
      v.editStart.erase(it->first);
      v.grids.erase(it->first);
      v.dirtyTables.erase(it->first);
      ForgetPicture(it->first);
      it = v.widgets.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------
// Showing a display window's picture in its canvas frame.

void Present(DM_ID canvas, KglWindow* native) {
  View& v = *g_view;
  const Widget* w = WidgetOf(canvas);
  if (!w) return;
  Tk_Window main = Tk_MainWindow(v.interp);
  if (!main) return;
  Tk_Window tkw = Tk_NameToWindow(v.interp, w->path.c_str(), main);
  if (!tkw || !Tk_IsMapped(tkw)) return;
  int width = 0, height = 0;
  if (kglGetClientSize(native, &width, &height) != KGL_OK) return;
  const int cw = std::min(width, Tk_Width(tkw)), ch = std::min(height, Tk_Height(tkw));
  if (cw < 1 || ch < 1) return;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  if (kglReadBuffer(native, KGL_FRONT, rgba.data(), rgba.size()) != KGL_OK) return;
  Display* display = Tk_Display(tkw);
  Visual* visual = Tk_Visual(tkw);
  if (visual->c_class != TrueColor && visual->c_class != DirectColor) return;
  XImage* image =
      XCreateImage(display, visual, static_cast<unsigned>(Tk_Depth(tkw)), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(cw), static_cast<unsigned>(ch), 32, 0);
  if (!image) return;
  image->data =
      static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * ch));
  if (!image->data) {
    XDestroyImage(image);
    return;
  }
  auto shift = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  auto scale = [](unsigned char c, unsigned long mask, int s) {
    const unsigned long max = mask >> s;
    return ((static_cast<unsigned long>(c) * max + 127) / 255) << s;
  };
  const int rs = shift(visual->red_mask), gs = shift(visual->green_mask),
            bs = shift(visual->blue_mask);
  // The read-back runs from the bottom row up.
  for (int y = 0; y < ch; ++y) {
    const unsigned char* row = rgba.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
    for (int x = 0; x < cw; ++x) {
      const unsigned char* p = row + x * 4;
      XPutPixel(image, x, y,
                scale(p[0], visual->red_mask, rs) | scale(p[1], visual->green_mask, gs) |
                    scale(p[2], visual->blue_mask, bs));
    }
  }
  if (!v.gc) v.gc = XCreateGC(display, Tk_WindowId(tkw), 0, nullptr);
  XPutImage(display, Tk_WindowId(tkw), v.gc, image, 0, 0, 0, 0, static_cast<unsigned>(cw),
            static_cast<unsigned>(ch));
  XDestroyImage(image);
  XFlush(display);
}

void SwapHook(KglWindow* window, void*) {
  if (!g_view) return;
  auto it = g_view->canvases.find(window);
  if (it != g_view->canvases.end()) Present(it->second, window);
}

// ---------------------------------------------------------------------------
// The model's notifications.

void Changed(DM_ID id, DM_Attribute attr, void*) {
  View& v = *g_view;
  if (v.syncing) {
    // The view's own write into the model: the widget already shows it.
    if (attr == DMA_content || attr == DMA_startsel || attr == DMA_endsel) return;
  }
  const Widget* found = WidgetOf(id);
  if (!found) {
    const DM_Class cls = Class(id);
    if (cls == DMC_window && attr == DMA_visible && Flag(id, DMA_visible)) {
      Build(id, "");
      if (const Widget* w = WidgetOf(id)) ShowWindow(id, *w);
    } else if (cls == DMC_menu || cls == DMC_menuitem) {
      if (DM_ID window = WindowOf(id); window && WidgetOf(window)) v.dirtyMenus.insert(window);
    }
    return;
  }
  const Widget w = *found;
  if (w.cls != DMC_window && (attr == DMA_text || attr == DMA_content || attr == DMA_visible ||
                              attr == DMA_width || attr == DMA_height || attr == DMA_itemcount ||
                              attr == DMA_rowcount || attr == DMA_colcount || attr == DMA_picture))
    if (const DM_ID window = WindowOf(id)) v.dirtyFits.insert(window);
  if (w.cls == DMC_tablefield) {
    // Cells, their attributes, the selection and the row count are shown
    // again once, before the view next waits.
    if (attr == DMA_content || attr == DMA_rowcount || attr == DMA_colcount || attr == DMA_active ||
        attr == DMA_sensitive || attr == DMA_editable || attr == DMA_bgc || attr == DMA_rowheader ||
        attr == DMA_colheader || attr == DMA_text)
      v.dirtyTables.insert(id);
    // The program gives a table the focus (the user chose its rows
    // elsewhere): a tab that holds it comes forward.
    if (attr == DMA_focus && Flag(id, DMA_focus)) ShowTabOf(w.path);
    if (attr != DMA_visible) return;
  }
  ++v.syncing;
  switch (attr) {
    case DMA_visible:
      if (w.cls == DMC_window)
        ShowWindow(id, w);
      else
        Repack(Parent(id));
      break;
    case DMA_title:
      if (w.cls == DMC_window) SetTitle(id, w);
      break;
    case DMA_text:
      if (w.cls == DMC_optionmenu || w.cls == DMC_tablefield)
        ConfigureContent(id, w);
      else if (w.cls != DMC_window && w.cls != DMC_edittext && w.cls != DMC_listbox &&
               w.cls != DMC_canvas)
        ConfigureText(id, w);
      if (w.cls == DMC_image && !g_view->pictured.count(id)) ConfigurePicture(id, w);
      break;
    case DMA_content:
    case DMA_itemcount:
    case DMA_rowcount:
    case DMA_colcount:
      ConfigureContent(id, w);
      break;
    case DMA_active:
    case DMA_activeitem:
      ConfigureActive(id, w);
      // Radio buttons switch their siblings off without telling.
      if (w.cls == DMC_radiobutton)
        for (DM_ID sib : Children(Parent(id)))
          if (const Widget* s = WidgetOf(sib); s && s->cls == DMC_radiobutton)
            ConfigureActive(sib, *s);
      break;
    case DMA_sensitive:
    case DMA_editable:
      ConfigureSensitive(id, w);
      break;
    case DMA_bgc:
    case DMA_fgc:
      ConfigureColour(id, w);
      break;
    case DMA_child:
      // Children moved among each other (DM_PlaceAfter).
      Repack(id);
      break;
    case DMA_width:
    case DMA_height:
    case DMA_x:
    case DMA_y:
    case DMA_xleft:
    case DMA_ytop:
    case DMA_posraster:
    case DMA_sizeraster:
      ConfigureSize(id, w);
      // The order of the shown children follows their y (see ShownOrder).
      if (w.cls != DMC_window && (attr == DMA_y || attr == DMA_ytop || attr == DMA_posraster))
        if (const DM_ID parent = Parent(id); WidgetOf(parent)) v.dirtyPacks.insert(parent);
      break;
    case DMA_picture:
      ConfigurePicture(id, w);
      break;
    case DMA_startsel:
    case DMA_endsel:
    case DMA_focus:
      ConfigureSelection(id, w);
      break;
    case DMA_multisel:
      if (w.cls == DMC_listbox)
        Eval({w.path, "configure", "-selectmode", Flag(id, DMA_multisel) ? "multiple" : "browse"});
      break;
    default:
      if (w.cls == DMC_image || w.cls == DMC_pushbutton)
        if (const DM_Attribute file = PictureFileAttribute(id); file && attr == file)
          ConfigurePicture(id, w);
      if (w.slider && attr >= DMA_user &&
          (attr == UserAttribute(id, ".curvalue") || attr == UserAttribute(id, ".minvalue") ||
           attr == UserAttribute(id, ".maxvalue")))
        ConfigureSlider(id, w);
      break;
  }
  --v.syncing;
}

void Created(DM_ID id, void*) {
  const DM_Class cls = Class(id);
  const DM_ID parent = Parent(id);
  if (cls == DMC_menu || cls == DMC_menuitem) {
    if (DM_ID window = WindowOf(id); window && WidgetOf(window)) g_view->dirtyMenus.insert(window);
    return;
  }
  const Widget* p = WidgetOf(parent);
  if (!p || cls == DMC_window) return;
  // Into the parent's inner frame, as Build puts the children it finds: a
  // window's own frame holds only the scrolling canvas (by grid), so a
  // widget made there could never be packed and stayed unseen.
  Build(id, ChildParent(id, *p));
  Repack(parent);
}

void Destroyed(DM_ID id, void*) {
  View& v = *g_view;
  if (id == 0) {
    for (const auto& [obj, w] : v.widgets)
      if (w.cls == DMC_window) Eval({"destroy", w.path});
    v.widgets.clear();
    v.canvases.clear();
    v.dirtyMenus.clear();
    v.editStart.clear();
    v.grids.clear();
    v.dirtyTables.clear();
    for (DM_ID pictured : v.pictured) Eval({"image", "delete", "::dmtk::pic" + Num(pictured)});
    v.pictured.clear();
    v.userAttrs.clear();
    v.dirtyFits.clear();
    v.dirtyPacks.clear();
    v.placed.clear();
    v.sizes.clear();
    v.openedModels.clear();
    v.asked.clear();
    v.mainWindow = 0;
    v.embedded.clear();
    v.frames.clear();
    v.growHosts.clear();
    v.hosts.clear();
    v.unchecked.clear();
    v.grabbed = 0;
    v.lastShown = 0;
    return;
  }
  const DM_Class cls = Class(id);
  if (cls == DMC_menu || cls == DMC_menuitem) {
    if (DM_ID window = WindowOf(id); window && window != id && WidgetOf(window))
      v.dirtyMenus.insert(window);
  }
  const Widget* w = WidgetOf(id);
  if (!w) return;
  const std::string path = w->path;
  Eval({"destroy", path});
  Forget(path);
  v.dirtyMenus.erase(id);
  v.dirtyFits.erase(id);
  v.dirtyPacks.erase(id);
  v.placed.erase(id);
  v.sizes.erase(id);
  v.openedModels.erase(id);
  v.asked.erase(id);
  if (v.mainWindow == id) v.mainWindow = 0;
  // Windows and hosts that went with it.
  for (auto it = v.embedded.begin(); it != v.embedded.end();) {
    if (WidgetOf(it->first) && WidgetOf(it->second)) {
      ++it;
      continue;
    }
    if (const Widget* host = WidgetOf(WindowOf(it->second)))
      Tcl_UnsetVar2(v.interp, "::dmtk::hosting", host->path.c_str(), TCL_GLOBAL_ONLY);
    it = v.embedded.erase(it);
  }
  for (auto it = v.frames.begin(); it != v.frames.end();)
    it = !WidgetOf(*it) ? v.frames.erase(it) : std::next(it);
  v.hosts.erase(
      std::remove_if(v.hosts.begin(), v.hosts.end(), [](DM_ID h) { return !WidgetOf(h); }),
      v.hosts.end());
  v.unchecked.erase(id);
  v.growHosts.erase(id);
  if (v.grabbed == id) v.grabbed = 0;
  if (v.lastShown == id) v.lastShown = 0;
}

void TimerDone(ClientData data) { *static_cast<bool*>(data) = true; }

DM_Boolean Wait(DM_Int timeout, void*) {
  FlushMenus();
  FlushTables();
  FlushPacks();
  FlushFits();
  SyncModal();
  CheckFrames();
  if (Tk_GetNumMainWindows() < 1) return DM_FALSE;
  if (timeout == 0) {
    Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
  } else if (timeout < 0) {
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
  } else {
    bool done = false;
    Tcl_TimerToken token = Tcl_CreateTimerHandler(timeout, TimerDone, &done);
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
    if (!done) Tcl_DeleteTimerHandler(token);
  }
  // What else is pending, without waiting (bounded: a flood of motion
  // events must not keep the model from its queue).
  for (int k = 0; k < 256 && Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT); ++k) {
  }
  FlushMenus();
  FlushTables();
  FlushPacks();
  FlushFits();
  SyncModal();
  CheckFrames();
  return Tk_GetNumMainWindows() > 0 ? DM_TRUE : DM_FALSE;
}

// ---------------------------------------------------------------------------
// Commands of the widgets' bindings: they feed the model's queue.

bool ArgId(Tcl_Interp* in, Tcl_Obj* obj, DM_ID* id) {
  Tcl_WideInt n = 0;
  if (Tcl_GetWideIntFromObj(in, obj, &n) != TCL_OK || n < 1 || n > 0xFFFFFFFFLL) return false;
  *id = static_cast<DM_ID>(n);
  return true;
}
bool ArgInt(Tcl_Interp* in, Tcl_Obj* obj, int* value) {
  return Tcl_GetIntFromObj(in, obj, value) == TCL_OK;
}

// ::dmtk::event id bit index
void EndFocusedEdit();

// ::dmtk::keyboardfree: whether the program may take the keyboard, 1 while
// it is in a window of the program or in none (no window, the root, or the
// window manager's own window that holds it for no one), 0 while a window of
// another program has it.
int CmdKeyboardFree(ClientData, Tcl_Interp* in, int, Tcl_Obj* const[]) {
  bool free = false;
  if (Tk_Window main = Tk_MainWindow(in)) {
    Display* display = Tk_Display(main);
    Tk_ErrorHandler errors = Tk_CreateErrorHandler(display, -1, -1, -1, nullptr, nullptr);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    free = focus == None || focus == PointerRoot;
    const Window root = RootWindow(display, Tk_ScreenNumber(main));
    // The window manager's check window (on the root's
    // _NET_SUPPORTING_WM_CHECK).
    Window manager = None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (type == XA_WINDOW && format == 32 && count == 1)
        manager = *reinterpret_cast<Window*>(data);
      XFree(data);
    }
    for (Window w = focus; !free && w != None;) {
      if (w == root || w == manager || Tk_IdToWindow(display, w)) {
        free = true;
        break;
      }
      Window top = None, parent = None, *children = nullptr;
      unsigned int n = 0;
      if (!XQueryTree(display, w, &top, &parent, &children, &n)) break;
      if (children) XFree(children);
      w = parent == top ? None : parent;
    }
    Tk_DeleteErrorHandler(errors);
  }
  Tcl_SetObjResult(in, Tcl_NewBooleanObj(free));
  return TCL_OK;
}

int CmdEvent(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int bit = 0, index = 0;
  if (objc != 4 || !ArgId(in, objv[1], &id) || !ArgInt(in, objv[2], &bit) ||
      !ArgInt(in, objv[3], &index))
    return TCL_ERROR;
  if (!TakesInput(id)) return TCL_OK;
  // A button clicked takes no focus: the field being typed in ends its edit
  // first, so that the value typed last counts for what the button does.
  if (static_cast<DM_UInt>(bit) == DM_EV_select) EndFocusedEdit();
  if (!DM_QueueEvent(id, static_cast<DM_UInt>(bit), index)) DropErrors();
  return TCL_OK;
}

// ::dmtk::check id: the button's variable asks for the other state; the
// model decides (the variable shows the model again until it has).
int CmdCheck(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  const char* asked = Tcl_GetVar2(in, "::dmtk::v", Num(id).c_str(), TCL_GLOBAL_ONLY);
  const bool on = asked && std::strcmp(asked, "1") == 0;
  Tcl_SetVar2(in, "::dmtk::v", Num(id).c_str(), Flag(id, DMA_active) ? "1" : "0", TCL_GLOBAL_ONLY);
  if (!DM_QueueEvent(id, on ? DM_EV_activate : DM_EV_deactivate, 0)) DropErrors();
  if (!DM_QueueEvent(id, DM_EV_select, 0)) DropErrors();
  return TCL_OK;
}

std::string EntryText(DM_ID id) {
  const Widget* w = WidgetOf(id);
  if (w && w->multiline) return Eval({w->path, "get", "1.0", "end-1c"});
  return w ? Eval({w->path, "get"}) : std::string();
}

// The widget's selection (else its cursor, both ends) as the model's byte
// offsets into `text`.
void WidgetSelection(const Widget& w, const std::string& text, long* start, long* end) {
  long a = 0, b = 0;
  auto number = [](const std::string& t) { return t.empty() ? 0L : std::atol(t.c_str()); };
  if (w.multiline) {
    if (!Eval({w.path, "tag", "ranges", "sel"}).empty()) {
      a = number(Eval({w.path, "count", "-chars", "1.0", "sel.first"}));
      b = number(Eval({w.path, "count", "-chars", "1.0", "sel.last"}));
    } else {
      a = b = number(Eval({w.path, "count", "-chars", "1.0", "insert"}));
    }
  } else if (Eval({w.path, "selection", "present"}) == "1") {
    a = number(Eval({w.path, "index", "sel.first"}));
    b = number(Eval({w.path, "index", "sel.last"}));
  } else {
    a = b = number(Eval({w.path, "index", "insert"}));
  }
  *start = BytesOfChars(text, a);
  *end = BytesOfChars(text, b);
}

// ::dmtk::content id: the entry's text becomes the model's content.
int CmdContent(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  const std::string text = EntryText(id);
  ++g_view->syncing;
  if (text != Str(id, DMA_content)) {
    DM_Value v{};
    v.type = DT_string;
    v.value.string = const_cast<char*>(text.c_str());
    if (!DM_SetValue(id, DMA_content, 0, &v, 0)) DropErrors();
  }
  // The selection and the cursor follow into the model.
  if (const Widget* w = WidgetOf(id)) {
    long start = 0, end = 0;
    WidgetSelection(*w, text, &start, &end);
    for (auto [attr, value] :
         {std::pair<DM_Attribute, long>{DMA_startsel, start}, {DMA_endsel, end}}) {
      if (Int(id, attr) == value) continue;
      DM_Value v{};
      v.type = DT_integer;
      v.value.integer = static_cast<DM_Int>(value);
      if (!DM_SetValue(id, attr, 0, &v, 0)) DropErrors();
    }
  }
  --g_view->syncing;
  return TCL_OK;
}

int CmdEditStart(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  g_view->editStart[id] = Str(id, DMA_content);
  return TCL_OK;
}

// ::dmtk::modified id: the end of an edit (Return, focus out) that changed
// the text.
int CmdModified(ClientData cd, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  CmdContent(cd, in, objc, objv);
  const std::string now = Str(id, DMA_content);
  auto it = g_view->editStart.find(id);
  if (it != g_view->editStart.end() && it->second == now) return TCL_OK;
  g_view->editStart[id] = now;
  if (!DM_QueueEvent(id, DM_EV_modified, 0)) DropErrors();
  return TCL_OK;
}

// ::dmtk::enter id: Return in a one-line field ends its edit, then presses
// the button its window names as the one Return presses (".defaultbutton")
// when that button is there and sensitive; that press has the index 1 (a
// click's is 0), so a rule can tell the two apart.
int CmdEnter(ClientData cd, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  if (CmdModified(cd, in, objc, objv) != TCL_OK) return TCL_ERROR;
  DM_ID window = Parent(id);
  while (window && Class(window) != DMC_window) window = Parent(window);
  const DM_Attribute named = window ? UserAttribute(window, ".defaultbutton") : 0;
  const std::string name = named ? Str(window, named) : "";
  if (name.empty()) return TCL_OK;
  DM_ID button = DM_PathToID(window, name.c_str());
  if (!button) {
    DropErrors();
    return TCL_OK;
  }
  if (Class(button) == DMC_pushbutton && Flag(button, DMA_sensitive, true) &&
      Flag(button, DMA_visible, true) && !DM_QueueEvent(button, DM_EV_select, 1))
    DropErrors();
  return TCL_OK;
}

DM_UInt KeyFlags(int state);

void EndCellEdit(DM_ID id);

// A push button of `window` a key may press: named by `name` (a path below
// the window), shown, sensitive and (when `shown`) on the screen; 0 when
// there is none.
DM_ID KeyButton(DM_ID window, const std::string& name, bool shown = true) {
  if (name.empty()) return 0;
  const DM_ID button = DM_PathToID(window, name.c_str());
  if (!button) {
    DropErrors();
    return 0;
  }
  if (Class(button) != DMC_pushbutton || !Flag(button, DMA_sensitive, true) ||
      !Flag(button, DMA_visible, true))
    return 0;
  const Widget* w = WidgetOf(button);
  if (!w || w->button || (shown && Eval({"winfo", "viewable", w->path}) != "1")) return 0;
  return button;
}

// The Close button Escape presses in `window`: its own, else the first in
// a group box of its own (a window's row of buttons), in the window's order.
DM_ID CloseButton(DM_ID window) {
  if (DM_ID button = KeyButton(window, "PB_Close")) return button;
  for (DM_ID child : Children(window)) {
    if (Class(child) != DMC_groupbox || !Flag(child, DMA_visible, true)) continue;
    if (DM_ID button = KeyButton(child, "PB_Close")) return button;
  }
  return 0;
}

// The button Return presses in `window`: the one it names (".defaultbutton"),
// else its OK button.
DM_ID DefaultButton(DM_ID window, bool shown) {
  const DM_Attribute named = UserAttribute(window, ".defaultbutton");
  if (DM_ID button = KeyButton(window, named ? Str(window, named) : "", shown)) return button;
  for (const char* name : {"PB_Ok", "PB_OK"})
    if (DM_ID button = KeyButton(window, name, shown)) return button;
  return 0;
}

void FitWindow(DM_ID id, bool fresh);
// ::dmtk::moved id: the window's frame changed; a window made smaller by
// the room from its place that the user moved elsewhere is fitted again
// once Tk is idle (the size it asks for, as far as the new place has room).
int CmdMoved(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  View& v = *g_view;
  const auto it = v.shrunk.find(id);
  const Widget* w = WidgetOf(id);
  if (it == v.shrunk.end() || !w) return TCL_OK;
  const std::pair<int, int> at{IntOf(Eval({"winfo", "rootx", w->path})),
                               IntOf(Eval({"winfo", "rooty", w->path}))};
  if (at == it->second) return TCL_OK;
  it->second = at;
  Script("after idle {catch {::dmtk::refit " + Num(id) + "}}");
  return TCL_OK;
}
int CmdRefit(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  if (g_view->shrunk.count(id) && Flag(id, DMA_visible)) FitWindow(id, false);
  return TCL_OK;
}

// ::dmtk::dialogkey id key widget: Return or Escape pressed in the window
// `id` while `widget` has the keyboard focus, as desktop dialogs take them.
// Return presses the focused push button, else the window's default
// button; Escape the button the window names as its cancel, else its Cancel
// button, else a modal window (a message box, a question) is closed as its
// close box closes it, else its Close button is pressed, else (a window with only its OK, such as
// About) the window is closed as its close box closes it.  The main window, the workspaces'
// canvases and fields that take Return themselves (entry fields, table cells, texts) keep the key.
int CmdDialogKey(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID window = 0;
  if (objc != 4 || !ArgId(in, objv[1], &window)) return TCL_ERROR;
  View& v = *g_view;
  const std::string key = Tcl_GetString(objv[2]), target = Tcl_GetString(objv[3]);
  if (window == v.mainWindow || v.frames.count(window) || Class(window) != DMC_window ||
      !TakesInput(window) || !Flag(window, DMA_visible))
    return TCL_OK;
  // The widget's own dialog object.
  DM_ID focused = 0;
  for (const auto& [id, w] : v.widgets)
    if (w.path == target) focused = id;
  if (focused && Class(focused) == DMC_canvas) return TCL_OK;
  const std::string cls = Eval({"winfo", "class", target});
  if (key == "return") {
    // A drop-down list that is typed into takes Return; one that only
    // offers its entries does not.
    const bool typed = cls == "TCombobox" && Eval({target, "instate", "readonly"}) != "1";
    if (cls == "Entry" || cls == "TEntry" || cls == "Text" || typed || cls == "Spinbox" ||
        cls == "TSpinbox")
      return TCL_OK;
    DM_ID button = 0;
    if (cls == "Button" && focused && Class(focused) == DMC_pushbutton &&
        WindowOf(focused) == window && Flag(focused, DMA_sensitive, true))
      button = focused;
    if (!button) button = DefaultButton(window);
    if (!button) return TCL_OK;
    // The field being typed in ends its edit first, as for a click.
    EndFocusedEdit();
    if (!DM_QueueEvent(button, DM_EV_select, 0)) DropErrors();
    return TCL_OK;
  }
  if (key != "escape") return TCL_OK;
  // The button the window names as its cancel (".cancelbutton": a window
  // whose PB_Cancel does not leave it, such as a Reset), else its PB_Cancel.
  const DM_Attribute cancelNamed = UserAttribute(window, ".cancelbutton");
  DM_ID cancel = cancelNamed ? KeyButton(window, Str(window, cancelNamed)) : 0;
  if (!cancel) cancel = KeyButton(window, "PB_Cancel");
  if (cancel) {
    if (!DM_QueueEvent(cancel, DM_EV_select, 0)) DropErrors();
  } else if (DM_ModalWindow() == window) {
    if (!DM_QueueEvent(window, DM_EV_close, 0)) DropErrors();
  } else if (DM_ID close = CloseButton(window)) {
    if (!DM_QueueEvent(close, DM_EV_select, 0)) DropErrors();
  } else {
    // A window with neither Cancel nor Close (an information window with
    // only its OK) is closed as its close box closes it.
    if (!DM_QueueEvent(window, DM_EV_close, 0)) DropErrors();
  }
  return TCL_OK;
}

// The edit of the entry field or table cell that has the keyboard focus
// ends as Return ends it: a changed text queues `modified`.
void EndFocusedEdit() {
  const std::string focus = Eval({"focus"});
  if (focus.empty()) return;
  for (const auto& [id, w] : g_view->widgets) {
    if (w.cls == DMC_edittext && w.path == focus) {
      const std::string sid = Num(id);
      Tcl_Obj* words[] = {Tcl_NewStringObj("::dmtk::modified", -1),
                          Tcl_NewStringObj(sid.c_str(), -1)};
      for (Tcl_Obj* o : words) Tcl_IncrRefCount(o);
      CmdModified(nullptr, g_view->interp, 2, words);
      for (Tcl_Obj* o : words) Tcl_DecrRefCount(o);
      return;
    }
    if (w.cls == DMC_tablefield && focus.rfind(w.path + ".c", 0) == 0) {
      const DM_ID table = id;
      const auto it = g_view->grids.find(table);
      if (it != g_view->grids.end() && it->second.editing.first > 0) EndCellEdit(table);
      return;
    }
  }
}

// The table widget of `id` and the cell (row, col) when the cell is shown.
const Widget* TableCell(DM_ID id, int row, int col) {
  const Widget* w = WidgetOf(id);
  if (!w || w->cls != DMC_tablefield || row < 1 || col < 1 || row > kMaxRows || col > kMaxCols ||
      row > Int(id, DMA_rowcount) || col > Int(id, DMA_colcount))
    return nullptr;
  return w;
}
bool CellArgs(Tcl_Interp* in, int objc, Tcl_Obj* const objv[], int want, DM_ID* id, int* row,
              int* col) {
  return objc == want && ArgId(in, objv[1], id) && ArgInt(in, objv[2], row) &&
         ArgInt(in, objv[3], col);
}

// The cell entry's text becomes the cell's `.content` (editable cells only;
// another cell shows the model's text again).  Only a text the user
// changed is taken: an entry that still shows what it was last given may
// lag behind the model (the program wrote the cell and the table is not
// yet shown again), and a key that changes nothing (Tab, Shift, an arrow)
// must not write that stale text back.
void TakeCellText(DM_ID id, const Widget& w, int row, int col) {
  const std::string cell = CellPath(w, row, col);
  const std::string text = Eval({cell, "get"});
  Grid& grid = g_view->grids[id];
  const auto shown = grid.cells.find({row, col});
  if (!CellEditable(id, row, col)) {
    if (shown != grid.cells.end()) shown->second.stale = true;
    g_view->dirtyTables.insert(id);
    return;
  }
  if (shown != grid.cells.end() && !shown->second.stale && text == shown->second.text) return;
  if (text == Cell(id, row, col)) return;
  DM_Value index = CellIndex(row, col), v{};
  v.type = DT_string;
  v.value.string = const_cast<char*>(text.c_str());
  ++g_view->syncing;
  if (!DM_SetValueIndex(id, DMA_content, &index, &v, 0)) DropErrors();
  --g_view->syncing;
  if (auto it = grid.cells.find({row, col}); it != grid.cells.end()) it->second.text = text;
}

// Ends the edit of the cell being edited in `id` (Return, leaving it, a
// click elsewhere): a changed text queues `modified` with the text it held
// before.
void EndCellEdit(DM_ID id) {
  const Widget* w = WidgetOf(id);
  if (!w) return;
  Grid& grid = g_view->grids[id];
  const auto [row, col] = grid.editing;
  grid.editing = {0, 0};
  if (row < 1 || !TableCell(id, row, col)) return;
  TakeCellText(id, *w, row, col);
  const std::string now = Cell(id, row, col);
  if (now == grid.editStart) return;
  const std::string before = grid.editStart;
  if (!DM_QueueCellEvent(id, DM_EV_modified, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                         0, before.c_str()))
    DropErrors();
}

// ::dmtk::cellclick id row col state: an edit of another cell ends first,
// then the click queues `select` with the cell.
int CmdCellClick(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int row = 0, col = 0, state = 0;
  if (!CellArgs(in, objc, objv, 5, &id, &row, &col) || !ArgInt(in, objv[4], &state))
    return TCL_ERROR;
  if (!TableCell(id, row, col)) return TCL_OK;
  Grid& grid = g_view->grids[id];
  if (grid.editing != std::make_pair(row, col)) EndCellEdit(id);
  if (!DM_QueueCellEvent(id, DM_EV_select, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                         KeyFlags(state), nullptr))
    DropErrors();
  return TCL_OK;
}

// ::dmtk::celldouble id row col
int CmdCellDouble(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int row = 0, col = 0;
  if (!CellArgs(in, objc, objv, 4, &id, &row, &col)) return TCL_ERROR;
  if (TableCell(id, row, col) && !DM_QueueCellEvent(id, DM_EV_dbselect, static_cast<DM_UInt>(row),
                                                    static_cast<DM_UInt>(col), 0, nullptr))
    DropErrors();
  return TCL_OK;
}

// ::dmtk::cellstart id row col: an edit of the cell begins.
int CmdCellStart(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int row = 0, col = 0;
  if (!CellArgs(in, objc, objv, 4, &id, &row, &col)) return TCL_ERROR;
  if (!TableCell(id, row, col)) return TCL_OK;
  Grid& grid = g_view->grids[id];
  if (grid.editing == std::make_pair(row, col)) return TCL_OK;
  EndCellEdit(id);
  grid.editing = {row, col};
  grid.editStart = Cell(id, row, col);
  return TCL_OK;
}

// ::dmtk::cellcontent id row col: typing writes the cell's text.
int CmdCellContent(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int row = 0, col = 0;
  if (!CellArgs(in, objc, objv, 4, &id, &row, &col)) return TCL_ERROR;
  const Widget* w = TableCell(id, row, col);
  if (!w) return TCL_OK;
  Grid& grid = g_view->grids[id];
  if (grid.editing != std::make_pair(row, col)) {
    EndCellEdit(id);
    grid.editing = {row, col};
    grid.editStart = Cell(id, row, col);
  }
  TakeCellText(id, *w, row, col);
  return TCL_OK;
}

// Escape in the table's cell: an edit of the cell that changed its text
// ends with the text it began with, and no `modified`; whether it did (the
// key is taken).
bool CancelCellEdit(DM_ID id, int row, int col) {
  const Widget* w = TableCell(id, row, col);
  if (!w) return false;
  Grid& grid = g_view->grids[id];
  if (grid.editing != std::make_pair(row, col)) return false;
  const std::string cell = CellPath(*w, row, col);
  if (Eval({cell, "get"}) == grid.editStart && Cell(id, row, col) == grid.editStart) return false;
  grid.editing = {0, 0};
  if (CellEditable(id, row, col) && Cell(id, row, col) != grid.editStart) {
    DM_Value index = CellIndex(row, col), v{};
    v.type = DT_string;
    v.value.string = const_cast<char*>(grid.editStart.c_str());
    ++g_view->syncing;
    if (!DM_SetValueIndex(id, DMA_content, &index, &v, 0)) DropErrors();
    --g_view->syncing;
  }
  // The entry shows the model's text again.
  if (auto it = grid.cells.find({row, col}); it != grid.cells.end()) it->second.stale = true;
  g_view->dirtyTables.insert(id);
  FlushTables();
  Eval({cell, "icursor", "end"});
  // The cell keeps the focus: typing on begins a new edit.
  grid.editing = {row, col};
  grid.editStart = Cell(id, row, col);
  return true;
}

// ::dmtk::cellcancel id row col: Escape in the cell; 1 when it took back a
// changed text, else 0.  The result is set last: the scripts the edit runs
// leave theirs in the interpreter.
int CmdCellCancel(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int row = 0, col = 0;
  if (!CellArgs(in, objc, objv, 4, &id, &row, &col)) return TCL_ERROR;
  const bool taken = CancelCellEdit(id, row, col);
  Tcl_SetObjResult(in, Tcl_NewIntObj(taken ? 1 : 0));
  return TCL_OK;
}

// ::dmtk::cellmodified id row col: Return or leaving the cell.
int CmdCellModified(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int row = 0, col = 0;
  if (!CellArgs(in, objc, objv, 4, &id, &row, &col)) return TCL_ERROR;
  if (!TableCell(id, row, col)) return TCL_OK;
  Grid& grid = g_view->grids[id];
  if (grid.editing == std::make_pair(row, col)) EndCellEdit(id);
  return TCL_OK;
}

// ::dmtk::listselect id y bit
int CmdListSelect(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int y = 0, bit = 0;
  if (objc != 4 || !ArgId(in, objv[1], &id) || !ArgInt(in, objv[2], &y) ||
      !ArgInt(in, objv[3], &bit))
    return TCL_ERROR;
  const Widget* w = WidgetOf(id);
  if (!w || Items(id).empty()) return TCL_OK;
  const int index = std::atoi(Eval({w->path, "nearest", Num(y)}).c_str()) + 1;
  // The selection shows what the model holds.
  ++g_view->syncing;
  ConfigureContent(id, *w);
  --g_view->syncing;
  if (!DM_QueueEvent(id, static_cast<DM_UInt>(bit), index)) DropErrors();
  return TCL_OK;
}

int CmdCombo(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  const Widget* w = WidgetOf(id);
  if (!w) return TCL_OK;
  const int index = std::atoi(Eval({w->path, "current"}).c_str()) + 1;
  ++g_view->syncing;
  ConfigureContent(id, *w);
  --g_view->syncing;
  if (index >= 1 && !DM_QueueEvent(id, DM_EV_select, index)) DropErrors();
  return TCL_OK;
}

// Tk's state bits as the mouse-key flags of a canvas message.
DM_UInt KeyFlags(int state) {
  DM_UInt f = 0;
  if (state & ShiftMask) f |= DM_MK_SHIFT;
  if (state & ControlMask) f |= DM_MK_CONTROL;
  if (state & Button1Mask) f |= DM_MK_LBUTTON;
  if (state & Button2Mask) f |= DM_MK_MBUTTON;
  if (state & Button3Mask) f |= DM_MK_RBUTTON;
  return f;
}

// ::dmtk::canvas id kind state x y button: kind 0 press, 1 release, 2
// double press, else the message itself (motion).
int CmdCanvas(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int kind = 0, state = 0, x = 0, y = 0, button = 0;
  if (objc != 7 || !ArgId(in, objv[1], &id) || !ArgInt(in, objv[2], &kind) ||
      !ArgInt(in, objv[3], &state) || !ArgInt(in, objv[4], &x) || !ArgInt(in, objv[5], &y))
    return TCL_ERROR;
  ArgInt(in, objv[6], &button);  // "??" outside button events
  if (!TakesInput(id)) return TCL_OK;
  DM_UInt message = static_cast<DM_UInt>(kind);
  DM_UInt flags = KeyFlags(state);
  if (kind <= 2) {
    static const DM_UInt messages[3][3] = {
        {DM_MSG_LBUTTONDOWN, DM_MSG_MBUTTONDOWN, DM_MSG_RBUTTONDOWN},
        {DM_MSG_LBUTTONUP, DM_MSG_MBUTTONUP, DM_MSG_RBUTTONUP},
        {DM_MSG_LBUTTONDBLCLK, DM_MSG_MBUTTONDBLCLK, DM_MSG_RBUTTONDBLCLK}};
    static const DM_UInt masks[3] = {DM_MK_LBUTTON, DM_MK_MBUTTON, DM_MK_RBUTTON};
    if (button == 4 || button == 5) {
      // X11 reports a wheel notch as a press of button 4 (away from the
      // user) or 5; it is one wheel message of 120.
      if (kind != 0) return TCL_OK;
      const DM_UInt turn = button == 4 ? 120u : static_cast<DM_UInt>(-120) & 0xFFFFu;
      const DM_Int where = static_cast<DM_Int>((static_cast<DM_UInt>(y & 0xFFFF) << 16) |
                                               static_cast<DM_UInt>(x & 0xFFFF));
      if (!DM_QueueCanvasMessage(id, DM_MSG_MOUSEWHEEL, (turn << 16) | (flags & 0xFFFFu), where, 0))
        DropErrors();
      return TCL_OK;
    }
    if (button < 1 || button > 3) return TCL_OK;
    message = messages[kind][button - 1];
    // The state holds the buttons before the event: a press adds its
    // button, a release takes it away.
    if (kind == 1)
      flags &= ~masks[button - 1];
    else
      flags |= masks[button - 1];
  }
  const DM_Int lparam = static_cast<DM_Int>((static_cast<DM_UInt>(y & 0xFFFF) << 16) |
                                            static_cast<DM_UInt>(x & 0xFFFF));
  if (!DM_QueueCanvasMessage(id, message, flags, lparam, 0)) DropErrors();
  return TCL_OK;
}

// ::dmtk::key id keysym char
int CmdKey(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int keysym = 0;
  if (objc != 4 || !ArgId(in, objv[1], &id) || !ArgInt(in, objv[2], &keysym)) return TCL_ERROR;
  if (!TakesInput(id)) return TCL_OK;
  if (!DM_QueueCanvasMessage(id, DM_MSG_KEYDOWN, static_cast<DM_UInt>(keysym), 0, 0)) DropErrors();
  int length = 0;
  const char* text = Tcl_GetStringFromObj(objv[3], &length);
  if (length == 1 &&
      !DM_QueueCanvasMessage(id, DM_MSG_CHAR, static_cast<unsigned char>(text[0]), 0, 0))
    DropErrors();
  return TCL_OK;
}

// ::dmtk::expose id: the frame shows the last picture again, and the canvas
// function hears of it.
int CmdExpose(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  for (const auto& [native, canvas] : g_view->canvases)
    if (canvas == id) Present(id, const_cast<KglWindow*>(native));
  if (!DM_QueueCanvasMessage(id, DM_MSG_PAINT, 0, 0, 0)) DropErrors();
  return TCL_OK;
}

// ::dmtk::slide id value: the user moved a slider.
int CmdSlide(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  double value = 0;
  if (objc != 3 || !ArgId(in, objv[1], &id) || Tcl_GetDoubleFromObj(in, objv[2], &value) != TCL_OK)
    return TCL_ERROR;
  const Widget* w = WidgetOf(id);
  const DM_Attribute cur = UserAttribute(id, ".curvalue");
  if (!w || !w->slider || !cur || g_view->syncing) return TCL_OK;
  const auto n = static_cast<DM_Int>(value < 0 ? value - 0.5 : value + 0.5);
  if (Int(id, cur) == n) return TCL_OK;
  DM_Value v{};
  v.type = DT_integer;
  v.value.integer = n;
  ++g_view->syncing;
  const bool set = DM_SetValue(id, cur, 0, &v, 0);
  --g_view->syncing;
  if (!set) {
    DropErrors();
    return TCL_OK;
  }
  if (!DM_QueueEvent(id, DM_EV_changed, 0)) DropErrors();
  return TCL_OK;
}

// ::dmtk::tabshown id: the window `id` shows another tab of its sections;
// it is fitted to it (see FitWindow).
int CmdTabShown(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  if (objc != 2 || !ArgId(in, objv[1], &id)) return TCL_ERROR;
  const Widget* w = WidgetOf(id);
  if (!w || w->cls != DMC_window || !g_view->placed.count(id)) return TCL_OK;
  g_view->tabFits.insert(id);
  FitWindow(id, false);
  return TCL_OK;
}

// ::dmtk::resize id width height: a canvas frame has its size after the
// window's layout: the display's window behind it takes that size, and the
// model and its canvas function hear of it.
int CmdResize(ClientData, Tcl_Interp* in, int objc, Tcl_Obj* const objv[]) {
  DM_ID id = 0;
  int width = 0, height = 0;
  if (objc != 4 || !ArgId(in, objv[1], &id) || !ArgInt(in, objv[2], &width) ||
      !ArgInt(in, objv[3], &height))
    return TCL_ERROR;
  if (width < 2 || height < 2) return TCL_OK;  // not laid out yet
  width = std::min(width, kglMaxWindowSize());
  height = std::min(height, kglMaxWindowSize());
  for (const auto& [native, canvas] : g_view->canvases) {
    if (canvas != id) continue;
    auto* window = const_cast<KglWindow*>(native);
    int w = 0, h = 0;
    if (kglGetClientSize(window, &w, &h) == KGL_OK && w == width && h == height) return TCL_OK;
    if (kglResizeWindow(window, width, height) != KGL_OK) return TCL_OK;
  }
  if (!DM_SetShownSize(id, width, height)) DropErrors();
  // The display's window lost its picture with its old size: the canvas
  // function draws it again (a window the window manager's placement made
  // smaller would otherwise stay black).
  if (!DM_QueueCanvasMessage(id, DM_MSG_PAINT, 0, 0, 0)) DropErrors();
  return TCL_OK;
}

}  // namespace

int DMTk_SendAllowed() {
  const char* on = std::getenv("KORVEL_TEST_TK_SEND");
  return on != nullptr && std::strcmp(on, "1") == 0 ? 1 : 0;
}

int DMTk_Start(const char* display, char* error, std::size_t size) {
  auto fail = [&](const std::string& why) {
    if (error && size) std::snprintf(error, size, "%s", why.c_str());
    return 1;
  };
  if (g_view) return 0;
  if (!DM_Initialize(nullptr, nullptr, 0)) return fail("the dialog manager does not start");
  const char* name = display && *display ? display : std::getenv("DISPLAY");
  if (!name || !*name) return fail("no X display (DISPLAY is not set)");
  Tcl_Interp* in = Tcl_CreateInterp();
  const std::string argv = List({"-display", name});
  Tcl_SetVar2(in, "argv", nullptr, argv.c_str(), TCL_GLOBAL_ONLY);
  Tcl_SetVar2(in, "argc", nullptr, "2", TCL_GLOBAL_ONLY);
  if (Tcl_Init(in) != TCL_OK || Tk_Init(in) != TCL_OK) {
    std::string why = Tcl_GetStringResult(in);
    Tcl_DeleteInterp(in);
    return fail("Tk does not start: " + why);
  }
  // Without send the interpreter answers no other client of the display.
  if (!DMTk_SendAllowed() && Tcl_EvalEx(in, "rename send {}", -1, TCL_EVAL_GLOBAL) != TCL_OK) {
    std::string why = Tcl_GetStringResult(in);
    Tcl_DeleteInterp(in);
    return fail("Tk's send cannot be switched off: " + why);
  }
  Tcl_EvalEx(in, "wm withdraw .; namespace eval ::dmtk {variable v; variable s}", -1,
             TCL_EVAL_GLOBAL);
  Tcl_EvalEx(in, kScrollScript, -1, TCL_EVAL_GLOBAL);
  g_view = new View;
  g_view->interp = in;
  if (Tk_Window main = Tk_MainWindow(in)) {
    Display* x = Tk_Display(main);
    int errorBase = 0, eventBase = 0;
    if (glXQueryExtension(x, &errorBase, &eventBase)) {
      int attributes[] = {
          GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
          8,        GLX_DEPTH_SIZE,   24,           None};
      if (XVisualInfo* info = glXChooseVisual(x, Tk_ScreenNumber(main), attributes)) {
        g_view->glxVisual = info->visualid;
        XFree(info);
      }
    }
  }
  const struct {
    const char* name;
    Tcl_ObjCmdProc* proc;
  } commands[] = {{"::dmtk::event", CmdEvent},
                  {"::dmtk::check", CmdCheck},
                  {"::dmtk::content", CmdContent},
                  {"::dmtk::editstart", CmdEditStart},
                  {"::dmtk::modified", CmdModified},
                  {"::dmtk::enter", CmdEnter},
                  {"::dmtk::dialogkey", CmdDialogKey},
                  {"::dmtk::moved", CmdMoved},
                  {"::dmtk::refit", CmdRefit},
                  {"::dmtk::listselect", CmdListSelect},
                  {"::dmtk::combo", CmdCombo},
                  {"::dmtk::canvas", CmdCanvas},
                  {"::dmtk::key", CmdKey},
                  {"::dmtk::expose", CmdExpose},
                  {"::dmtk::cellclick", CmdCellClick},
                  {"::dmtk::celldouble", CmdCellDouble},
                  {"::dmtk::cellstart", CmdCellStart},
                  {"::dmtk::cellcontent", CmdCellContent},
                  {"::dmtk::cellmodified", CmdCellModified},
                  {"::dmtk::cellcancel", CmdCellCancel},
                  {"::dmtk::slide", CmdSlide},
                  {"::dmtk::tablescroll", CmdTableScroll},
                  {"::dmtk::resize", CmdResize},
                  {"::dmtk::tabshown", CmdTabShown},
                  {"::dmtk::keyboardfree", CmdKeyboardFree}};
  for (const auto& c : commands) Tcl_CreateObjCommand(in, c.name, c.proc, nullptr, nullptr);
  const DM_View view{Changed, Created, Destroyed, Wait, nullptr};
  DM_SetView(&view);
  kglSetSwapHook(SwapHook, nullptr);
  return 0;
}

void DMTk_Stop() {
  if (!g_view) return;
  DM_SetView(nullptr);
  kglSetSwapHook(nullptr, nullptr);
  Destroyed(0, nullptr);
  if (g_view->gc) {
    if (Tk_Window main = Tk_MainWindow(g_view->interp)) XFreeGC(Tk_Display(main), g_view->gc);
  }
  Tcl_DeleteInterp(g_view->interp);
  delete g_view;
  g_view = nullptr;
}

int DMTk_Running() { return g_view ? 1 : 0; }

Tcl_Interp* DMTk_Interp() { return g_view ? g_view->interp : nullptr; }

const char* DMTk_WidgetPath(DM_ID object) {
  if (!g_view) return "";
  const Widget* w = WidgetOf(object);
  g_view->pathResult = w ? w->path : "";
  return g_view->pathResult.c_str();
}

int DMTk_CanvasWindow(DM_ID canvas, void** display, unsigned long* window, unsigned long* visual) {
  if (!g_view) return 1;
  const Widget* w = WidgetOf(canvas);
  Tk_Window main = Tk_MainWindow(g_view->interp);
  if (!w || w->cls != DMC_canvas || !main) return 1;
  Tk_Window tkw = Tk_NameToWindow(g_view->interp, w->path.c_str(), main);
  if (!tkw) return 1;
  Tk_MakeWindowExist(tkw);
  if (display) *display = Tk_Display(tkw);
  if (window) *window = Tk_WindowId(tkw);
  if (visual) *visual = XVisualIDFromVisual(Tk_Visual(tkw));
  return 0;
}

void DMTk_Update() {
  if (!g_view) return;
  FlushMenus();
  FlushTables();
  FlushPacks();
  FlushFits();
  Tcl_EvalEx(g_view->interp, "update", -1, TCL_EVAL_GLOBAL);
  // Frames mapped now are checked against the screen, and a modal window
  // on it takes the grab.
  SyncModal();
  CheckFrames();
  Tcl_EvalEx(g_view->interp, "update idletasks", -1, TCL_EVAL_GLOBAL);
}
