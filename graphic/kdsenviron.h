/* The environment display: the CAD geometry of a scene (vehicle interior,
 * workplace, analysis geometry) shown in the workstations.
 *
 * Two kinds of handle, both display objects:
 *  - an environment (KDS_EnvironRec) is a set of displayed geometry shown as
 *    a whole in one or more workstations; the caller numbers it, and the
 *    number comes back in every selection;
 *  - an environment object (KDS_EnvironObjRec) is the display form of one
 *    geometry object: a store object (type code and identifier) or a private
 *    copy of caller data (points, lines, polylines, filled polygons, triangle
 *    lists that exist only for display).
 * An object is shown by linking it into an environment, optionally for one
 * workstation of that environment only; at most one link per environment.
 *
 * Nothing redraws by itself: updates mark objects stale, the next draw of a
 * workstation rebuilds them.  Every function returns a display result code
 * (kdserror.h): 8 before the module is started, 25 for a handle that is not
 * live (yes/no queries answer 0 instead).  GUI thread only; functions that
 * compile or draw need a workstation's context current. */
#ifndef KORVEL_GRAPHIC_KDSENVIRON_H
#define KORVEL_GRAPHIC_KDSENVIRON_H

#include <stdint.h>

#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "graphic/kdsattr.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsworkst.h"

/* Display types. */
#define KDS_ENV_POINT 1
#define KDS_ENV_LINE 2
#define KDS_ENV_LINE_SEGMENT 3
#define KDS_ENV_POLYLINE 4
#define KDS_ENV_FILLED_POLYGON 5
#define KDS_ENV_CIRCLE 6
#define KDS_ENV_PLANE 7
#define KDS_ENV_POLY_CURVE 8
#define KDS_ENV_POLY_SURFACE 9
#define KDS_ENV_BSPLINE_CURVE 10
#define KDS_ENV_BSPLINE_SURFACE 11
#define KDS_ENV_CONS 12
#define KDS_ENV_FACE 13
#define KDS_ENV_GROUP 14
#define KDS_ENV_TRIANGLE_LIST 15
#define KDS_ENV_SPHERE 16
#define KDS_ENV_TYPE_COUNT 16

/* Object kinds. */
#define KDS_ENV_STORE_OBJECT 0
#define KDS_ENV_OWN_DATA 1

/* Data kinds of KDS_EnvironObj_CreateWithData and the data block each
 * takes (the payload layouts of the store's geometry record). */
#define KDS_ENV_DATA_POINT 1     /* KDS_EnvironPointData */
#define KDS_ENV_DATA_LINE 2      /* KDS_EnvironLineData: point, direction */
#define KDS_ENV_DATA_POLYLINE 3  /* KDS_EnvironPolylineData */
#define KDS_ENV_DATA_POLYGON 4   /* KDS_EnvironPolylineData, drawn filled */
#define KDS_ENV_DATA_TRIANGLES 5 /* KDS_EnvironTriangleData */
typedef t3DPoint KDS_EnvironPointData;
typedef CLine KDS_EnvironLineData;
typedef tPolyline KDS_EnvironPolylineData;
/* Triangles point into the vertex, normal and texture-coordinate arrays of
 * the same record (normal and texture pointers null when absent). */
typedef tTriangleListData KDS_EnvironTriangleData;

/* Layers with a meaning of their own. */
#define KDS_ENV_LAYER_NEVER_SHOWN (-99)
#define KDS_ENV_LAYER_ALWAYS (-98)
#define KDS_ENV_LAYER_HIDDEN (-97)
/* The highest layer the display takes: its layer tables hold one entry per
 * layer from 0, so a store object on a higher layer is refused
 * (KDS_WARN_VALUE_TOO_HIGH) instead of sizing them by that number. */
#define KDS_ENV_LAYER_MAX 99999

/* Object flags. */
#define KDS_ENV_FLAG_ATTR 0x100          /* attribute slot and own colour exist */
#define KDS_ENV_FLAG_HIGHLIGHT 0x200     /* highlighted */
#define KDS_ENV_FLAG_WIRE_STALE 0x10000  /* wire list to rebuild */
#define KDS_ENV_FLAG_SHADE_STALE 0x20000 /* shaded list and shadow volumes */
#define KDS_ENV_FLAG_SHADEABLE 0x1000000 /* has a shaded list and shadows */

/* Number of selection names of an environment: its own (slot 0) and one per
 * display type, in the order point, line, line segment, polyline, filled
 * polygon, polynomial curve, circle, plane, polynomial surface, curve on
 * surface, face, B-spline curve, B-spline surface, group, triangle list,
 * sphere (slots 1..16; KDS_IntUtil_Environ_NameSlot maps a type). */
