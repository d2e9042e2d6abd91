// Belt analysis: a seat belt routed over the active manikin from a lock
// point to a target point of the geometry store, shown as a polyline with
// its contact points in a group "BELT" + two digits, with one undo step,
// and its length in W_KV_BeltAnalysis.ET_BeltLength.  The macro command
// "ComputeBelt" (manikin and the six coordinates) replays it.  Results are
// message numbers: 10 no active manikin, 31 a field names no point, 64 the
// kernel cannot route the belt, 54 geometry creation failed, 23 adding to
// the environment failed.  GUI thread only.
//
// The seat belt "W_KV_BeltAnalysis": lock and target point typed or picked,
// the kernel's route as a polyline with its contact points in a group "BELT" +
// two digits, the length, macro command "ComputeBelt" (recorded after
// "GetKorvelID"); a failure undoes what was made.
#ifndef KORVEL_APP_ANALYSIS_BELTANA_H
#define KORVEL_APP_ANALYSIS_BELTANA_H

#include "base/geomtypes.h"
#include "ngkernel/flat_interface/kvs_records.h"

extern "C" {

// Starts picking the two points (the fields are emptied; picks alternate
// between the lock and the target field).
int KV_InitSelectBelt();
// Ends picking.
int KV_CancelCollectBeltEnds();
// Reads the two fields (reduced, upper-cased and written back) and routes
// the belt on the active manikin; shows its error.
int KV_ComputeBelt();
// Routes, draws and records one belt; shows nothing.
int KV_DefineBelt(long manikin, const t3DPoint* lock, const t3DPoint* target);
// Draws a routed belt: the group "BELT" + two digits with the polyline of
// the route and a point per contact (none for ST_NONE, one for
// ST_IDENTICAL, two for ST_DIFFERENT), as one undo step titled
// TX_KV_Seatbelt.  0, 2 no route point, 3 no belt, 54 or 23; after a
// failure nothing of the belt stays.
int KV_DrawBelt(const tSeatbelt* belt);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_BELTANA_H
