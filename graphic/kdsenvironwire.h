/* Wire representation of environment objects: the primitive list of one
 * object's geometry (points, lines, sampled curves, boundaries and iso-lines
 * of surfaces and trimmed faces), its merging, its box and its compilation
 * into the object's wire display list.  Internal to the environment display;
 * C++ only.
 *
 * Every build uses the module-wide work areas below; their counters start
 * at 0 with each build and are reset when it ends.  Nodes, polyline headers
 * and point blocks that do not fit go to the environment pools.  One thread;
 * builds never overlap. */
#ifndef KORVEL_GRAPHIC_KDSENVIRONWIRE_H
#define KORVEL_GRAPHIC_KDSENVIRONWIRE_H

#include <stdint.h>

#include <utility>
#include <vector>

#include "base/baseutils.h"
#include "graphic/kdsattr.h"
#include "graphic/kdsmath.h"

/* Primitive kinds. */
enum {
  KDS_ENVPRIM_HEAD = 1,     /* start of the list, draws nothing */
  KDS_ENVPRIM_POLYLINE = 2, /* line strip */
  KDS_ENVPRIM_MARKERS = 3,  /* one marker per point */
  KDS_ENVPRIM_POLYGON = 4,  /* filled polygon, tessellated */
  KDS_ENVPRIM_LINEATTR = 5, /* next line record of the object */
  KDS_ENVPRIM_MARKATTR = 6, /* next marker record */
  KDS_ENVPRIM_FILLATTR = 7  /* next fill record */
};

/* Point count and float points. */
typedef KDS_Polyline KDS_EnvironPolyline;

typedef struct KDS_EnvironPrim {
  int32_t kind;
  KDS_EnvironPolyline* data; /* kinds 2, 3, 4; else null */
  struct KDS_EnvironPrim* next;
} KDS_EnvironPrim;

/* Sizes of the static work areas. */
enum {
  KDS_ENVWIRE_NODES = 65536,
  KDS_ENVWIRE_HEADERS = 65536,
  KDS_ENVWIRE_POINTS = 262144,
  KDS_ENVWIRE_TRIAL = 6,
  KDS_ENVWIRE_PARAMS = 51
};

/* Parameter-space loops of a face: polylines of (u, v) pairs, with boxes
 * umin, umax, vmin, vmax per coedge, loop and face. */
struct KDS_EnvironParamLine {
  int32_t count;
  double* uv; /* count pairs */
};
struct KDS_EnvironParamCoedge {
  int32_t count;
  KDS_EnvironParamLine* lines;
  double box[4];
};
struct KDS_EnvironParamLoop {
  int32_t count;
  KDS_EnvironParamCoedge* coedges;
  double box[4];
};
struct KDS_EnvironParamFace {
  int32_t count;
  KDS_EnvironParamLoop* loops;
  double box[4];
};

/* The line records (first: boundaries, second: iso-lines) and the marker
 * record a compilation applies, in the order of the attribute nodes. */
struct KDS_EnvironWireAttrs {
  const KDS_PolylineAttr* lines[2];
  const KDS_PolymarkerAttr* marker;
};

/* Builds the primitive list of one geometry by display type.  `counts` are
 * the stored iso-line counts (types 11, 13, 16); `id` the store identifier
 * by which curves, surfaces and curves on surfaces are evaluated.  Clears the work-area
 * counters first.  0, 34 for a type without wire representation, 27 when
 * the store cannot give a face's surface or curve on surface, 43 for a
 * curve on another surface, 46 for a coedge over no knot interval, 44 for
 * an impossible scan line, 1 or 7 when memory is short; on failure *head is
 * null and nothing is left allocated. */
int32_t KDS_IntUtil_EnvironWire_MakePrims(int32_t type, unsigned long id,
                                          const kvs_geometry_object* data, const int32_t* counts,
                                          KDS_EnvironPrim** head);
/* Merges runs of consecutive polylines whose ends lie closer than 0.001.
 * 1 when memory is short (the list stays as it was), else 0. */
int32_t KDS_IntUtil_EnvironWire_Merge(KDS_EnvironPrim* head);
/* Widens the box by the points of every polyline, marker and polygon node
 * (the first polyline only when `firstOnly`). */
void KDS_IntUtil_EnvironWire_Box(const KDS_EnvironPrim* head, int32_t firstOnly,
                                 KDS_MinMaxBox* box);
/* Compiles the list into display list `list` under the pick name.  *attrSeen
 * is set to 1 when the list holds an attribute node.  0. */
int32_t KDS_IntUtil_EnvironWire_Compile(const KDS_EnvironPrim* head, uint32_t list,
                                        uint32_t pickName, const KDS_EnvironWireAttrs* attrs,
                                        int32_t* attrSeen);
/* Frees the pool parts of the list and resets the work-area counters. */
void KDS_IntUtil_EnvironWire_Release(KDS_EnvironPrim** head);

/* Appends a node (with a polyline of n points when n > 0) behind `tail`;
 * null when memory is short. */
KDS_EnvironPrim* KDS_IntUtil_EnvironWire_Append(KDS_EnvironPrim* tail, int32_t kind, int32_t n);
/* A head node from a fresh work area. */
KDS_EnvironPrim* KDS_IntUtil_EnvironWire_NewList(void);

/* The box of every coedge, loop and the face from their points. */
void KDS_IntUtil_EnvironWire_ParamBoxes(KDS_EnvironParamFace* face);
/* The parameter intervals of the line u = x (constantU) or v = x inside the
 * face, ascending, appended to `out`.  0, 44 for an impossible walk, 7 when
 * memory is short. */
int32_t KDS_IntUtil_EnvironWire_ScanLine(const KDS_EnvironParamFace* face, int32_t constantU,
                                         double x, std::vector<std::pair<double, double>>* out);

#endif /* KORVEL_GRAPHIC_KDSENVIRONWIRE_H */
