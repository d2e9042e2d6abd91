// Pictures of the workspaces written to image files: what a macro asks for
// with DumpWorkspaces.  The file format follows the name's extension (any
// format ImageMagick writes).  GUI thread only; the display must be started.
//
// Pictures of the workspaces written to image files (`DumpWorkspaces`): each
// printable workspace at its size, or, with none open (batch runs), every
// manikin and environment drawn once offscreen at 1024 × 768 with the default
// 3D view and the start scene's lights, the environment's faces filled
// unless the study chose its wireframe; the format follows the extension
// (Magick++); `GetWspWindowImage`, the one capture of a workspace (its window
// size times a scale, rows turned top first) that previews and pictures share.
#ifndef KORVEL_APP_DUMPWS_H
#define KORVEL_APP_DUMPWS_H

extern "C" {

// Size of the picture drawn when no workspace is open (batch runs).
enum { KV_DUMP_WIDTH = 1024, KV_DUMP_HEIGHT = 768 };

// Writes a picture of every printable workspace (3D, sight, mirror and
// camera views, in the order they were opened) that has a workstation: one
// workspace to `name`, several to <stem>_1.<ext>, <stem>_2.<ext> … beside
// it.  With no such workspace, draws the environments and all manikins once
// in an offscreen workstation of KV_DUMP_WIDTH × KV_DUMP_HEIGHT pixels with
// the default 3D view, lit by the start scene's lights (zoomlights.h), the
// environment's faces filled (so that an opaque face hides what lies behind
// it) unless the study chose the environment's wireframe, and writes that
// picture to `name`.
// Results: 0; 2 for a missing name or an extension no image format is
// written for; 196 when a file cannot be written; a display result code
// (8 display not started, 30 no offscreen window …) when drawing or reading
// the picture back fails; 28, 29 or 75 after the message of a start scene
// that cannot be set up; 1 when a manikin cannot be shown.
int KV_CmdDumpAllWorkspaces(const char* name);
// The same, every picture numbered by its workspace, also a single one:
// <stem>_1.<ext>, <stem>_2.<ext> …; the offscreen picture is <stem>_1.<ext>.
int KV_CmdDumpWorkspacesNumbered(const char* name);

// The macro command DumpWorkspaces FileName, by name: 0 for another
// command; with rc, runs it (the name cut to 255 characters) and 1.
int KV_DumpWsMacroCommand(const char* command, const char* const argv[], int* rc);

}  // extern "C"

#include <memory>

namespace Magick {
class Image;
}
struct tWspContext;

// The workspace's picture: its window's width and height times `scale`
// (whole pixels), drawn with markers scaled by pixelFactor / scale, on a
// white background with `print`.  None for a missing workspace or
// workstation, an empty size or a failed read-back.
std::unique_ptr<Magick::Image> GetWspWindowImage(tWspContext* workspace, double scale,
                                                 double pixelFactor, int print);

#endif  // KORVEL_APP_DUMPWS_H
