// Feeds arbitrary bytes as a motion assessment configuration (".map") text:
// the reader gives a result without crashing, every loaded degree of
// freedom has a key without blanks, finite mean and variance and the
// threshold lies in [0, 1]; the text written from what was read reads back
// to the same degrees of freedom.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/autonomy/dbbmotionassessmentconfig.h"
#include "fuzz/fuzz_floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  DBBMSAssessConfig config;
  if (!ReadAssessConfigText(text, &config)) return 0;
  fuzz_floor::Reached();
  if (!(config.threshold >= 0 && config.threshold <= 1)) std::abort();
  for (const auto& [key, p] : config.parameters)
    if (key.empty() || key.find_first_of(" \t\n") != std::string::npos || !std::isfinite(p.mean) ||
        !std::isfinite(p.variance))
      std::abort();
  DBBMSAssessConfig back;
  if (!ReadAssessConfigText(AssessConfigText(config), &back)) std::abort();
  if (back.parameters.size() != config.parameters.size()) std::abort();
  for (const auto& [key, p] : config.parameters) {
    const auto it = back.parameters.find(key);
    if (it == back.parameters.end() || it->second.considered != p.considered) std::abort();
  }
  return 0;
}
