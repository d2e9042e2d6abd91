// The target geometry exchange file: every geometry record defined as a
// target object while export mode is on is appended, in definition order,
// to "KorvelTargetGeometry.dat" in the working directory, so that a later
// run can define the same targets again.  Export mode: the environment
// variable EXPORT_KV_TARGET_GEOM is set and IMPORT_KV_TARGET_GEOM is not
// (only presence counts).
//
// A record is the line "+++++", the name, the type code and the body of
// its type, one item a line; doubles as "%5.19f".  A missing array, or a
// negative count, prints a "#KVExIm# -> " message to standard output,
// writes "-1" in place of the count that would come next and ends the
// record; no array that is missing is read.  A file that cannot be opened
// drops the record silently.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_GEO_EXPORT_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_GEO_EXPORT_H

#include <string>

#include "base/baseutils.h"

// Whether the environment selects export mode.
bool kvs_target_geometry_export_mode();
// The record's text as it goes into the file (the messages are printed
// while it is built).
std::string kvs_target_geometry_record(const kvs_geometry_object& object);
// Appends the record when export mode is on.
void kvs_write_target_geometry(const kvs_geometry_object& object);

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_GEO_EXPORT_H
