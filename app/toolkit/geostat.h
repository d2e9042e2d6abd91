// Geometry status, highlighting of environment objects and groups, and the
// choice of the group level a picked object is meant at.
//
// The status is one of 20461 saved (with the data set's name), 20462
// modified since, 20463 empty (at start).  Highlight modes are the
// display's: 0 highlighted, 1 normal.  The parent choice is the window
// "W_KV_GeoParentSel" with its list "LB_Parents".  GUI thread only.
//
// The geometry status (saved with its data set, modified, empty), highlighting
// of objects and whole groups through their display objects, and the choice of
// the group level of a picked object ("W_KV_GeoParentSel").
#ifndef KORVEL_APP_TOOLKIT_GEOSTAT_H
#define KORVEL_APP_TOOLKIT_GEOSTAT_H

extern "C" {

enum { KV_GEOSTAT_SAVED = 20461, KV_GEOSTAT_MODIFIED = 20462, KV_GEOSTAT_EMPTY = 20463 };

// With 20461 the stored name becomes a copy of `dataSet` (null: none), with
// 20463 there is none.  0.
int KV_SetGeoStat(int status, const char* dataSet);
// 0, or 3 for a null output.
int KV_GetGeoStat(int* status);
// The number of the environment's present state: every status set gives a
// new one.  Restored (an undo that brings an earlier state back), the
// status is the saved one's when that state is the one last saved, opened
// or emptied, else 20462; 0, or 3 for a number never given.
long KV_GeoStatVersion(void);
int KV_RestoreGeoStatVersion(long version);
// A new copy of the name (StrFreeF2) or null; 0, or 3 for a null output.
int KV_GetGeoDataSetName(char** name);

// A group: every object in it and its sub-groups that is shown in
// environment 1 takes the mode; any other object its own display object.
// 0; 1 unknown object or group query failed; 132 no local index; 23 no
// display object.
int KV_SetHighlight_Element(unsigned long globalIndex, int mode);
// The mode of a non-group object; 1 for a group or an unknown object; 132;
// 23.
int KV_GetHighlight_Element(unsigned long globalIndex, int* mode);

// The callback receives the chosen name.
typedef int (*tGeoParentCallback)(const char* name);
// Lists the object and its groups up to the top.  Outside every group the
// callback gets the name at once (its result is returned); otherwise the
// window is shown and KV_GeoParentSelected calls the callback later.  0, or
// 1 for an unknown object or a failing group query.
int KV_SelectGeoParent(const char* name, tGeoParentCallback callback);
// The list entry `index` (from 1) chosen: the window closes and the stored
// callback gets its text.  0.
int KV_GeoParentSelected(int index);
// Withdraws a question shown for `callback`: the window closes and the
// callback is not called.  A question for another callback stays.  0.
int KV_GeoParentWithdraw(tGeoParentCallback callback);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_GEOSTAT_H
