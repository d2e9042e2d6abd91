// Arbitrary bytes as the key-frame motion simulation's parameter file
// (KFMSParameter.xml in LOCAL_DIR) through readParameters: a result, no
// crash or leak; a failed read keeps the list to the end effectors named in
// the input and leaves every scalar either the last complete read's value
// or one read now (a read fills the nodes in order, so the values after
// the first unread one are the last complete read's).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/autonomy/keyframemotionsimulation.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

const std::string& Path() {
  static const std::string path = [] {
    const std::string dir = fuzz_support::TempDir("kfms_parameter_fuzz");
    setenv("LOCAL_DIR", dir.c_str(), 1);
    // The reader notes the local file on standard output every time.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return dir + "/KFMSParameter.xml";
  }();
  return path;
}

std::size_t Count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = Path();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  KeyFrameMotionSimulation s;
  s.parameters.my2 = 0.5;  // a value the read must overwrite or keep
  const bool complete = s.readParameters();
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (s.endEffectors.size() > Count(input, "EndEffector")) std::abort();
  if (complete) {
    fuzz_floor::Reached();
    // Every node was there: the debug flag and the weights came from it.
    if (input.find("Debug") == std::string::npos) std::abort();
    if (input.find("My2") == std::string::npos) std::abort();
  } else if (input.find("My2") == std::string::npos && s.parameters.my2 != 0.5) {
    std::abort();
  }
  return 0;
}
