// The child program of the library's tests that need a process of their own:
// the environment completed while the library loads, and what the library
// writes when the process ends.
//   misc_child env     prints "pid <process identifier>", then the environment,
//                      one NAME=value per line, sorted
//   misc_child usertype  prints CFG_GetUserType()
//   misc_child devel     makes an XML exception and catches it silently
//   misc_child trace     runs three nested traced functions (Foo::a, Bar::b,
//                        Baz::c); prints "dump on exception" when that is on
//   misc_child perf on|off  counts two calls of Foo::a with the collection on
//                        (or switched on and off again), then ends
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "misc/cfg_handler.h"
#include "misc/debug_object.h"
#include "misc/xml_input_output_exception.h"

using NS_XMLInputOutput::DebugObject;

extern char** environ;

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "env") {
    std::vector<std::string> lines;
    for (char** e = environ; *e; ++e) lines.emplace_back(*e);
    std::sort(lines.begin(), lines.end());
    std::printf("pid %d\n", static_cast<int>(getpid()));
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
  }
  if (mode == "usertype") {
    std::printf("%d\n", CFG_GetUserType());
    return 0;
  }
  if (mode == "devel") {
    try {
      throw NS_XMLInputOutput::XMLInputOutputException("child.cpp", 12, 2, "caught silently");
    } catch (const NS_XMLInputOutput::XMLInputOutputException&) {
    }
    return 0;
  }
  if (mode == "trace") {
    DebugObject a("Foo", "a", DebugObject::kMethod);
    DebugObject b("Bar", "b", DebugObject::kMethod);
    DebugObject c("Baz", "c", DebugObject::kMethod);
    if (DebugObject::dumpCallStackOnException()) std::printf("dump on exception\n");
    std::fflush(stdout);
    return 0;
  }
  if (mode == "perf" && argc > 2) {
    DebugObject::enableCollectPerfData(true);
    if (std::strcmp(argv[2], "off") == 0) DebugObject::enableCollectPerfData(false);
    for (int i = 0; i < 2; ++i) DebugObject call("Foo", "a", DebugObject::kMethod);
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 1;
}
