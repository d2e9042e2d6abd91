// The run of the converter vdawriter: SAT file in, VDA-FS 2.0 file and
// protocol out (see vdawriter.cpp for the command line).
#ifndef KORVEL_GEOM_VDA_MAIN_VDARUN_H
#define KORVEL_GEOM_VDA_MAIN_VDARUN_H

#include <cstdio>

class ENTITY_LIST;

// Upper case, letters and digits only, starting with a letter ("X" when
// nothing is left); a warning line per changed name.
void normalizeNames(ENTITY_LIST& entities, FILE* protocol);
// Unique in the first 8 characters: a repeated key takes a decimal suffix
// (replacing its last characters when it would pass 8).
void makeNamesUnique(ENTITY_LIST& entities, FILE* protocol);

// The whole program; returns the exit status.  Standard output and error
// are redirected to the log files first (when redirectLogs is set).
int vdawriterRun(int argc, char** argv, bool redirectLogs = true);

#endif  // KORVEL_GEOM_VDA_MAIN_VDARUN_H
