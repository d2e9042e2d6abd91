// Unique names for new list entries (cameras, mirror geometry).
#ifndef KORVEL_MISC_CREATE_UNIQUE_NAME_H
#define KORVEL_MISC_CREATE_UNIQUE_NAME_H

#include <set>
#include <string>

// `name` when it is not in `names`; else the name's base followed by the
// suffix format (one unsigned conversion, callers pass " (%u)") filled with
// the first number from the start up to 99999 that gives a free name.  A
// name made of one word followed by the suffix ("Mirror (2)") has the base
// "Mirror" and starts at its number; any other name is the base and starts
// at 1.  "[GIVING UP]" when every number is taken.
std::string createUniqueName(const std::string& name, const std::set<std::string>& names,
                             const std::string& suffix_format);

#endif  // KORVEL_MISC_CREATE_UNIQUE_NAME_H