#define KDS_ENV_NAME_COUNT 17

typedef struct KDS_EnvironNames {
  uint32_t ids[KDS_ENV_NAME_COUNT];
} KDS_EnvironNames;

/* The state of an environment in one workstation (the extra block of its
 * workstation-list entry). */
typedef struct KDS_EnvironWsState {
  int32_t shadeMode;   /* 0 wire, 1 shaded */
  int32_t changed;     /* 1: rebuild stale lists at the next draw */
  int32_t layerCount;  /* length of layerFlags */
  int32_t* layerFlags; /* the workstation's layers at the last rebuild */
  int32_t mirrored;    /* the workstation's mirror state when made */
} KDS_EnvironWsState;

typedef struct KDS_EnvironRec {
  int32_t number;              /* the caller's environment number */
  KDS_EnvironNames* names;     /* the 17 selection names */
  KDS_WorkstList workstations; /* extra: KDS_EnvironWsState */
} KDS_EnvironRec;

/* Room for the one or two line records, the marker record or the fill
 * record of an object; each record's colour is the object's own colour. */
typedef struct KDS_EnvironAttrSlot {
  KDS_PolylineAttr line[2];
  KDS_PolymarkerAttr marker;
  KDS_FillAreaAttr fill;
} KDS_EnvironAttrSlot;

/* An object's visible label: its lines (a name list: count, strings), the
 * offset added to the centre of the object's box, and the font code (1..4
 * for store font sizes 14, 16, 18, 20; 0 for any other). */
typedef struct KDS_EnvironLabel {
  tNameList lines;
  float offset[3];
  int32_t fontCode;
} KDS_EnvironLabel;

/* Shadow volumes of a shaded object, per shadow light 0 and 1. */
typedef struct KDS_EnvironShadow {
  int32_t valid[2];
  uint32_t list[2];
} KDS_EnvironShadow;

typedef struct KDS_EnvironObjRec {
  int32_t kind;              /* KDS_ENV_STORE_OBJECT or KDS_ENV_OWN_DATA */
  int32_t displayType;       /* KDS_ENV_ type 1..16 */
  int32_t key[2];            /* store object: type code, identifier; own data:
                                0, data kind */
  char* name;                /* own data: copy of the caller's name, or null */
  kvs_geometry_object* data; /* own data: the private copy */
  int32_t layer;             /* display layer */
  int32_t wireList;          /* display list, -1 when never shown */
  int32_t shadedList;        /* shadeable types, else -1 */
  int32_t pickName;          /* from 500 up, -1 when never shown */
  KDS_MinMaxBox box;         /* of the wire representation */
  int32_t* isoLines;         /* two stored counts (types 9, 11, 13, 16) */
  KDS_EnvironAttrSlot* attr; /* null until the display set-up */
  uint32_t flags;            /* KDS_ENV_FLAG_ */
  int32_t linkCount;
  KDS_EnvironRec* lastEnviron; /* the last link made (a shortcut) */
  KDS_Workst lastWorkst;
  const ColorMaterial* currentColour; /* own or highlight colour */
  ColorMaterial* ownColour;           /* owned */
  KDS_EnvironLabel* label;            /* null: no visible label */
  KDS_EnvironShadow* shadow;          /* shadeable types */
} KDS_EnvironObjRec;

/* A display link (its workstation null: every workstation the environment
 * is shown in). */
typedef struct KDS_EnvironLink {
  KDS_EnvironRec* environ;
  KDS_EnvironObjRec* object;
  KDS_Workst workst;
} KDS_EnvironLink;

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- records,
 * creation, layers */

/* A new environment with the caller's number and 17 selection names. */
int32_t KDS_Environ_Create(int32_t number, KDS_EnvironRec** environ);
/* 1 for a live environment, else 0. */
int32_t KDS_Environ_Exist(const KDS_EnvironRec* environ);
/* The length of the layer table; 1 for a null count. */
int32_t KDS_Environ_GetNumOfLayers(int32_t* count);
/* Makes the layer table long enough for `layer` (steps of at least 128, new
 * entries visible); 7 when memory is short. */
int32_t KDS_IntUtil_Environ_GrowLayers(int32_t layer);
/* An object for the store object key = {type code, identifier}: 50 for an
 * unknown type code, 27 when the store gives no layer. */
int32_t KDS_EnvironObj_Create(const int32_t key[2], KDS_EnvironObjRec** object);
/* An object holding a copy of `data` (the block of the data kind): 44 for a
 * data kind outside 1..5, 7 for an empty array, 46 for a triangle pointer
 * outside its array, 55 when the colour cannot be made. */
int32_t KDS_EnvironObj_CreateWithData(int32_t dataKind, const char* name, const void* data,
                                      KDS_EnvironObjRec** object);
