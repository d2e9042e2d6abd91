/* The geometry function interface: the one way other programs reach the CAD
 * geometry of the store.  A plain C header (C11 or C++).
 *
 * Objects are named by the store's identifier (unsigned long).  The
 * interface also speaks of a local index (always passed with the object's
 * type code) and a global index: both are the identifier.  Type codes are
 * the GT_ codes of base/baseutils.h; GT_ALL (0) means every type where a
 * function says so, a layer of -1 every layer.
 *
 * Results: 0 success; otherwise the numbers of the kernel's result table
 * (KVSERR_ in base/baseutils.h: 3000 null pointer, 3001 out of memory, 3002
 * invalid parameter, 3003 not implemented, 3006 another geometry type, 3007
 * not enough space, 3012 no such object, 2401 unspecified error), 1 or -1
 * for a few refusals, and KGSERR_ 4000 to 4009 for the group maintenance
 * functions.  Nothing is thrown across this interface: a modeller failure
 * inside a function gives 5 from the data functions and
 * KVSERR_UNSPECIFIED_ERROR from all others.
 *
 * An identifier that names no object is not an error: the function does
 * nothing and answers as documented.  The object functions do not check
 * their pointer arguments; the data, group maintenance and utility
 * functions do.
 *
 * Memory handed out is the caller's: strings made with StrNewF2 (free with
 * StrFreeF2), arrays with MemAllocF2/MemAlloc0F2 (free with MemFreeF2, a
 * list with DestroyListObjectCont, a geometry record with
 * DestroyGeoObjCont).  Lists filled here start out empty: count 0 and null
 * arrays when nothing is found.
 *
 * One thread: the interface keeps no lock. */
#ifndef KORVEL_GEOM_KGS_H
#define KORVEL_GEOM_KGS_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "base/baseutils.h"

