// igesreader: translates an IGES file into SAT text, apart from the
// program that asked for it, so that a translator that fails on a file
// cannot take that program's data with it.
//   igesreader <IGES file> <output file> <log file>
// Exit status: see KGS_IGESReaderMain (geom/cad_import.h).
#include <cstdio>

#include "base/sanitizer.h"
#include "geom/cad_import.h"

#if KORVEL_ASAN
// Sanitizer builds: Open CASCADE's data exchange keeps what it sets up once
// per process (the reader's parameters, the document application) until the
// process ends; the tool runs as a child of programs that do not know this.
// An allocation the machine cannot give answers as it does without the
// sanitizer (the reader then says that its memory ran out).  The stacks of
// its allocations are taken by the sanitizer's fast unwinder: the slow one
// made a reading of the example cockpit seven times as long, and a stack
// cut short where Open CASCADE keeps no frame pointers can only make a
// suppression match less, so a leak is reported all the same.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:MoniTool_TypedValue::AddEnum\n"
         "leak:Interface_Static::Init\n"
         "leak:XCAFApp_Application::GetApplication\n"
         "leak:TPrsStd_DriverTable::Get\n";
}
#endif

int main(int argc, char** argv) {
  const int rc = KGS_IGESReaderMain(argc, argv);
  std::fflush(stderr);
  return rc;
}
