// igeswriter: converts a SAT file of the geometry store into an IGES file.
//   igeswriter <input file> <output file> <log file>
// Exit status: 0; 2 usage; 3 the translation was not a complete success
// (the file is kept); 4 nothing to export; -1 the input cannot be opened;
// the modeller's error number; the preparation's error code.
#include <cstdio>

#include "base/sanitizer.h"
#include "geom/iges/igesrun.h"

#if KORVEL_ASAN
// Sanitizer builds: Open CASCADE's data exchange keeps what it sets up once
// per process (the writer's parameters, the document application with its
// driver table, the layer graph's reference cycles) until the process ends.
// The tool runs as a child of programs and tests that do not know this, so
// it carries its own suppressions.  It keeps the sanitizer's fast unwinder
// for the stacks of its allocations: the slow one made even a start that
// finds nothing to export four times as long, and a stack cut short where
// Open CASCADE keeps no frame pointers can only make a suppression match
// less, so a leak is reported all the same.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:MoniTool_TypedValue::AddEnum\n"
         "leak:Interface_Static::Init\n"
         "leak:XCAFApp_Application::GetApplication\n"
         "leak:TPrsStd_DriverTable::Get\n"
         "leak:XCAFDoc_GraphNode\n"
         "leak:XCAFDoc_LayerTool::SetLayer\n";
}
#endif

int main(int argc, char** argv) {
  const int rc = igeswriterRun(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  return rc;
}
