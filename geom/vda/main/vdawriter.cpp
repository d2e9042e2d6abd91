// vdawriter: converts a SAT file of the geometry store into a VDA-FS 2.0
// file and its protocol.
//   vdawriter input.sat output.vdafs output.proto [header.templ proto.templ]
// Exit status: 0; -1 usage; -2 to -8 a file cannot be opened; the
// modeller's error number; 8 an entity cannot be converted or the output
// cannot be written whole (the previous output stays, nothing is left
// beside it); 99 an unexpected exception.
#include <cstdio>

#include "geom/vda/main/vdarun.h"

int main(int argc, char** argv) {
  const int rc = vdawriterRun(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return rc;
}
