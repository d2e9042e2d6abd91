// Workspace images of reports and movie frames: which image format a
// report or movie export format asks for, the scale factor of report
// images, the capture of every workspace or the active one, images handed
// to an outside program on its standard input, and one image file per
// movie frame in the directory of TMP_DIR.  GUI thread only.
//
// Workspace images of reports (the formats of "W_KV_PrintSelectWsp", numbered
// per workspace for all workspaces; an image for a program goes to that
// program's standard input, the command split at blanks and started without a
// shell) and movie frames ("<name>_wsp_<frame>.<bmp or ppm>" in `TMP_DIR`).
//
// Calls upwards: `motion/genmovie` (a folder above) calls
// `KV_WspImageSetMovieHooks` while the program loads.
#ifndef KORVEL_APP_ANALYSIS_WSPIMAGE_H
#define KORVEL_APP_ANALYSIS_WSPIMAGE_H

#include <string>

#include "app/geometry/ivexport.h"

// The image format of a report image's export format (-1: none of the
// table, the caller keeps 0) and of a movie frame's (0 for the others).
int KV_WspReportImageFormat(int exportFormat);
int KV_WspMovieImageFormat(int exportFormat);
// The request exported to every workspace (numbered per workspace; 8 when
// one fails) or to the active one (0; 54 gives 505, 7 or 46 give 8, others
// 1; 507 without an active workspace).
int KV_WspImageExport(const tKvExportParams* request, bool all);
// Starts `command` (split at blanks into program and arguments, no shell)
// and writes the file to its standard input.  0; 374 when it cannot be
// started; 1 when the file cannot be read.
int KV_WspPipeImage(const std::string& command, const std::string& file);
// The workspace image section of a report with the output base name and
// the workspace format (200 bitmap, 201 piped image, 202 Inventor) after
// the settings of "W_KV_PrintSelectWsp"; the file written in *file.  0 or
// a code (after its message); 0 with an empty *file when nothing was
// written.
int KV_PrintWspImage(const std::string& outputBase, int wspFormat, std::string* file);
double KV_PrintWspScaleFactor();

extern "C" {

// One movie frame's images: the name from "W_KV_GenMovie", the frame
// format of its format menu (AVI bmp, MPEG ppm).  0 or a code.
int KV_PrintMovieFrame(int frame, int allWorkspaces, int optimise, double magnification);
// The scale factor typed in "ET_Scale": at least 1.0, else message 508 and
// the previous factor shown again.  0 or 508.
int KV_PrintWspScaleFactorChanged();
// The manikin materials handed to the Inventor export; failures shown in
// `window` (none: silently).  0 or 23.
int KV_SetIvManikinMaterials(const char* window);

}  // extern "C"

// The movie window's checks of a recording (it installs them while the
// program loads): the movie file name (0, or the message shown), and a
// workspace's size fitted for MPEG.
typedef struct KV_WspImageMovieHooks {
  int (*checkFileName)(void);
  int (*checkWspSizeForMpeg)(tWspContext* workspace);
} KV_WspImageMovieHooks;
void KV_WspImageSetMovieHooks(const KV_WspImageMovieHooks* hooks);

#endif  // KORVEL_APP_ANALYSIS_WSPIMAGE_H
