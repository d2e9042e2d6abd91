// Command lines of the built-in macro commands (names from the command
// table, random argument words) evaluated one by one, each as its list of
// words, in an interpreter over a standard Man.  Every command answers with
// a decimal code or a Tcl error; nothing crashes or leaks.  The kernel and
// the Man are made once; after each input the Man is put back as made: the
// manikins and restrictions it added go, and a Man it changed otherwise
// (the record of his complete state is not the one as made) must still
// save, and gets his posture as made back or is made again in a new kernel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <tcl.h>

#include "app/core/appcntxt.h"
#include "app/shell/autoanalysis.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_record.h"
#include "platform/dialog/dm.h"

namespace {

// Words a command is likely to take, besides random text.
const char* const kWords[] = {"0",        "1",       "-1",
                              "21300",    "21335",   "21336",
                              "PHPT",     "GELR",    "RG1R_0_6",
                              "X",        "normal",  "{}",
                              "1 2 3",    "1, 2, 3", "20561",
                              "20383",    "20402",   "20422",
                              "21041",    "2012",    "21404",
                              "4.05",     "-71.9",   "1e308",
                              "[exit 1]", "$Korvel", "9999999999999999999",
                              "x"};

bool Decimal(const char* text) {
  if (!*text) return false;
  if (*text == '-') ++text;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

long CreateMan() {
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = 72;
  params.accelerationYear = 2012;
  long id = 0;
  return KVS_CreateManikin("Man", &definition, &params, &id) == KVSERR_OK ? id : 0;
}

// Scratch directory of the files the commands write (analysis output, data
// sets, exports) and delete; their file names and the data-set directories
// are kept inside it.
std::string g_scratch;

// Commands whose first argument names a file.
bool WritesFiles(const char* name) {
  const std::string n = name;
  auto ends = [&n](const char* tail) {
    const std::size_t k = std::strlen(tail);
    return n.size() >= k && n.compare(n.size() - k, k, tail) == 0;
  };
  return n == "AutoAnalysisSetFilename" || n == "DeleteFile" || n == "ExportExp" ||
         n == "BeltRegressionTest" ||
         ((n.rfind("Save", 0) == 0 || n.rfind("Open", 0) == 0) && (ends("SetNew") || ends("Set")));
}

// The kernel with the standard Man, kept from one input to the next (making
// the Man reads his model file and costs most of an input), and the record
// of the Man's complete state as made: equal records save the same complete
// state (model_record.h), and making a record costs a small part of saving.
struct Kernel {
  long man = 0;
  std::string record;
  tDataRecord posture{};
};

std::string Record(long man) {
  return NSModelFoundation::ModelRecord::of(
      *KvsInterf::getInstance().getKvsManikin(man).getManikin().getObject());
}

// The complete state saved; a Man that cannot be saved is a finding.
void Save(long man) {
  tDataRecord r{};
  if (KVS_SaveState2Memory(man, 1, TAC_ALL, &r) != KVSERR_OK) std::abort();
  DestroyDataRecordCont(&r);
}

// A new kernel and Man; a Man made again is the first one's like.
void Start(Kernel* k) {
  if (KVS_Init() != KVSERR_OK || (k->man = CreateMan()) == 0) std::abort();
  const std::string record = Record(k->man);
  if (!k->record.empty() && record != k->record) std::abort();
  k->record = record;
  DestroyDataRecordCont(&k->posture);
  if (KVS_SaveState2Memory(k->man, 1, TAC_POSTURE, &k->posture) != KVSERR_OK) std::abort();
}

// Back to the Man as made: the manikins an input made go, the Man's task
// goes, and a Man whose record is no longer the one as made is saved once
// more, to show that what the input left can still be saved, then given
// back his posture as made; if his record is still another, or the input
// deleted him, he is made again in a new kernel.
void Reset(Kernel* k) {
  tListObject list{};
  if (KVS_GetAllManikins(&list.manikins) != KVSERR_OK) std::abort();
  bool kept = false;
  for (int i = 0; i < list.manikins.count; ++i) {
    if (list.manikins.ids[i] == k->man)
      kept = true;
    else if (KVS_DeleteManikin(list.manikins.ids[i]) != KVSERR_OK)
      std::abort();
  }
  DestroyListObjectCont(&list, LT_MANIKINS);
  if (kept && KVS_DelAllRestrictions(k->man) == KVSERR_OK &&
      KVS_SetActiveManikin(k->man) == KVSERR_OK) {
    if (Record(k->man) == k->record) return;
    Save(k->man);
    // Most changes are of the posture (a joint moved, the Man moved or
    // turned): the posture as made loaded back may be enough.
    if (KVS_LoadStateFromMemory(k->man, &k->posture) == KVSERR_OK && Record(k->man) == k->record)
      return;
  }
  if (KVS_End() != KVSERR_OK) std::abort();
  Start(k);
}

Kernel g_kernel;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("macro_command");
  if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
  const std::string dialog = fuzz_support::RepositoryRoot() + "/runtime/dialog/korvel.dlg";
  if (!DM_LoadDialog(dialog.c_str(), 0)) std::abort();
  KV_InitEventHandling();
  char scratch[] = "/tmp/macro_command_fuzz.XXXXXX";
  if (!mkdtemp(scratch)) std::abort();
  g_scratch = scratch;
  for (const char* var :
       {"MSSPDATP", "RESTRIP", "RFDATENP", "ARCHIVP", "MSSPDAT", "RESTRI", "RFDATEN", "ARCHIV"})
    setenv(var, scratch, 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
  });
  Start(&g_kernel);
  Save(g_kernel.man);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  if (KGS_Init() != 0) std::abort();
  Tcl_Interp* interp = Tcl_CreateInterp();
  KV_MacroInstallBuiltins(interp);
  for (int n = 0; n < 16 && in.remaining_bytes() > 0; ++n) {
    const int row = in.ConsumeIntegralInRange(0, MACRO_CMD_COUNT - 1);
    const MacroCmdDef& def = KV_MacroCmdTable()[row];
    // Mostly the row's own count, sometimes any.
    const int words = in.ConsumeBool() ? in.ConsumeIntegralInRange(def.maxArgs, def.maxArgs)
                                       : in.ConsumeIntegralInRange(1, 21);
    std::vector<Tcl_Obj*> objv;
    objv.push_back(Tcl_NewStringObj(def.name, -1));
    for (int w = 1; w < words; ++w) {
      std::string word = in.ConsumeBool() ? kWords[in.ConsumeIntegralInRange<std::size_t>(
                                                0, sizeof kWords / sizeof *kWords - 1)]
                                          : in.ConsumeRandomLengthString(300);
      if (w == 1 && WritesFiles(def.name)) {
        for (char& c : word)
          if (c == '/') c = '_';
        word = g_scratch + "/f" + word;  // never "." or ".."
      }
      // Variables SelectObject sets are the input's own, never env().
      if (w >= 2 && std::strcmp(def.name, "SelectObject") == 0) word = "v" + word;
      objv.push_back(Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
    }
    for (Tcl_Obj* o : objv) Tcl_IncrRefCount(o);
    const int rc = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), 0);
    for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
    if (KV_MacroCmdHasAction(row)) {
      // Installed commands always answer with their code.
      if (rc != TCL_OK || !Decimal(Tcl_GetStringResult(interp))) std::abort();
      fuzz_floor::Reached();
    } else if (rc == TCL_OK) {
      std::abort();  // never installed: unknown to Tcl
    }
  }
  Tcl_DeleteInterp(interp);
  KV_MacroRecordDiscard();
  KV_AutoAnalysisClear();
  Reset(&g_kernel);
  if (KGS_End() != 0) std::abort();
  return 0;
}
