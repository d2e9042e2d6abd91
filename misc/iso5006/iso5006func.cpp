/*
 * Holds the two process-wide configurations and the functions that fill them. Defaults come from
 * the template file with the global file laid over it; user files and edits then go into the
 * active object, while the simulation object changes only when the defaults are first built or the
 * active one is copied to it. The int functions do their work inside Guarded, which turns
 * exceptions into return codes.
 */
#include <string>

#include "base/baseutils.h"
#include "misc/autonom/proc_base.h"
#include "misc/iso5006/Iso5006ConfigParam.h"
#include "misc/iso5006/Iso5006Error.h"
#include "misc/iso5006/Iso5006Utils.h"
#include "misc/iso5006/iso5006.h"

std::string ProcBase::getExtensionSeperator() { return "."; }

namespace {

const char kTemplateDefaults[] = "ISO5006_Template_Defaults.cfg_iso5006";

// Created on first use and afterwards only assigned to, so references handed out earlier stay
// valid and show the new values.
Iso5006ConfigParam& Active() {
  static Iso5006ConfigParam active;
  return active;
}

Iso5006ConfigParam& Simulation() {
  static Iso5006ConfigParam simulation;
  return simulation;
}

// Reads a file into `config`; false when the file does not exist (or
// cannot be opened), other errors pass on.
bool ReadIfPresent(Iso5006ConfigParam& config, const std::string& fileName) {
  try {
    config.readParameters(fileName);
    return true;
  } catch (const Iso5006Error& e) {
    // Only a failed open counts as absence; a file that opens but has a syntax error still makes
    // building the defaults fail.
    if (e.getErrorCode() == ISO5006_ERR_FILE_OPEN) return false;
    throw;
  }
}

Iso5006ConfigParam BuildDefaults() {
  Iso5006ConfigParam templ;
  ReadIfPresent(templ, Iso5006Utils::getRuntimeFileName(kTemplateDefaults));
  Iso5006ConfigParam global;
  if (!ReadIfPresent(global, ISO5006_GetGlobConfigParamFilename())) return templ;
  Iso5006ConfigParam defaults(templ);
  defaults.overwriteParameters(global);
  return defaults;
}

template <class F>
int Guarded(F&& body) {
  try {
    body();
    return 0;
  } catch (const Iso5006Error& e) {
    return e.getErrorCode();
  } catch (...) {
    return 1;
  }
}

}  // namespace

extern "C" {

int ISO5006_Init(void) {
  static bool done = false;
  static int result = 0;
  if (done) return result;
  done = true;
  result = Guarded([] {
    Iso5006ConfigParam defaults = BuildDefaults();
    Simulation() = defaults;
    Active() = Simulation();
  });
  return result;
}

int ISO5006_SetDefaultValues(void) {
  return Guarded([] { Active() = BuildDefaults(); });
}

int ISO5006_ReadConfigParameter(const char* fileName) {
  if (fileName == nullptr) return 1;
  return Guarded([fileName] {
    Iso5006ConfigParam read;
    // Reading into a separate object means that an error halfway through the file is thrown before
    // the active configuration is touched.
    read.readParameters(fileName);
    Active().overwriteParameters(read);
  });
}

int ISO5006_WriteConfigParameter(const char* fileName) {
  if (fileName == nullptr) return 1;
  return Guarded([fileName] { Active().writeParameters(fileName); });
}

int ISO5006_UseConfigParameterForSimulation(void) {
  return Guarded([] { Simulation() = Active(); });
}

const char* ISO5006_GetGlobConfigParamFilename(void) {
  static std::string name;
  // Filled once, so the returned pointer stays good; application 3 gives qexv5.cfg_iso5006 in the
  // runtime directory. If finding that directory throws, the name stays empty and the next call
  // tries again.
  if (name.empty()) {
    const long application = GetApplicationName();
    const char* word = application == 1 ? "korvel" : application == 3 ? "qexv5" : "unknown";
    name = ProcBase::getRuntimeDir() + ProcBase::getFileSeperator() + word +
           ProcBase::getExtensionSeperator() + "cfg_iso5006";
  }
  return name.c_str();
}

}  // extern "C"

const Iso5006ConfigParam& ISO5006_GetActiveConfigParameter() { return Active(); }

Iso5006ConfigParam& ISO5006_GetActiveConfigParameterForModify() { return Active(); }

const Iso5006ConfigParam& ISO5006_GetSimulationConfigParameter() { return Simulation(); }
