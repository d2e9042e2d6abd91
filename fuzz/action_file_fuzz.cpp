// Arbitrary bytes as an external-program action file through the action
// reader, then the command line and the argument vector of every action
// read, each argument given a value made from the input: 0 or 10100; no
// crash or leak; each value is one word of the vector, never split.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scene/softwaremodulecall.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {
const std::string& Path() {
  static const std::string path = fuzz_support::TempDir("action_file_fuzz") + "/actions.xml";
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(Path().c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  std::vector<SoftwareModuleCallAction> actions;
  const int rc = SMC_LoadActions(Path(), &actions);
  if (rc != 0 && rc != 10100) std::abort();
  if (rc == 0) fuzz_floor::Reached();
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (SoftwareModuleCallAction& a : actions) {
    const std::size_t fixed = a.argumentVector().size();
    std::vector<std::string> values;
    for (std::size_t k = 0; k < a.arguments.size(); ++k) {
      // Every other argument stays empty; the rest take a slice of the input.
      const std::size_t at = (k * 7) % (input.size() + 1);
      a.arguments[k].value = k % 2 ? std::string() : input.substr(at, 16) + " ;$(x) \"y\"";
      if (!a.arguments[k].value.empty()) values.push_back(a.arguments[k].value);
    }
    const std::vector<std::string> words = a.argumentVector();
    if (words.size() != fixed + values.size()) std::abort();
    for (std::size_t k = 0; k < values.size(); ++k)
      if (words[fixed + k] != values[k]) std::abort();
    if (a.commandLine().find(a.executableName) == std::string::npos) std::abort();
  }
  return 0;
}
