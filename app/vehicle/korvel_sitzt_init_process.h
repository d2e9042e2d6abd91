// Contact contour of the seated manikin: its run-time directories and data
// files, the nine coordinate systems on the manikin (five body elements and
// four lumbar systems along the spine) with the body lengths that scale the
// contour along their axes, the posture check and the contour's reference
// points.  Every function returns the module's result code (0 success; the
// table is in the contour window, korvel_sitzt.h) and allocates with the
// tracked allocators.
//
// The contact contour's directories (`KORVEL_SITZT` + "/tambercontour", set by
// `korvel.ini`) and data files (`runtime/korvel_sitzt/tambercontour/`), the
// significant-line reader, the posture check (first angles of the joints file
// within ±2 degrees, second within ±5), the scale-factor records (entries
// matched on seven characters), the nine coordinate systems (five element
// frames, four lumbar systems from "KT_S1" to "KT_T12" along the total lumbar
// curvature) and the reference points in one frame.
#ifndef KORVEL_APP_VEHICLE_KORVEL_SITZT_INIT_PROCESS_H
#define KORVEL_APP_VEHICLE_KORVEL_SITZT_INIT_PROCESS_H

#include <cstddef>
#include <cstdio>

#include "base/geomtypes.h"

extern "C" {

// Two body lengths measured along one local axis and the midpoints of their
// measuring point pairs; `axis` (COORD_X, COORD_Y, COORD_Z) is the local
// coordinate along which a point's position selects between them.
struct TamberContourAxisScale {
  double lengthA, lengthB;
  int axis;
  t3DPoint midA, midB;
  int defined;  // 0: no scaling along this axis
};

struct TamberContourCoordSys {
  char* elementName;  // owned
  int defined;
  char* partName;                        // owned: the group of the contour's points in this system
  t3DPoint origin, xAxis, yAxis, zAxis;  // world coordinates, unit axes
  TamberContourAxisScale scaleX, scaleY, scaleZ;
};

struct TamberContourCoordSystemsList {
  int count;
  TamberContourCoordSys* records;
};

struct TamberRefPoint {
  long element;  // the element the coordinates refer to, 0 for world
  char* name;    // owned
  double x, y, z;
};

struct TamberRefPointsList {
  int count;
  TamberRefPoint* records;
};

// The file names of the contour's data.
#define KTCONT_SAT_FILE "KTCONT.SAT"
#define KTCONT_GRIDS_FILE "ktcont_cgrids.txt"
#define KTCONT_JOINTS_FILE "ktcont_joints.txt"
#define KTCONT_SCALEF_MAN_FILE "ktcont_scalef_man.txt"
#define KTCONT_SCALEF_WOMAN_FILE "ktcont_scalef_woman.txt"
#define KTCONT_TRIMM_FILE "%KORVEL_RT%/korvel_sitzt/tambercontour/data/ktcont_trimmparams.txt"

// Frees both texts of every record and the array; zeroes the list (a null
// list or a count <= 0 is left alone).
void DestroyTamberContourCoordSystemsListCont(TamberContourCoordSystemsList* list);
// The same, then frees the list itself and nulls *list: 101 for a null pointer.
int DestroyTamberContourCoordSystemsList(TamberContourCoordSystemsList** list);
// Frees the names and the array of a reference-point list and zeroes it.
void DestroyTamberRefPointsListCont(TamberRefPointsList* list);

// The next significant line (not starting with blank, tab, CR, LF or "*")
// of at most size - 1 characters; at the end of the file the buffer holds an
// empty line and the result is 0 too.  101 for a missing file or buffer, 102
// for size 0.
int KTCont_GetFileString(std::FILE* file, int size, char* buffer);

// The directories from KORVEL_SITZT: 1 when it is not set.
int KTCont_process_TamberContourInitDirs();
// Copies of the four directories (root, data, geometry, model) in texts of
// 256 characters that the caller frees with MemFreeF2: 101 for a null
// argument, 100 out of memory, or the code of building the directories.
int KTCont_process_TamberContourInqSubModuleDirs(char** root, char** data, char** geometry,
                                                 char** model);
// directory + "/" + name into out (286 characters): 1 when the directories
// are unknown, 101 for a null argument.
int KTCont_FullFileName(int directory, const char* name, char* out);
enum { KTCONT_DIR_ROOT = 0, KTCONT_DIR_DATA = 1, KTCONT_DIR_GEOMETRY = 2, KTCONT_DIR_MODEL = 3 };

// m = the 4×4 identity whose upper 3×3 block has a, b, c as columns: the
// rotation from a system's local to world coordinates.
int KTCont_VectorsTo3Dmatrix(double ax, double ay, double az, double bx, double by, double bz,
                             double cx, double cy, double cz, double* m);
// The element's local point in world coordinates and back: 101 for a null
// output, 102 when the element's system is not available.
int KTCont_LocalToWorld(long manikin, long element, t3DPoint local, t3DPoint* out);
int KTCont_WorldToLocal(long manikin, long element, t3DPoint world, t3DPoint* out);
// 2 → COORD_Y, 3 → COORD_Z, anything else COORD_X.
int KTCont_CoordNumberToAxis(int n);

// The sums of the first and second angles of the joints file's joints: 6
// beyond ±2 degrees (first), else 7 beyond ±5 (second), else 0; 2, 3, 50 of
// the file and the manikin.
int KTCont_process_CheckPosture();
// The active manikin's contour reference points in world coordinates
// (element 0) or in the element's system: 101, 50, 30, 100.
int KTCont_process_TamberRefPointsInOneCoordSys(long element, TamberRefPointsList* out);
// Fills the three axis records of a coordinate system from the scale-factor
// file of the active manikin's sex: 102 (no file for it), 4, 5.
int KTCont_ReadScaleFactors(const char* name, TamberContourAxisScale* x, TamberContourAxisScale* y,
                            TamberContourAxisScale* z);
// Reads two point names from the file and measures them in the element's
// system along the axis: mid gets their midpoint, length += first − second.
// 5 on any failure (the file is then closed).
int KTCont_MeasurePointPair(std::FILE* file, long manikin, long element, int axis, t3DPoint* mid,
                            double* length);
// The five lumbar systems "T12", "VL1" ... "VL4" from "KT_S1" to "KT_T12";
// *out allocated (five records) on success only.
int KTCont_ComputeLumbarCoordSystems(TamberContourCoordSys** out, int* count);
// Recomputes the module's table of the nine systems for the active manikin.
int KTCont_process_ComputeCoordSystems();
// Recomputes the table and hands out a copy (count 9) that the caller frees
// with DestroyTamberContourCoordSystemsListCont.
int KTCont_process_InqCoordSystems(TamberContourCoordSystemsList* out);
}

#endif  // KORVEL_APP_VEHICLE_KORVEL_SITZT_INIT_PROCESS_H
