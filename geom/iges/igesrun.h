// The run of the converter igeswriter: SAT file of the geometry store in,
// IGES file and translator log out.
#ifndef KORVEL_GEOM_IGES_IGESRUN_H
#define KORVEL_GEOM_IGES_IGESRUN_H

#include <string>

// The 19 lines of the start section (each ending with a line feed) for
// the user, the date (month, day, year) and the output path (a path of
// more than 51 characters shown as "..." and its last 47).
std::string igesStartSection(const char* user, int month, int day, int year,
                             const char* outputPath);

// The whole program; returns the exit status: 0; 2 not three arguments;
// 3 the translation was not a complete success (the file is kept); 4
// nothing to export; -1 the input cannot be opened; the modeller's error
// number; the preparation's error code.
int igeswriterRun(int argc, char** argv, bool redirectLogs = true);

#endif  // KORVEL_GEOM_IGES_IGESRUN_H
