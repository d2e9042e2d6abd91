// The landmark-based manikin creation by macro.
#include "app/geometry/landmbasedman.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/macroplay.h"
#include "app/geometry/testsample.h"
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"

namespace {

// Adds one command to the macro player while the program loads and turns its text arguments into a
// manikin. The hook checks and converts the arguments, and the start function builds the manikin
// and then registers it for display, giving failures back as numbers.
constexpr int kText = 23;
constexpr int kAllOptions = 255;

// A whole decimal integer; false for anything else.
bool Integer(const char* text, int* value) {
  if (!text || !*text) return false;
  // Cleared first, because strtol sets errno on overflow but does not reset it on success. The
  // text must also be used up: 12 passes, 12mm does not.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

bool Command(const std::string& name, Tcl_Interp*, int argc, const char* argv[], int* rc) {
  if (name != "CreateLandmarksBasedManikin") return false;
  // Without a place for the result the command is claimed but not run.
  if (!rc) return true;
  int values[9] = {};
  for (int k = 0; k < 9; ++k) {
    // The command word and two file names precede the nine integers, hence at least 12 arguments;
    // the count is tested before argv is read.
    if (argc < 12 || !Integer(argv[3 + k], &values[k])) {
      *rc = kText;
      return true;
    }
  }
  *rc = KV_StartLandmBasedManCreationMacro(argv[1], argv[2], values);
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(Command); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_StartLandmBasedManCreationMacro(const char* subjectFile, const char* protocolFile,
                                       const int values[9]) {
  if (!subjectFile || !*subjectFile || !values) return kText;
  using L = LandmarksBasedManikinCreation;
  long manikin = 0;
  KV_SetGUIWaitCursor(1);
  try {
    L creation(subjectFile, values[0], static_cast<L::PostureSimulationType>(values[1]),
               static_cast<L::CreateRefPoints>(values[2]),
               static_cast<L::CalcFlagPelvis>(values[3]), static_cast<L::CalcFlagFoot>(values[4]),
               static_cast<L::CalcFlagThorax>(values[5]), protocolFile ? protocolFile : "");
    manikin = creation.getManikinId();
  } catch (L::ExceptionCode code) {
    KV_SetGUIWaitCursor(0);
    return static_cast<int>(code);
  } catch (const std::string&) {
    KV_SetGUIWaitCursor(0);
    return kText;
  }
  // Reached only when the creation threw nothing, so a failed creation is not registered.
  const int rc = KV_CreateManikinInKDSAndGraphAdmin(manikin, kAllOptions);
  KV_SetGUIWaitCursor(0);
  return rc;
}

}  // extern "C"
