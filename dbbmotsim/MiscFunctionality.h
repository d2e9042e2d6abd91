// Small helpers of the motion simulation: coordinate letters, paths of the
// motion database and number texts.
#ifndef KORVEL_DBBMOTSIM_MISCFUNCTIONALITY_H
#define KORVEL_DBBMOTSIM_MISCFUNCTIONALITY_H

#include <string>

namespace NSAnimCore {

enum ACCoordinate { X = 0, Y = 1, Z = 2 };

}  // namespace NSAnimCore

// "X" 0, "Y" 1, "Z" 2 (upper case only); any other text throws
// BaseException 57 "Unknown coordinate string ( <text> )".
int AC_String2Coordinate(const std::string& text);

// The path with every backslash turned into a slash and its %NAME%
// references expanded, at any length the path evaluation takes; the input
// unchanged when the expansion fails.  Never throws.
std::string AC_EvaluatePath(const std::string& path);

// The number as a default-formatted stream writes it (6 significant digits).
std::string AC_DoubleToString(double value);

// The separator of the paths the motion simulation builds: "/".
std::string AC_PathSeparator();

#endif  // KORVEL_DBBMOTSIM_MISCFUNCTIONALITY_H