/* Reads the store layer of a store object again and applies it. */
int32_t KDS_EnvironObj_UpdateLayer(KDS_EnvironObjRec* object);
/* Module start and end (called by KDS_Init and KDS_End). */
int32_t KDS_IntUtil_Environ_Init(void);
int32_t KDS_IntUtil_Environ_End(void);
/* Test hook: sets the pick-name counter and its first-pass flag. */
int32_t KDS_IntUtil_Environ_SetPickNameCounter(int32_t next, int32_t firstPass);

/* ---------------------------------------------------------------- workstations,
 * links, updates, deletion */

/* Deletes the environment with the objects linked only into it. */
int32_t KDS_Environ_Delete(KDS_EnvironRec** environ);
/* Shows the environment in the workstation (a state per workstation). */
int32_t KDS_Environ_Display(KDS_EnvironRec* environ, KDS_Workst workst);
/* Takes it off the workstation; 0 also when it was not shown there. */
int32_t KDS_Environ_UnDisplay(KDS_EnvironRec* environ, KDS_Workst workst);
/* 1 when the environment is shown in the workstation, else 0. */
int32_t KDS_Environ_IsDisplayed(const KDS_EnvironRec* environ, KDS_Workst workst);
/* Replaces the data of an own-data object: 50 another data kind, 44 data
 * that does not fit the copy, 46 a triangle pointer outside its array. */
int32_t KDS_EnvironObj_UpdateWithData(KDS_EnvironObjRec* object, int32_t dataKind,
                                      const void* data);
/* Marks the object and the groups above it stale (after a store change). */
int32_t KDS_EnvironObj_Update(KDS_EnvironObjRec* object);
/* Deletes the object with its links and lists. */
int32_t KDS_EnvironObj_Delete(KDS_EnvironObjRec** object);
/* Links the object into the environment for all its workstations. */
int32_t KDS_EnvironObj_Display(KDS_EnvironObjRec* object, KDS_EnvironRec* environ);
/* The same for one workstation; 25 when the workstation is not open. */
int32_t KDS_EnvironObj_DisplayWorkst(KDS_EnvironObjRec* object, KDS_EnvironRec* environ,
                                     KDS_Workst workst);
/* Removes the object's link into the environment; 0 also without one. */
int32_t KDS_EnvironObj_UnDisplay(KDS_EnvironObjRec* object, KDS_EnvironRec* environ);
/* *displayed = 1 when the object has at least one link. */
int32_t KDS_EnvironObj_IsDisplayed(KDS_EnvironObjRec* object, int32_t* displayed);

/* ---------------------------------------------------------------- wire
 * representation */

/* Builds the object's wire list (and box, current colour) from its geometry
 * and clears its wire-stale flag; 27, 34, 43, 44, 46, 1, 7 on failure (the
 * object keeps its previous list and stays stale). */
int32_t KDS_IntUtil_EnvironObj_BuildWire(KDS_EnvironObjRec* object);

/* ---------------------------------------------------------------- drawing,
 * shading, attributes */

/* Draws the environment in the workstation in a pass (0 all, 2 opaque, 1
 * transparent), rebuilding stale lists first when the state is due. */
int32_t KDS_IntUtil_Environ_Draw(KDS_EnvironRec* environ, KDS_Workst workst, int32_t pass);
/* Builds the shaded list of a shaded object (facets or its triangles). */
int32_t KDS_IntUtil_EnvironObj_BuildShaded(KDS_EnvironObjRec* object);
/* Shade mode of the environment in a workstation (0 wire, 1 shaded). */
int32_t KDS_Environ_SetShadeMode(KDS_EnvironRec* environ, KDS_Workst workst, int32_t mode);
int32_t KDS_Environ_GetShadeMode(KDS_EnvironRec* environ, KDS_Workst workst, int32_t* mode);
/* *shadeable = 1 for the shaded types 9, 11, 13, 15, 16. */
int32_t KDS_EnvironObj_IsShadeable(KDS_EnvironObjRec* object, int32_t* shadeable);
/* The highlight colour (set copies; get hands out the module's own). */
int32_t KDS_Environ_HighLightColorMaterial(const ColorMaterial* colour);
int32_t KDS_Environ_GetHighLightColorMaterial(const ColorMaterial** colour);
/* Mode 0 highlights, 1 ends the highlight. */
int32_t KDS_EnvironObj_HighLight(KDS_EnvironObjRec* object, int32_t mode);
/* *mode = 0 when highlighted, 1 when not. */
int32_t KDS_EnvironObj_GetHighLightMode(KDS_EnvironObjRec* object, int32_t* mode);
/* The object's own colour (get: the object's own record, not a copy). */
int32_t KDS_EnvironObj_GetColorMaterial(KDS_EnvironObjRec* object, const ColorMaterial** colour);
int32_t KDS_EnvironObj_SetColorMaterial(KDS_EnvironObjRec* object, const ColorMaterial* colour);
/* Line type and width of line record `index` (0, or 0 and 1). */
int32_t KDS_EnvironObj_GetLineAttr(KDS_EnvironObjRec* object, int32_t index, int32_t* lineType,
                                   float* width);
