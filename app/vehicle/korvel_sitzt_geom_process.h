// Contact contour geometry: the contour's point objects (KTCONT.SAT) in the
// geometry store, their initial coordinates in the nine coordinate systems,
// the grids that become the contour's surfaces, the adjustment of points or
// grids to the current manikin, the stitching of the side grids, the trim
// curves of the first surface and the contour's display.  Result codes are
// the contour module's (korvel_sitzt_init_process.h).
//
// The contour geometry `KTCONT.SAT` in the store, the point groups in local
// coordinates with their reference lengths, the grids file (at most 100 grids,
// 1,000 rows and 1,000 positions per row, else 11), the adjustment to the
// posture in point or surface mode, the side-grid stitching, the trim curves
// of the first surface (at most 100 curves of 1,000 parameters, else the
// surface stays untrimmed; curves of 0, 1 or 3 points are empty records and
// take no part in the face), the surfaces "CC_SURFACE_n_i" in the groups
// "CONTACT_CONTOUR_n" and `KV_MoveGeometryGroupToLayer`.
#ifndef KORVEL_APP_VEHICLE_KORVEL_SITZT_GEOM_PROCESS_H
#define KORVEL_APP_VEHICLE_KORVEL_SITZT_GEOM_PROCESS_H

#include <cstdio>
#include <vector>

#include "app/vehicle/korvel_sitzt_init_process.h"
#include "base/ColorMaterial.h"
#include "base/baseutils.h"

extern "C" {

struct TamberContourPointGroup {
  char* partName;     // owned
  char* elementName;  // owned
  int count;
  t3DPoint* initCoords;  // local coordinates in the default state
  long* pointIds;        // the store's type-local indices
  t3DPoint* refLengths;  // scale lengths at the point in the default state
};

struct TamberContourPointList {
  int count;
  TamberContourPointGroup* records;
};

struct TamberContourGrid {
  char* name;  // owned
  int kind;    // 1 main, 2 side in row order, 3 side in reverse order, else free
  int rowCount;
  int* pointsPerRow;
  t3DPoint** rowPoints;
  long** rowPointIds;
  int** rowDefined;
};

struct TamberContourGridList {
  int count;
  TamberContourGrid* records;
};

// The grids file's bounds: more grids, rows or positions are a content error.
enum { KTCONT_MAX_GRIDS = 100, KTCONT_MAX_ROWS = 1000, KTCONT_MAX_ROW_POSITIONS = 1000 };
// The trim file's bounds: more curves or parameters make it unreadable.
enum { KTCONT_MAX_TRIM_CURVES = 100, KTCONT_MAX_TRIM_PARAMS = 1000 };

void DestroyTamberContourPointListCont(TamberContourPointList* list);
int DestroyTamberContourPointList(TamberContourPointList** list);
void DestroyTamberContourGridListCont(TamberContourGridList* list);

// 1.0 for an undefined record; else the length selected by q's coordinate
// along the record's axis between midA (lengthA) and midB (lengthB).
double KTCont_InterpolateAxisScale(const TamberContourAxisScale* r, t3DPoint q);

// Loads KTCONT.SAT into the store and the display: 72 when it does not load.
int KTCont_process_LoadDefaultGeometry();
// Deletes "KTC_CONTACT_CONTOUR" when loaded; 0.
int KTCont_process_DeleteDefaultGeometry();
int KTCont_process_DefaultGeometryLoaded();
// 0 to KV_GetNumOfLayers() - 1, else 81.
int KTCont_process_DefineLayerForContactContour(int layer);
int KTCont_process_GetDefinedLayer(int* layer);
int KTCont_process_CreateOnlyContourGeometry(int flag);
// Copies the colour into the contour geometry colour (null ignored); 0.
int KTCont_process_ContactContourGeomSetColor(const ColorMaterial* colour);
int KTCont_process_GetDefaultColor(const ColorMaterial** out);
const ColorMaterial* KTCont_process_GetGeomColor();
int KTCont_process_RGB2Material(float r, float g, float b, tFullMaterial* out);

int KTCont_process_CalcInitGeomPointCoords(TamberContourPointList* out);
int KTCont_ReadGrids(TamberContourGridList* out);
// Reads a grids file of that path (the contour group must be in the store).
int KTCont_ReadGridsFile(const char* path, TamberContourGridList* out);
int KTCont_process_CreateInitCoordsListForContourPoints();
int KTCont_process_AdjustContourGeometryToPosture(int pointMode);
// 82 without a main grid; else 0 (a side grid that does not fit stops it).
int KTCont_StitchGrids(TamberContourGridList* list);
int KTCont_process_VisualizeContactContour();
int KTCont_process_DeVisualizeContactContour();
int KTCont_process_DestroyAllGlobalLists();
// The module's lists (read-only views for the window and the tests).
const TamberContourPointList* KTCont_process_PointList();
const TamberContourGridList* KTCont_process_GridList();
// The surface counter of the visualisations.
long KTCont_process_SurfaceCounter();
// The contour point display: 1 when the points are shown (set by the window).
void KTCont_process_SetPointsVisible(int on);

// Moves a group, its sub-groups and its points to the layer: 3, 133, 132,
// 47, 162, 56.
int KV_MoveGeometryGroupToLayer(const char* name, long layer);
}

// The trim curves of a file: false when it cannot be opened or read (also
// beyond KTCONT_MAX_TRIM_CURVES or KTCONT_MAX_TRIM_PARAMS).
bool KTCont_ReadTrimParams(const char* path, std::vector<std::vector<tParamPoint>>* curves);
// The curve-in-parameter-space record of one trim curve on a surface with
// these parameter ranges: order 2 for two points, a clamped cubic B-spline
// for four or more, empty (type GT_CONS, no arrays) for 0, 1 or 3 points.
void KTCont_MakeTrimCurve(const std::vector<tParamPoint>& fractions, double umin, double umax,
                          double vmin, double vmax, kvs_geometry_object* out);

#endif  // KORVEL_APP_VEHICLE_KORVEL_SITZT_GEOM_PROCESS_H
