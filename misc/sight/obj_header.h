// Shared pieces of the OBJ files the sight analyses write for inspection: the
// comment header, the date-time text in it, a writer that replaces a file only
// once the new contents are complete, and conversions between the list and
// vector forms of point rings.
#ifndef KORVEL_MISC_SIGHT_OBJ_HEADER_H
#define KORVEL_MISC_SIGHT_OBJ_HEADER_H

#include <functional>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "base/geomtypes.h"
#include "base/timefunc.h"

// The broken-down local time of the base library.
using time_value = TimeTV;

// Writes the six comment lines that open the OBJ files: version and title,
// the logged-in user ("[unknown]" when that cannot be told) and the current
// local time.
void writeOBJHeader(std::ostream& out, const std::string& title);

// month/day/year, hour:minute (minute in two digits).  Leaves the stream's
// fill character a blank and its field width 0.
std::ostream& operator<<(std::ostream& out, const time_value& time);

// Copies of the point lists, in order.
std::vector<std::list<t3DPoint>> convertPolygons(const std::list<std::list<t3DPoint>>& polygons);
// The same points in the same order, as vectors.
std::vector<std::vector<t3DPoint>> convertPolygons(
    const std::vector<std::list<t3DPoint>>& polygons);

// Writes a text file beside `path` through `write` and renames it onto `path`
// when the stream stayed good, so that a failure leaves the old file whole.
// False when the file could not be created, written or renamed.
bool writeTextFileReplacing(const std::string& path,
                            const std::function<void(std::ostream&)>& write);

#endif  // KORVEL_MISC_SIGHT_OBJ_HEADER_H
