/* Markers: five shapes (0 point, 1 cross, 2 circle, 3 plus, 4 star) held in
 * display lists that lie in the view plane; rebuilt when the view axes or the
 * marker size change.  GUI thread only, with a context current. */
#ifndef KORVEL_GRAPHIC_KDSMARKER_H
#define KORVEL_GRAPHIC_KDSMARKER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The marker lists (0 before KDS_IntUtil_Marker_Init). */
extern uint32_t GlobMarker_Point;
extern uint32_t GlobMarker_XMark;
extern uint32_t GlobMarker_OMark;
extern uint32_t GlobMarker_Plus;
extern uint32_t GlobMarker_Asterisk;

/* Takes the five identifiers (point, circle, star, plus, cross); the first
 * failure's code. */
int32_t KDS_IntUtil_Marker_Init(void);
/* Gives them back (their lists are deleted).  0. */
int32_t KDS_IntUtil_Marker_End(void);
/* Rebuilds the lists for view axes u, v and the size (unless they equal the
 * last build's), each but the point starting with the view's scale when it is
 * not (1, 1, 1).  0. */
int32_t KDS_IntUtil_Marker_Compute(const float* u, const float* v, float size, float sx, float sy,
                                   float sz);
/* Calls the list of `type` at the position, scaled uniformly; other types
 * draw nothing.  0. */
int32_t KDS_IntUtil_Marker_Draw(const float* position, int32_t type, float scale);
/* How many times the lists were rebuilt since the display started. */
int32_t KDS_IntUtil_Marker_BuildCount(void);
/* The size of the last build. */
float KDS_IntUtil_Marker_Size(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSMARKER_H */
