/* The plug-in interface of korvelgui: the functions a plug-in module (see
 * app/shell/modules.h) calls to refresh analyses and graphics after it
 * changed the model, create, read, change, move and delete named geometry
 * objects, pick an object, run Tcl commands and files and add macro
 * commands, load and save the geometry archive, and show the busy cursor.
 * Plain C: plain values and pointers to caller-owned arrays; no function
 * throws, none shows a message of its own (the program's functions they
 * call may).  GUI thread only: call them from MOD_Init, a menu entry or a
 * macro command of the module.
 *
 * Results:
 *   0 success
 *   1 no active manikin
 *   2 a manikin or geometry display could not be created or updated
 *   3 the analyses could not be updated
 *   5 a required pointer is null, or an axis code is unknown
 *   6 the geometry store or the display refused (look-up, read, write, delete)
 *   7 any other failure of the called function
 *   8 no geometry object has that name, or it is of another type
 *
 * Names returned by the create functions live in a 30-character buffer of
 * each function, valid until that function is called again; null when a
 * pointer is null or the creation fails.
 *
 * B-spline surfaces travel as tApiBSplineSurface: the members of the
 * program's own surface record in its order (80 bytes in the 32-bit build,
 * natural alignment here).  The record the caller hands in stays the
 * caller's; the arrays API_GetSurface fills in belong to the caller
 * afterwards and are released with API_FreeSurface. */
#ifndef KORVEL_APP_API_H
#define KORVEL_APP_API_H

#ifdef __cplusplus
extern "C" {
#endif

enum { API_AXIS_X = 21421, API_AXIS_Y = 21422, API_AXIS_Z = 21423 };

/* A point or vector of a surface's control net. */
typedef struct tApiPoint {
  double x, y, z;
} tApiPoint;

/* A B-spline surface.  bspType 0 rational (weights read), 1 polynomial
 * (weights may be null on input, 1 on output); numOfKnotsU =
 * numOfControlPtsU + ordU (the same in v); controlPts and weights hold
 * numOfControlPtsU rows of numOfControlPtsV entries; umin ... vmax the
 * parameter range (derived from the knots when the surface is stored). */
typedef struct tApiBSplineSurface {
  int bspType;
  int ordU;
  int ordV;
  int numOfKnotsU;
  double* knotsU;
  int numOfKnotsV;
  double* knotsV;
  int numOfControlPtsU;
  int numOfControlPtsV;
  tApiPoint** controlPts;
  double** weights;
  double umin;
  double umax;
  double vmin;
  double vmax;
} tApiBSplineSurface;

/* A macro command of the module: argc words (argv[0] the command); *result
 * (may stay null) becomes the command's Tcl result. */
typedef int (*tApiMacroCmd)(int argc, const char* argv[], const char** result);

/* Analysis flags 0x1 ... 0x400 (0xffff: all) mapped onto the program's
 * update flags. */
int API_UpdateAnalysis(int flags);
int API_CreateManikinGraphics(long manikin);
int API_UpdateManikinGraphics(long manikin);
int API_DeleteManikinGraphics(long manikin);
int API_UpdateGeomGraphics(void);
int API_SetBusyCursor(int flag);

/* An interactive pick by selection filter bits: the name (256 characters)
 * and the filter bit of what was picked.  The macro state is 8 for the time
 * of the pick and then as before. */
int API_SelectObject(long filter, char* name, long* type);
int API_CancelSelection(void);
int API_UseTk(int flag);
/* The name must stay valid while the command is registered. */
int API_AddCallback(const char* name, tApiMacroCmd callback);
int API_RemCallback(const char* name);
int API_RunTclCmds(const char* commands);
/* %NAME% references of the path are expanded. */
int API_RunTclFile(const char* path);
/* The named object becomes restriction target geometry of the active
 * manikin. */
int API_TransferRestriObject(const char* name);

/* Geometry by name.  Points and vectors are three doubles; a plane is its
 * normal and its distance from the origin (n·x = d, n normalised); a
 * circle its centre, normal and radius (a full circle). */
const char* API_CreatePoint(const double* point);
const char* API_CreateLine(const double* point, const double* direction);
const char* API_CreateLineSegment(const double* first, const double* second);
const char* API_CreatePlane(const double* normal, double distance);
const char* API_CreateCircle(const double* centre, const double* normal, double radius);
/* Null also for a record whose arrays are missing or whose counts disagree. */
const char* API_CreateSurface(const tApiBSplineSurface* surface);
int API_GetPoint(const char* name, double* point);
int API_GetLine(const char* name, double* point, double* direction);
int API_GetLineSegment(const char* name, double* first, double* second);
int API_GetPlane(const char* name, double* normal, double* distance);
int API_GetCircle(const char* name, double* centre, double* normal, double* radius);
/* Fills *surface with new arrays (whatever it held is not read); release
 * them with API_FreeSurface. */
int API_GetSurface(const char* name, tApiBSplineSurface* surface);
int API_SetPoint(const char* name, const double* point);
int API_SetLine(const char* name, const double* point, const double* direction);
int API_SetLineSegment(const char* name, const double* first, const double* second);
int API_SetPlane(const char* name, const double* normal, double distance);
int API_SetCircle(const char* name, const double* centre, const double* normal, double radius);
/* 5 also for a record with a missing array, 6 for counts that disagree. */
int API_SetSurface(const char* name, const tApiBSplineSurface* surface);
/* Releases the arrays API_GetSurface handed out and clears the record;
 * null does nothing. */
void API_FreeSurface(tApiBSplineSurface* surface);
int API_DeleteGeoObject(const char* name);
int API_TranslateGeoObject(const char* name, const double* vector);
int API_RotateGeoObject(const char* name, long axis, double angle);
int API_LoadGeometry(const char* name);
int API_SaveGeometry(const char* name);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_APP_API_H */
