/* Seat belts: the belt between two anchor points routed over a manikin's
 * body as it is posed. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_BELT_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_BELT_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The shortest belt from `first` to `second` over the manikin.  The record
 * is emptied first (ST_NONE, count 0, null points, zero contacts and
 * length), also when the call fails; on success it holds the belt points
 * (a new array), the length and the contacts: the point after the first
 * anchor and the point before the second (with three points both are the
 * middle one, ST_IDENTICAL; with only the anchors the anchors). */
long KVS_CalcBeltRoutingForMan(long manikinId, const t3DPoint* first, const t3DPoint* second,
                               tSeatbelt* belt);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_BELT_H */
