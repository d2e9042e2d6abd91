// Arbitrary names in the data-set and task lists (and as the output file)
// through the batch macro writer, then Tcl's parser over the macro: every
// command is one of the macro's own, and the names, set in a safe
// interpreter, are each one word equal to its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <tcl.h>

#include "app/analysis/kvauto.h"
#include "fuzz/fuzz_floor.h"

namespace {

// The input's names: separated by NUL bytes, the first half data sets and
// the second tasks; the last name also the output file.
std::vector<std::string> Names(const uint8_t* data, size_t size) {
  std::vector<std::string> names(1);
  for (size_t k = 0; k < size && names.size() < 16; ++k) {
    if (data[k] == 0)
      names.emplace_back();
    else
      names.back().push_back(static_cast<char>(data[k]));
  }
  std::vector<std::string> out;
  for (std::string& n : names)
    if (!n.empty()) out.push_back(n);
  return out;
}

bool Own(const std::string& word) {
  static const std::set<std::string> own = {"set",
                                            "for",
                                            "if",
                                            "AutoAnalysisClear",
                                            "AutoAnalysisSetFilename",
                                            "AutoAnalysisSetTxtOutputFormat",
                                            "AutoAnalysisUseHeader",
                                            "AutoAnalysisUseRestrictions",
                                            "UpdateProgressInit",
                                            "AutoAnalysisGenResults",
                                            "OpenBodyDimensionsSetNew",
                                            "AutoAnalysisSetErrorcode",
                                            "AutoAnalysisRunAll",
                                            "CalculatePosture",
                                            "UpdateProgress",
                                            "FixationOnCurrentManikin",
                                            "OpenRestrictionsSetNew"};
  return own.count(word) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> names = Names(data, size);
  if (names.size() < 2) return 0;
  std::vector<AutoAnaDataSetRow> sets;
  std::vector<AutoAnaTaskRow> tasks;
  const size_t half = names.size() / 2;
  for (size_t k = 0; k < names.size(); ++k) {
    if (k < half) {
      sets.push_back(AutoAnaDataSetRow{names[k], false, {}});
    } else {
      AutoAnaTaskRow t;
      t.file = names[k];
      tasks.push_back(t);
    }
  }
  AutoAnaMacroSettings s;
  s.outputRequested = true;
  s.report[0] = s.report[3] = true;
  s.outputFile = names.back();
  std::string text;
  if (KV_AutoMacroText(sets, tasks, s, &text, nullptr) != 0) std::abort();
  fuzz_floor::Reached();
  Tcl_Interp* interp = Tcl_CreateInterp();
  Tcl_MakeSafe(interp);
  // Every command of the macro, at the top level, is one of its own; the
  // names are set before its first AutoAnalysisClear.
  const char* p = text.c_str();
  int left = static_cast<int>(text.size());
  size_t cut = std::string::npos;
  while (left > 0) {
    Tcl_Parse parse;
    if (Tcl_ParseCommand(interp, p, left, 0, &parse) != TCL_OK) std::abort();
    if (parse.numWords > 0) {
      const Tcl_Token* first = parse.tokenPtr;
      if (first->type != TCL_TOKEN_SIMPLE_WORD) std::abort();
      const std::string word(first[1].start, static_cast<size_t>(first[1].size));
      if (!Own(word)) std::abort();
      if (word == "AutoAnalysisClear" && cut == std::string::npos)
        cut = static_cast<size_t>(parse.commandStart - text.c_str());
    }
    const char* next = parse.commandStart + parse.commandSize;
    Tcl_FreeParse(&parse);
    left -= static_cast<int>(next - p);
    p = next;
  }
  // The names as the macro sets them.
  const std::string head = text.substr(0, cut);
  if (Tcl_Eval(interp, head.c_str()) != TCL_OK) std::abort();
  for (size_t k = 0; k < sets.size(); ++k) {
    const char* v = Tcl_GetVar2(interp, "types", std::to_string(k + 1).c_str(), TCL_GLOBAL_ONLY);
    if (!v || sets[k].file != v) std::abort();
  }
  for (size_t k = 0; k < tasks.size(); ++k) {
    const char* v =
        Tcl_GetVar2(interp, "restrictions", std::to_string(k + 1).c_str(), TCL_GLOBAL_ONLY);
    if (!v || tasks[k].file != v) std::abort();
  }
  Tcl_DeleteInterp(interp);
  return 0;
}
