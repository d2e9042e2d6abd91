// igeswriter: converts a SAT file of the geometry store into an IGES file.
//   igeswriter <input file> <output file> <log file>
// Exit status: 0; 2 usage; 3 the translation was not a complete success
// (the file is kept); 4 nothing to export; -1 the input cannot be opened;
// the modeller's error number; the preparation's error code.
#include <cstdio>

#include "geom/iges/igesrun.h"

int main(int argc, char** argv) {
  const int rc = igeswriterRun(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return rc;
}