#ifdef __cplusplus
class ColorMaterial;
extern "C" {
#else
typedef struct ColorMaterial ColorMaterial;
#endif

/* Failures of the group maintenance functions. */
enum {
  KGSERR_STORE_OPERATION = 4000, /* a store operation failed */
  KGSERR_RELATION_LOOKUP = 4001, /* type, name, father or members unreadable */
  KGSERR_DELETE = 4002,          /* deleting an object by name failed */
  KGSERR_TYPE_RANGE = 4004,      /* a type code outside 20301 to 20315 */
  KGSERR_GROUP_NOT_EMPTY = 4005, /* a group to delete still has members */
  KGSERR_NO_FATHER = 4006,       /* the object's father could not be read */
  KGSERR_NAME_EXISTS = 4007,     /* the name is taken and renaming not allowed */
  KGSERR_NOT_A_GROUP = 4008,     /* the identifier given as group is no group */
  KGSERR_IN_OTHER_GROUP = 4009   /* in another group and moving not allowed */
};

/* Selections of the group listings. */
enum {
  KGS_SELECT_ALL = 6200,
  KGS_SELECT_TYPE = 6201,
  KGS_SELECT_LAYER = 6202,
  KGS_SELECT_TYPE_AND_LAYER = 6203,
  KGS_MATCH_EQUAL = 6300,
  KGS_MATCH_NOT_EQUAL = 6301,
  KGS_MEMBERS_DIRECT = 6400,
  KGS_MEMBERS_ALL_LEVELS = 6401
};

/* Objects: a count and three arrays of count values (one zeroed value
 * beyond): type codes, local indices, global indices. */
typedef struct tGeoIDList {
  long count;
  long* types;
  long* localIDs;
  long* globalIDs;
} tGeoIDList;

/* An object's label. */
typedef struct tGeoLabel {
  char* text;         /* zero-terminated */
  double position[3]; /* x, y, z */
  int32_t visibility; /* 1 visible */
  uint32_t fontSize;  /* 0: the display's default size */
} tGeoLabel;

/* ================================================================ life cycle */

/* Starts the interface (and the store's modeller); 0. */
long KGS_Init(void);
/* Ends it: the colour-material record and the temporary archive go, and the
 * store shuts down whatever references remain; 0.  No identifier stays
 * valid. */
long KGS_End(void);

/* ================================================================ objects */

/* Creates an empty object of the type on the layer.  A name that is null,
 * empty or only blanks lets the store generate one.  nameChanged: 1 when a
 * usable name was given and the store had to make it unique.  Both indices
 * get the identifier, uniqueName a new string with the final name.  0. */
long KGS_Create(long type, long layer, const char* name, long* nameChanged,
                unsigned long* localIndex, unsigned long* globalIndex, char** uniqueName);
/* A new string with the name (empty for an unknown identifier); 0. */
long KGS_GetName(unsigned long id, char** name);
/* 0 when the store accepted the name; -1 when it refused it (unknown object,
 * empty name, name in use). */
long KGS_SetName(unsigned long id, const char* name);
/* By individual name first, then by name.  Found: both indices, the type
 * code and notFound 0.  A null name or no such object: notFound 1, the rest
 * unchanged.  0. */
long KGS_GetTypeAndIdsByName(const char* name, unsigned long* localIndex, long* type,
                             unsigned long* globalIndex, long* notFound);
/* type: the object's code (0 when unknown or a wire); localIndex =
 * globalIndex.  0. */
long KGS_GetLocalIndex(unsigned long globalIndex, long* type, unsigned long* localIndex);
/* globalIndex = localIndex (the type is not read).  0. */
long KGS_GetGlobalIndex(long type, unsigned long localIndex, unsigned long* globalIndex);
/* The type code and layer (0 and -4711 when unknown).  0. */
long KGS_GetTypeAndLayer(unsigned long id, long* type, long* layer);
/* An object only shown (a highlight), which no save or export writes:
 * transient 1 marks it, 0 makes it an ordinary object again.  The query
 * answers 1 for such an object, else 0 (also for no object). */
long KGS_SetTransient(unsigned long id, long transient);
long KGS_IsTransient(unsigned long id);
long KGS_SetLayer(unsigned long id, long layer);

/* GT_ALL: 1 and nothing written.  Otherwise pair[0] = 22222 and pair[1] the
 * number of objects of the type.  0. */
long KGS_GetNumObjectsOfType(long type, long pair[2]);
/* The number of objects of the type (GT_ALL: all types) on the layer (-1:
 * all layers).  0. */
long KGS_GetNumObjectsOfTypeAndLayer(long type, long layer, long* count);
/* Those objects in the store's order, with their layers (arrays of exactly
 * count values).  0. */
long KGS_GetObjectsOfTypeAndLayer(long type, long layer, tGeoIDList* objects, tIDList* layers);
/* GT_ALL: 1.  The identifiers of the type's objects in registration
 * order.  0. */
long KGS_GetLocalIndicesOfType(long type, tIDList* ids);
/* The objects of the type (GT_ALL: all) with a new string per name.  0. */
long KGS_GetGlobalIndicesOfType(long type, tIDList* ids, tNameList* names);

/* Deletes the object of the name (nothing when none has it).  0. */
long KGS_DeleteByName(const char* name);
/* GT_ALL: 1.  Otherwise deletes every object of the type.  0. */
long KGS_DeleteAllOfType(long type);

/* The object's material as a colour material (the type is not read): null
 * and 0 when it has none, 1 when the conversion failed.  The record belongs
 * to the interface: the next call overwrites it, KGS_End destroys it. */
long KGS_GetColorMaterial(long type, unsigned long id, const ColorMaterial** material);
/* 1 (store untouched) when the material cannot be converted; 0. */
long KGS_SetColorMaterial(long type, unsigned long id, const ColorMaterial* material);

/* ================================================================ groups */

/* Adds the member to the group (out of any other group first).  3002 when
 * the group identifier names no group or the store refused the member (the
 * group itself or a group above it, a member without geometry); 0, also for
 * an unknown member. */
long KGS_AddToGroup(unsigned long member, unsigned long group);
long KGS_RemoveFromGroup(unsigned long member, unsigned long group);
/* The group's direct members in order.  0. */
long KGS_GetChildren(unsigned long group, tIDList* children);
/* Direct (with recursive set: all) members, groups counted apart.  0. */
long KGS_GetNumChildren(unsigned long group, long recursive, long* objects, long* groups);
/* The group of the object and a new string with its name; 0, 0 and an empty
 * string outside every group.  0. */
long KGS_GetFather(unsigned long id, unsigned long* fatherLocal, unsigned long* fatherGlobal,
                   char** fatherName);
/* In a group: father, root (topmost group) and new strings with their
 * names, isTopLevel 0.  Otherwise isTopLevel 1, both names null, father and
 * root unchanged.  0. */
long KGS_GetFatherAndRoot(unsigned long id, unsigned long* father, char** fatherName,
                          unsigned long* root, char** rootName, long* isTopLevel);

/* ================================================================ transforms */

/* All 0 (2401 when the modeller failed; the object keeps its geometry).
 * Translate, Reflect, Transform and Rotate with GT_BSPLINE_SURFACE, and
 * RotateAroundAxis of a B-spline surface, rebuild the curves on it. */
long KGS_Translate(long type, unsigned long id, t3DVector offset);
/* About the centre with three factors; the type is not read. */
long KGS_Scale(long type, unsigned long id, t3DPoint centre, t3DVector factors);
/* In the plane through (point · normal) normal with the normal. */
long KGS_Reflect(long type, unsigned long id, t3DPoint point, t3DVector normal);
/* A 3 × 4 matrix by rows: three rotation elements and one translation
 * element each. */
long KGS_Transform(long type, unsigned long id, const double matrix[12]);
/* About the axis direction through the origin, angle in radians. */
long KGS_RotateAroundAxis(unsigned long id, double ax, double ay, double az, double angle);
/* About AOR_GLOBAL_X, _Y or _Z.  A local axis (AOR_LOCAL_...) prints one
 * line on standard error and gives -1; any other code 1. */
long KGS_Rotate(long type, unsigned long id, long axis, double angle);
/* 1 when transforms skip the object: a B-spline surface carrying faces,
 * every curve on surface and every group; else 0. */
long KGS_IgnoreTransform(long type, unsigned long id);
/* Prints the modeller's check of the object at the level; 0. */
long KGS_Check(long type, unsigned long id, long level, long flag);

/* ================================================================ geometry data */

/* Reads the object's geometry into the record (store form: arcs in radians,
 * planes as point and vectors).  The record's type is set first; on success
 * its name is a new string.  3012 no such object or no geometry yet, 3006
 * another type, 3003 a type without a reader (GT_GROUP, polynomial geometry,
 * unknown codes), 5 the modeller failed or the object is inconsistent.  On
 * failure the name is null and the payload may hold arrays already: release
 * the record with DestroyGeoObjCont in every case.  The record's previous
 * arrays are not released. */
long KGS_GetData(long type, unsigned long id, kvs_geometry_object* record);
/* Writes the record's payload into the object (the name is not read).
 * 1 no such object, 2 another type, 3 inconsistent bounds (bounded lines),
 * 4 a type without a writer, 5 the modeller failed or the record is
 * inconsistent (counts, null arrays, indices outside the lists; nothing is
 * changed then). */
long KGS_SetData(unsigned long id, const kvs_geometry_object* record);

/* Readers and writers of one type each, with the answers of KGS_SetData.
 * Readers allocate the arrays they hand out. */
long get_point(unsigned long id, double* x, double* y, double* z);
long set_point(unsigned long id, double x, double y, double z);
long get_Line(unsigned long id, t3DPoint* point, t3DVector* direction);
long set_Line(unsigned long id, const t3DPoint* point, const t3DVector* direction);
/* Any optional output may be null.  Open flags 1 for an unbounded end. */
long get_LineExtended(unsigned long id, t3DPoint* root, t3DVector* direction, long* startOpen,
                      double* startParam, t3DPoint* startPoint, long* endOpen, double* endParam,
                      t3DPoint* endPoint);
/* Bounds by points projected onto the line: both open 0; start open with an
 * end point: bounded above; start closed with a start point: bounded below
 * or on both sides; any other combination 3.  Ends given the wrong way
 * round reverse the line. */
long set_LineExtended(unsigned long id, const t3DPoint* root, const t3DVector* direction,
                      long startOpen, const t3DPoint* startPoint, long endOpen,
                      const t3DPoint* endPoint);
long get_LineSection(unsigned long id, t3DPoint* start, t3DPoint* end);
long set_LineSection(unsigned long id, const t3DPoint* start, const t3DPoint* end);
long get_Polygon(unsigned long id, int* count, t3DPoint** points);
long set_Polygon(unsigned long id, int count, const t3DPoint* points);
long get_Arc(unsigned long id, double* cx, double* cy, double* cz, double* radius, double* mx,
             double* my, double* mz, double* nx, double* ny, double* nz, double* startAngle,
             double* endAngle);
long set_Arc(unsigned long id, double cx, double cy, double cz, double radius, double mx, double my,
             double mz, double nx, double ny, double nz, double startAngle, double endAngle);
long get_Plane(unsigned long id, double* nx, double* ny, double* nz, double* px, double* py,
               double* pz);
long set_Plane(unsigned long id, double nx, double ny, double nz, double px, double py, double pz);
long get_Sphere(unsigned long id, double* cx, double* cy, double* cz, double* radius);
long set_Sphere(unsigned long id, double cx, double cy, double cz, double radius);
/* Wires: one straight segment per wire of the chain.  The caller's six
 * arrays must be long enough. */
long get_Mdi(unsigned long id, int* count, double* x1, double* y1, double* z1, double* x2,
             double* y2, double* z2);
long set_Mdi(unsigned long id, int count, const double* x1, const double* y1, const double* z1,
             const double* x2, const double* y2, const double* z2);
long get_BSplineCurve(unsigned long id, int* order, int* rational, int* numOfKnots, double** knots,
                      t3DPoint** controlPts, double** weights);
long set_BSplineCurve(unsigned long id, int order, int rational, int numOfKnots,
                      const double* knots, const t3DPoint* controlPts, const double* weights);
long get_BSplineSurface(unsigned long id, int* ordU, int* ordV, int* rationalU, int* rationalV,
                        int* numOfKnotsU, int* numOfKnotsV, double** knotsU, double** knotsV,
                        t3DPoint*** controlPts, double*** weights);
long set_BSplineSurface(unsigned long id, int ordU, int ordV, int rationalU, int rationalV,
                        int numOfKnotsU, int numOfKnotsV, const double* knotsU,
                        const double* knotsV, t3DPoint* const* controlPts, double* const* weights);
long get_CurveOnSurface(unsigned long id, tCurveOnSurface* cons);
long set_CurveOnSurface(unsigned long id, const tCurveOnSurface* cons);
long get_Face(unsigned long id, kvs_geometry_object_ref* surface, int* numOfBoundaries,
              tFaceBoundary** boundaries);
long set_Face(unsigned long id, unsigned long surface, int numOfBoundaries,
              const tFaceBoundary* boundaries);
long get_TriangleMesh(unsigned long id, tTriangleListData* mesh);
long set_TriangleMesh(unsigned long id, const tTriangleListData* mesh);
/* The 3D B-spline approximation of a curve on surface over its range
 * (start, end); 1 no such object or no parameter-space curve, 2 another
 * type, 5 the modeller failed. */
long GetSecondaryRepresentation(unsigned long id, long* order, bool* rational, long* numOfKnots,
                                double** knots, double (**controlPts)[3], double** weights,
                                double* start, double* end);
/* GT_CONS and GT_FACE: GT_BSPLINE_SURFACE and the identifier of the surface
 * the object lies on, 0; 1 with 0 when there is none; 1 for other types. */
long GetSurfInfo(long type, unsigned long id, long* surfaceType, unsigned long* surfaceId);

/* ================================================================ group maintenance */

/* Plans and results are tIDList that must come in empty (null array; 3002
 * otherwise, 3000 for a null list).  A plan is a snapshot: nothing else may
 * change the groups before it is carried out.  Failures are not rolled
 * back. */

/* The objects a removal takes along, in removal order: the object (a
 * group's members first, last member first), the curves and surfaces that
 * only served it, and the groups it leaves empty.  keptGroup: the nearest
 * group above that keeps members, or 0. */
long KGS_GetObjListToRemove(unsigned long id, tIDList* plan, unsigned long* keptGroup);
/* Carries that plan out; stops at the first failure (a group that still
 * has members: 4005). */
long KGS_RemoveGeoObject(unsigned long id);
/* The groups above the object that it leaves empty when it leaves its
 * group. */
long KGS_GetObjListToRemoveFromGroup(unsigned long id, tIDList* plan, unsigned long* keptGroup);
/* Takes the object out of its group (it stays in the store) and deletes the
 * groups this leaves empty. */
long KGS_RemoveGeoObjectFromGroup(unsigned long id);
/* Takes the object out of its group (none: nothing).  4006, 4000. */
long KGS_MoveGeoObjectFromGroup(unsigned long id);
/* The group's direct members and its father (0 at top level). */
long KGS_GetObjListToReGroup(unsigned long group, unsigned long* father, tIDList* members);
/* Hands the group's members to its father (or the top level) and deletes
 * the group. */
long KGS_UngroupEntity(unsigned long group);
/* KGS_Create, then into the group (0: none).  4007 with nameChanged 1 when
 * the name is taken and allowRename is 0 (nothing made); 4008 when group is
 * no group; *uniqueName must be null on entry. */
long KGS_CreateGeoObjectEntry(long type, const char* name, long layer, unsigned long group,
                              long allowRename, long* nameChanged, unsigned long* localIndex,
                              unsigned long* globalIndex, char** uniqueName);
/* Puts the object into the group; 0 when it is there already, 4009 when it
 * is in another group and allowMove is 0, 4008 when group is no group. */
long KGS_InsertGeoObjectIntoGroup(unsigned long id, unsigned long group, long allowMove);
/* The group's members selected by type and layer (KGS_SELECT_, KGS_MATCH_),
 * direct or at all levels (KGS_MEMBERS_).  Direct members by type: 3003. */
long KGS_GetObjListOfGroup(unsigned long group, long selection, long typeMatch, long type,
                           long layerMatch, long layer, long level, tIDList* result);
/* The selected members at all levels, depth first, with the group holding
 * each and its layer (arrays of exactly count values).  An identifier that
 * names no group: empty outputs.  level is not read.  0. */
long KGS_InquireGeomObjects(unsigned long group, long selection, long typeMatch, long type,
                            long layerMatch, long layer, long level, tGeoIDList* objects,
                            tIDList* fathers, tIDList* layers);

/* ================================================================ utilities */

/* KGS_GetData with the object's own type (3003 for an unknown identifier). */
long KGSU_GetData(unsigned long id, kvs_geometry_object* record);
/* Deletes the object by its name; 0. */
long KGSU_DeleteByIndex(unsigned long id);
/* The plane (GT_PLANE record, store form) through three points: 3000 null,
 * 3002 another record type, another count or points that fix no plane. */
long KGSU_ComputePlaneThroughPoints(const tPointList* points, kvs_geometry_object* plane);
/* The line (GT_LINE record) through two points; 3002 for equal points. */
long KGSU_ComputeLineThroughPoints(const tPointList* points, kvs_geometry_object* line);
/* The circle through three points; 3002 when they fix none (the radius may
 * be written then). */
long KGSU_ComputeCircleThroughPoints(const tPointList* points, double* radius, t3DPoint* centre);

/* The temporary archive of the distance computations (made on first use). */
/* Enters the store object (a group with all its members at every depth);
 * the identifier, or -1 (also for an identifier naming no object). */
long KGS_GtmpArchAddGeomObject(long type, unsigned long id);
/* The manikin's named point, made or moved; its archive identifier. */
long KGS_GtmpArchAddManikinPoint(double x, double y, double z, long manikin, const char* name);
/* The manikin's named skin surface (a GT_BSPLINE_SURFACE record), made or
 * replaced; its archive identifier, or -1 for a null or other record, a null
 * name or a surface the archive refused. */
long KGS_GtmpArchAddManikinSurface(const kvs_geometry_object* surface, long manikin,
                                   const char* name);
void KGS_GtmpArchDeleteObject(unsigned long id);
void KGS_GtmpArchDeleteGtmpArch(void);
/* The shortest distance between two archive objects (either may be a
 * group): dx, dy, dz = PB - PA, its length, the closest points PA and PB and
 * two new archive points at them.  0, or -100 when either identifier is not
 * in the archive or nothing could be measured: every output 0 then and no
 * point objects added. */
long KGS_GtmpArchCompDistance(unsigned long objectA, unsigned long objectB, int stopAtContact,
                              double* dx, double* dy, double* dz, double* distance,
                              unsigned long* pointIdA, unsigned long* pointIdB, double* pax,
                              double* pay, double* paz, double* pbx, double* pby, double* pbz);

/* ------------------------------------------------------------ SAT files
 * The versions -1, -1 write the modeller's current version.  Saves answer 0,
 * or 1 when the file could not be written (a previous file is then kept). */
long KGS_SaveToFile(const char* path, long major, long minor);
/* Version 7.0, which the 3.8 release reads. */
long KGS_SaveToKorvel38File(const char* path);
long KGS_SaveObjectToFile(const char* path, unsigned long id, long major, long minor);
/* The listed objects in list order; a chosen member of an unchosen group is
 * written as a free object. */
long KGS_SaveObjectsToFile(const char* path, const tIDList* ids, long major, long minor);
long KGS_SaveLayersToFile(const char* path, const tIDList* layers, long major, long minor);

/* A geometry the load left out: name, type text, layer and reason. */
typedef struct tIgnoredGeometry {
  char* name;
  char* type;
  long layer;
  char* reason;
} tIgnoredGeometry;
typedef struct tIgnoredGeometries {
  tIgnoredGeometry* entries;
  long count;
} tIgnoredGeometries;

/* Loads the file: 0 with the new objects and groups handed out; 2 for a
 * missing file (ignored untouched); otherwise the load's answer (1 the file
 * cannot be opened or is no regular file: a folder, a pipe, a device; 3
 * the modeller cannot restore it, 10 the file holds solid bodies) with both
 * lists empty and the store unchanged.  `ignored` (may be null) receives
 * the entities the check left out. */
long KGS_LoadFromFile(const char* path, tGeoIDList* objects, tIDList* groups,
                      tIgnoredGeometries* ignored);
/* Why the modeller could not restore the file of the last KGS_LoadFromFile
 * that answered 3 (such as "the SAT text cannot be read"); "" when the last
 * load had no such cause. */
const char* KGS_LastLoadCause(void);
void freeIgnoredGeometriesStruct(tIgnoredGeometries* list);
/* Loads the files into a separate store and saves that to `target`; failing
 * loads are passed over, only the save answers (0 or 1). */
long KGS_MergeFiles(long count, const char** files, const char* target, long major, long minor);

/* The SAT file of a name in a geometry directory: DT_GLOBAL the directory
 * named by ARCHIV, DT_PRIVATE by ARCHIVP, joined as directory "/" name
 * ".SAT"; DT_ABSOLUTE the name itself.  3000 null name or path, 3002 a
 * non-null *path or an unset variable, 403 another directory type, 2401 a
 * path of 256 characters or more, 3001 out of memory. */
long KGSU_MapPath(long dirType, const char* name, char** path);
long KGSU_CheckIfGeomFileExists(long dirType, const char* name, long* exists);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_KGS_H */
