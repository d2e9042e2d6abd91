/* Small functions around manikin data: the text form of vectors and points
 * that the edit fields show and parse, the marker files of measured test
 * persons and the rotation of their global coordinates, and model codes.
 *
 * The vector and point text functions answer with the kernel's codes 3000
 * (null pointer), 3002 (invalid text) and 3007 (no space); the others with 0,
 * 1 (failure), 3 (null argument) and 8 (no memory), and print their failures
 * as plain lines on standard output.  Stateless; one thread. */
#ifndef KORVEL_MISC_TOOLS_KV_UTILS_H
#define KORVEL_MISC_TOOLS_KV_UTILS_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct t2DPointD {
  double x;
  double y;
} t2DPointD;

/* "x, y, z" with the decimals and a decimal point, as a new text (StrNewF2,
 * the caller frees it with StrFreeF2).  0; 3000 for a null vector or
 * address; 3007 when a part does not fit (the text so far is handed out). */
int VectorToString(const t3DVector* vector, char** text, int decimals);
int PointToString(const t3DPoint* point, char** text, int decimals);
/* "x, y" the same way. */
int Vector2DToString(double x, double y, char** text, int decimals);
int Point2DToString(const t2DPointD* point, char** text, int decimals);

/* Exactly three (two) numbers separated by blanks and at most one comma
 * between two numbers; blanks may follow the last.  0 and the values; 3000
 * for a null text or output; 3002 otherwise, with the output zeroed. */
int StringToVector(const char* text, t3DVector* vector);
int StringToPoint(const char* text, t3DPoint* point);
int StringToVector2D(const char* text, double* x, double* y);
int StringToPoint2D(const char* text, t2DPointD* point);

/* Markers measured on a test person. */
typedef struct tMarkerList {
  int count;
  char** markerNames;    /* upper case */
  t3DPoint* localCoords; /* in the coordinate system of the marker's element */
  t3DPoint* globalCoords;
  char** elementNames;
  double rotationAngles[3]; /* degrees, about x, y and z */
  double rotationCentre[3];
} tMarkerList;

/* Reads <directory>/<name>.mrk into the list (which must be empty or
 * zeroed) and hands out the upper-case posture file name without ".pos"
 * (new text, the caller frees it).  0; 1 for a missing, unreadable or
 * malformed file (the list is then empty); 3 for a null argument; 8 out of
 * memory. */
int KVutils_ReadVordaxMRKFile(const char* directory, const char* name, tMarkerList* list,
                              char** posture_file);
/* Frees what the list holds and zeroes it; 3 for null. */
int KVutils_DestroyMarkerListCont(tMarkerList* list);
/* Stores the angles (degrees) and the centre and replaces every global
 * coordinate p by c + Rz Ry Rx (p - c); 3 for a null argument. */
int KVutils_CorrectVORDAXGlobalCoords(tMarkerList* list, const double* angles,
                                      const double* centre);
/* Sex (GENDER_) and model base (MODEL_) of an 8-character model code; 3 for
 * a null argument; 1 for a code of another length. */
int KVutils_MapModCodStr2ModStruct(const char* code, int* sex, int* model_base);

/* For the name of a part of a manikin (map types of KVS_MapName2Id): whether
 * it is the part's generic name (kind OF_GENERIC, the other name is the
 * individual one) or its individual name (OF_INDIVIDUAL, the other name is
 * the generic one).  The other name is a new text (StrNewF2; the caller frees
 * it with StrFreeF2).  0; 1 when the part has no individual name; 2 when its
 * generic name cannot be read; 3 when the name is unknown.  An unknown skin
 * surface is 0 with OF_GENERIC and an empty other name. */
int GenOrIndName(long manikin_id, const char* name, long map_type, long* name_kind,
                 char** other_name);

/* A point in the coordinate system of a manikin's body element to world
 * coordinates, and back.  0; 3 for a null point; 10 for a manikin id below
 * 1; 1 when the kernel cannot give the element's coordinate system.  Each
 * failure is also written to the standard output. */
int KVutils_CoordLocal2Global(long manikin_id, long element_id, const t3DPoint* local,
                              t3DPoint* global);
int KVutils_CoordGlobal2Local(long manikin_id, long element_id, const t3DPoint* global,
                              t3DPoint* local);

/* Sections of the model data export. */
enum {
  KV_EXP_SKELETON_POINTS = 0x001,
  KV_EXP_SKIN_POINTS = 0x002,
  KV_EXP_MARKER = 0x004,
  KV_EXP_CENTRES_OF_GRAVITY = 0x008,
  KV_EXP_MASS = 0x010,
  KV_EXP_BODY_ELEMENT_COORDINATE_SYSTEMS = 0x020,
  KV_EXP_JOINTS_COORDINATE_SYSTEMS = 0x040,
  KV_EXP_JOINTS = 0x080,
  KV_EXP_BODY_DIMENSIONS = 0x100
};

/* Writes the model data of the manikin, the sections the flags select, to
 * `name` + ".exp" in the directory (environment references expanded).  The
 * file is written beside and renamed into place, so a failure leaves the
 * previous file.  0; 3 for a null directory or name; 10 for a manikin id
 * below 1; 1 when the file cannot be written or a section fails (the cause
 * is written to the standard output). */
int KVutils_WriteKorvelModelData(long manikin_id, const char* directory, const char* name,
                                 int flags);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_TOOLS_KV_UTILS_H */
