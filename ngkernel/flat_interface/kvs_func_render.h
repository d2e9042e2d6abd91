/* Render lists of a manikin: the render points and lines of each
 * renderable element (body parts, the inner model, skin and reference-point
 * containers, shoes), their names and indices, and which renderables a
 * manikin has.  Output lists are emptied first (count 0, null array) and
 * filled only when there is something to fill; what they held before is
 * overwritten, not freed.  The caller frees the arrays with MemFreeF2
 * (DestroyListObjectCont) and each name with StrFreeF2. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_RENDER_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_RENDER_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The element's render lines, each as its two end points, in the element's
 * order.  KVSERR_UNKNOWN_NAME for a name that names no renderable. */
long KVS_GetRenderLines(long manikinId, const char* element, tRenderLineList* lines);
/* The element's render points in order. */
long KVS_GetRenderPoints(long manikinId, const char* element, tRenderPointList* points);
/* The indices, ascending, of the element's render lines (points) that
 * belong to the body part `bodyPart`.  KVSERR_INVALID_MAN_PART when the
 * identifier names no body part, KVSERR_NOT_THAT_MANIKIN for another
 * manikin's. */
long KVS_GetRenderLineIndicesOfElement(long manikinId, long bodyPart, const char* element,
                                       tIDList* indices);
long KVS_GetRenderPointIndicesOfElement(long manikinId, long bodyPart, const char* element,
                                        tIDList* indices);
/* The index in a render-line name "RL_<element>_<index>", -1 when the name
 * does not begin with "RL_<element>_"; neither name is looked up. */
long KVS_GetRenderLineIndex(long manikinId, const char* element, const char* lineName, long* index);
/* The render-line name "RL_<element>_<index>", a new string. */
long KVS_GetRenderLineName(long manikinId, const char* element, long index, char** lineName);
/* The index of the body point among the element's render points. */
long KVS_GetRenderPointIndex(long manikinId, const char* element, const char* bodyPoint,
                             long* index);
/* The name of the element's render point at `index`: the body point's own
 * name when the manikin knows it, else "<element>.<point>". */
long KVS_GetRenderPointName(long manikinId, const char* element, long index, char** pointName);
/* The names of the manikin's renderables of the element classes in `mask`
 * (bits 1 inner model, 2 sliced skin and shoes, 4 presentation skin and
 * shoes, 8 bones, 16 elements of neither table, 32 without the gender's
 * shoes), in the order of the manikin's element list. */
long KVS_GetListOfRenderableObjects(long manikinId, long mask, tNameList* names);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_RENDER_H */
