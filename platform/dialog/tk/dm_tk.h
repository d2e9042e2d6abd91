// The Tk 8.6 view of the dialog manager: the interactive program's screen.
//
// The headless model (dm.h) stays authoritative.  The view shows its
// windows as Tk toplevels and their objects as widgets (group boxes as
// frames, push buttons, check and radio buttons, edit texts as entries,
// static texts and images as labels (images and push buttons with the GIF
// picture their "picturefile" or `.picture` names, checked before Tk decodes
// it), list boxes, option menus as read-only
// combo boxes, table fields as grids of cell entries, menus as the window's
// menu bar, canvases as frames), writes every model change into its widget,
// and hands what the user does back through the model's queue (selections,
// check states, typed texts, clicked and edited table cells, window closes,
// the canvases' mouse and key messages), so rules and callbacks run as they
// do headless.  While nothing
// is queued the dialog's loops, modal ones included, wait on Tk's event
// loop.
//
// A canvas frame hosts the display library's drawing: the canvas's native
// window (DM_GetToolkitData) is the display's window, and every buffer swap
// of it is copied into the frame's X window (and again on exposure).  Where
// the X server offers GLX, the frame's window has a double-buffered RGBA
// visual with a depth buffer, so OpenGL can also draw into it directly
// through GLX (DMTk_CanvasWindow).
//
// Under a window manager the view places windows by their frames, keeps
// each window's command buttons in sight below its scrolled part, lets an
// "embeddable" window sit in a "windowhost" group box of another, and makes
// a modal window transient, on top and the only one taking input (see
// README.md).
//
// Batch runs never load this library: only the interactive program links
// it.  Single-threaded, on the GUI thread.
#ifndef KORVEL_PLATFORM_DIALOG_TK_DM_TK_H
#define KORVEL_PLATFORM_DIALOG_TK_DM_TK_H

#include <cstddef>

#include "platform/dialog/dm.h"

struct Tcl_Interp;

// Starts the view on the X display `display` (null: $DISPLAY) and installs
// it into the dialog manager (DM_SetView).  0 on success; 1 when Tk cannot
// start (no display), with the reason in `error` (may be null).  Starting
// again while the view runs answers 0.
int DMTk_Start(const char* display, char* error, std::size_t size);
// Removes the view: every widget goes, the dialog manager is headless again.
void DMTk_Stop();
// 1 while the view runs.
int DMTk_Running();
// The view's Tcl interpreter (with Tk), or null.
Tcl_Interp* DMTk_Interp();
// The Tk path of the widget that shows `object` ("" when none).
const char* DMTk_WidgetPath(DM_ID object);
// The X display (Display*), window and visual id of a canvas's frame; 0, or
// 1 when the canvas has no frame.
int DMTk_CanvasWindow(DM_ID canvas, void** display, unsigned long* window, unsigned long* visual);
// Processes every pending window-system event and idle task (Tk's
// "update"), so that the screen shows the model.
void DMTk_Update();

#endif  // KORVEL_PLATFORM_DIALOG_TK_DM_TK_H
