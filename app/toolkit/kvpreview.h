// Preview pictures of posture and geometry data sets (a GIF beside each
// data set file, drawn in an off-screen workspace of the data-set file
// selection), and the PDF manuals opened in the configured reader.
// GUI thread only.
//
// Data-set previews: the picture "<name>.GIF" beside a posture or geometry
// data set, drawn in an off-screen workspace (kind 7 or 8) on the file
// selection's drawing area and written as GIF87a of at most 256 colours
// (encoded in memory, written beside and renamed; a failed capture or write
// gives 1), shown when a file is chosen (`KV_CheckGIF`: a readable picture,
// also for the skin library's buttons), deleted, and written for a batch of
// selected data sets (message 13 for one that does not load, 277 for one whose
// picture fails); the PDF manuals
// `%KORVEL_RT%/manual/pdf/<name>-<language>.pdf` opened in the options' reader
// started with the argument vector {reader, document} (the command line only
// logged), a missing one reported (425) and replaced by "MissingDocument"
// once.
//
// Calls upwards: `posture/kvdelman` (a folder above) calls
// `KV_PreviewSetClearManikins` while the program loads.
#ifndef KORVEL_APP_TOOLKIT_KVPREVIEW_H
#define KORVEL_APP_TOOLKIT_KVPREVIEW_H

#include <string>
#include <vector>

#include "graphic/bdm.h"

extern "C" {

// The preview file of a data set file: same directory and base name, the
// extension ".GIF".  0, or 1 when the name cannot be built (null, too long).
int KV_PreviewName(const char* path, char* out, int size);

// 1 when the file exists and ImageMagick reads it as an image, else 0.
int KV_CheckGIF(const char* path);

// Shows the picture "TI_KV_NoPreview" in the file selection's preview.
int KV_SetDefaultIcon();

// List item `item` of "LB_Files" chosen: shows its preview (or the
// no-preview picture).  0, or 1 when no path or preview name results.
int KV_Preview(int item);

// Draws the data set loaded now (DST_POSTURE: the active manikin;
// DST_GEOMETRY: the environment) in an off-screen workspace of the file
// selection and writes its preview.  0; 1 no drawing area or workspace, no
// preview name, or the picture not captured or not written; 3 null path;
// 10 no active manikin; 23 another data set type.
int KV_SavePreview(const char* path, long type);

// Deletes the preview of a data set file when there is one: 0; 1 no
// preview name; 67 the file is still there.
int KV_DeletePreview(const char* path);

// Bound callback: after question 7, previews for every selected entry of
// the file list.  0, or 23 when the scene cannot be cleared.
int KV_GeneratePreview();

// out (256 bytes) := [%KORVEL_RT%/manual/pdf/]name-<language>.pdf.
int KV_BuildPDFDocumentName(const char* name, int inManualDirectory, char* out);

// Opens a PDF document in the reader of the options, without waiting.  A
// missing document is reported (425) and the "MissingDocument" manual is
// opened in its place, once.  0, 424 reader not started, 425 missing.
int KV_ShowPDFDocument(const char* path);

}  // extern "C"

// The same work on a given drawing area (a canvas) of a window.
int KV_SavePreviewOn(DM_ID area, DM_ID window, const char* path, long type);

// The batch of KV_GeneratePreview over full data set paths, drawing in
// `area` of `window`: each path loaded and its preview written; a data set
// that does not load shows message 13, one whose preview fails 277 (both
// on `owner`).  Returns the number of previews written, or -23 when the
// scene cannot be cleared.
int KV_GeneratePreviewPaths(long type, const std::vector<std::string>& paths, DM_ID area,
                            DM_ID window, const char* owner);

// Who removes every manikin with its restrictions and the move-joint
// window's graphics before geometry previews are drawn (the posture
// windows install it while the program loads): 0 on success.  Without it
// geometry previews are refused (-23).
void KV_PreviewSetClearManikins(int (*clear)());

#endif  // KORVEL_APP_TOOLKIT_KVPREVIEW_H