int32_t KDS_EnvironObj_SetLineAttr(KDS_EnvironObjRec* object, int32_t index, int32_t lineType,
                                   float width);
/* Iso-line counts of surfaces, faces and spheres. */
int32_t KDS_EnvironObj_GetNumOfIsoLines(KDS_EnvironObjRec* object, int32_t* n1, int32_t* n2);
int32_t KDS_EnvironObj_SetNumOfIsoLines(KDS_EnvironObjRec* object, int32_t n1, int32_t n2);
/* Default iso-line counts of a store type code (20307, 20309, 20311,
 * 20315) for objects set up later. */
int32_t KDS_Environ_DefaultNumOfIsoLines(int32_t storeType, int32_t n1, int32_t n2);
int32_t KDS_Environ_GetDefNumOfIsoLines(int32_t storeType, int32_t* n1, int32_t* n2);
/* The object's box, each axis widened to at least 2 (49 never shown). */
int32_t KDS_EnvironObj_GetMinMaxBox(KDS_EnvironObjRec* object, KDS_MinMaxBox* box);
/* The same without the widening. */
int32_t KDS_IntUtil_EnvironObj_GetMinMaxBox(KDS_EnvironObjRec* object, KDS_MinMaxBox* box);
/* The box of what the environment shows in the workstation. */
int32_t KDS_Environ_GetMinMaxBox(KDS_EnvironRec* environ, KDS_Workst workst, int32_t* empty,
                                 KDS_MinMaxBox* box);
/* Advanced options 0 (polygon mode, int32) and 2 (shininess, float). */
int32_t KDS_IntUtil_Environ_SetAdvancedOption(uint32_t option, const void* value);
int32_t KDS_IntUtil_Environ_GetAdvancedOption(uint32_t option, void* value);

/* ---------------------------------------------------------------- picking,
 * selection, shadow volumes */

/* Draws the filtered types of the environment for picking. */
int32_t KDS_IntUtil_Environ_DrawInput(KDS_EnvironRec* environ, KDS_Workst workst, int32_t filter);
/* 1 and the selection filled when the hit's names name an object of one of
 * the environments under its filter; 0 when not; 25 for a dead entry. */
int32_t KDS_IntUtil_Environ_InterpPick(int32_t environCount, KDS_EnvironRec* const* environs,
                                       const int32_t* filters, int32_t nameCount,
                                       const uint32_t* names, KDS_EnvironSelection* selection);
/* Fills the selection as a pick of the object in the environment would. */
int32_t KDS_IntUtil_Environ_GenSelection(KDS_EnvironRec* environ, KDS_EnvironObjRec* object,
                                         KDS_EnvironSelection* selection);
/* Fills the selection's name when it is still null. */
int32_t KDS_IntUtil_Environ_SelectName(KDS_EnvironSelection* selection);
/* 1 when the selected object's type passes the filter. */
int32_t KDS_IntUtil_Environ_SelectValid(int32_t filter, const KDS_EnvironSelection* selection);
/* 1 when the selection is a store object inside a store group. */
int32_t KDS_IntUtil_Environ_IsGroupSelect(const KDS_EnvironSelection* selection);
/* Turns the selection into that of the object's group. */
int32_t KDS_IntUtil_Environ_GroupSelect(KDS_EnvironSelection* selection);
/* Shadow volumes of the environment's shaded objects for light 0 or 1. */
int32_t KDS_IntUtil_Environ_Generate_Shadow_Volumes(KDS_EnvironRec* environ, KDS_Workst workst,
                                                    int32_t light);
int32_t KDS_IntUtil_Environ_Draw_Shadow_Volumes(KDS_EnvironRec* environ, KDS_Workst workst,
                                                int32_t light);
int32_t KDS_IntUtil_Environ_Reset_Valid_Flag_Shadow_Volumes(KDS_EnvironRec* environ);
/* 1 when a visible shaded object linked into the environment has an
 * up-to-date shaded list but no valid shadow volume for the light, else 0. */
int32_t KDS_IntUtil_Environ_Shadow_Volumes_Missing(KDS_EnvironRec* environ, KDS_Workst workst,
                                                   int32_t light);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSENVIRON_H */
