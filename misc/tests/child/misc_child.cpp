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
//   misc_child iso5006 STEP...  runs the ISO 5006 function interface step by
//                        step (init, defaults, use, read:FILE, write:FILE,
//                        readnull, appid:N, globname, active, simulation)
//                        and prints one line per step
//   misc_child nasa      creates a typology Man and prints the result code of
//                        a whole-body NASA posture analysis of it
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "misc/cfg_handler.h"
#include "misc/debug_object.h"
#include "misc/iso5006/Iso5006ConfigParam.h"
#include "misc/iso5006/iso5006.h"
#include "misc/process/nasakernel.h"
#include "misc/xml_input_output_exception.h"
#include "testsupport/kvs_typology_manikin.h"

using NS_XMLInputOutput::DebugObject;

extern char** environ;

namespace {

// "<description>|<radius or -> |<type>,<type>…" of a configuration.
void PrintConfig(const Iso5006ConfigParam& config) {
  std::printf("%s|", config.description().c_str());
  if (config.radiusVTC().isSet())
    std::printf("%.1f|", config.radiusVTC().getValueMM());
  else
    std::printf("-|");
  const char* comma = "";
  for (const auto& entry : config.allVehicleParams()) {
    std::printf("%s%d", comma, static_cast<int>(entry.first));
    if (entry.second.distRBFront().isSet())
      std::printf(":%.1f", entry.second.distRBFront().getValueMM());
    comma = ",";
  }
  std::printf("\n");
}

int RunIso5006(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "init") {
      std::printf("%d\n", ISO5006_Init());
    } else if (step == "defaults") {
      std::printf("%d\n", ISO5006_SetDefaultValues());
    } else if (step == "use") {
      std::printf("%d\n", ISO5006_UseConfigParameterForSimulation());
    } else if (step.compare(0, 5, "read:") == 0) {
      std::printf("%d\n", ISO5006_ReadConfigParameter(step.c_str() + 5));
    } else if (step.compare(0, 6, "write:") == 0) {
      std::printf("%d\n", ISO5006_WriteConfigParameter(step.c_str() + 6));
    } else if (step == "readnull") {
      std::printf("%d\n", ISO5006_ReadConfigParameter(nullptr));
    } else if (step.compare(0, 6, "appid:") == 0) {
      SetApplicationName(std::atol(step.c_str() + 6));
      std::printf("ok\n");
    } else if (step == "globname") {
      std::printf("%s\n", ISO5006_GetGlobConfigParamFilename());
    } else if (step == "active") {
      PrintConfig(ISO5006_GetActiveConfigParameter());
    } else if (step == "simulation") {
      PrintConfig(ISO5006_GetSimulationConfigParameter());
    } else {
      std::fprintf(stderr, "unknown step %s\n", step.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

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
  if (mode == "iso5006") return RunIso5006(argc, argv);
  if (mode == "nasa") {
    long id = 0;
    const long created =
        KVS_Init() == KVSERR_OK ? korvel_test::CreateTypologyManikin("Man", &id) : -1;
    std::printf("create %ld\n", created);
    int32_t regions[] = {NDB_WHOLE_BODY};
    tNasaDiscomfParam param{};
    param.analysis = NDA_POSTURE;
    param.numBodyRegions = 1;
    param.bodyRegions = regions;
    std::printf("set %d\n", NASA_SetDiscomfParameter(&param));
    tNasaDiscomfResult result{};
    std::printf("nasa %d\n", NASA_CalculateDiscomfResult(id, &result));
    NASA_DestroyDiscomfResultContent(&result);
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 1;
}
