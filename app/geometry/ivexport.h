// Workspace export: a picture of a workspace in an image format of
// ImageMagick (chosen by the file name's extension), optionally lightened
// for printing, or two Open Inventor 2.0 ASCII scenes, one of the active
// manikin's skin and one of the environment's points, lines and polylines.
// Scenes are written with the C locale's "%f" and appended to an existing
// file by copy, append and rename; pictures beside the target and renamed
// into place.  A viewer program is started with the file name as its one
// argument (never through a shell) and not waited for.  GUI thread only.
#ifndef KORVEL_APP_GEOMETRY_IVEXPORT_H
#define KORVEL_APP_GEOMETRY_IVEXPORT_H

#include "base/cm_interface.h"

struct tWspContext;

extern "C" {

// The export of a workspace: file name, format code (15 Inventor, 13 the
// format handed to the viewer; the picture's format follows the name),
// viewer program or null, print optimisation, scale and pixel factor (1 when
// not above 0).
typedef struct tKvExportParams {
  const char* fileName;
  long format;
  const char* viewer;
  long printOptimize;
  double scale;
  double pixelFactor;
} tKvExportParams;

// 0, 1 missing argument, 7 out of memory, 46 capture, writing, export or
// viewer start failed.
long KV_ExportWspImage(tWspContext* workspace, const tKvExportParams* params);
// Sets the export counter (-1: no numbering; from 0 on every export appends
// "_" and the counter to the base name and raises it).  Returns n.
long KV_ExportSetWspCounter(long n);
// 0 (also without an active manikin: nothing written), 46.
long KV_ExportManIv(const char* fileName);
// 0 (also without an environment), 46.
long KV_ExportGeometryIv(const char* fileName);
// The Inventor material table from the colours (null entries and
// unreadable ones map to material 0).  0, 42 for a count below 1, 7.
long KV_SetIvMaterials(long count, const ColorMaterial* const* list);
long KV_GetMaterialCounter();
// The display's answer whether hardware dithering is off.
long KV_OptimizeForPrintPossible();

// The print optimisation of one pixel (in place).
void KV_ExportPrintOptimizePixel(unsigned char* rgb);
// The two Inventor file names of an export to `name` for the drawing area
// number n.
void KV_ExportIvNames(const char* name, long n, char* manFile, char* geoFile, int size);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_IVEXPORT_H
