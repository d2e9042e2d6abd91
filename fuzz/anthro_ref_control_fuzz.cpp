// Bytes as a control file of the anthropometric reference export, in a
// private directory, through generateAnthroRefFiles with the shipped
// statistics.  Whatever the words of its lines, nothing may appear beside
// that directory: every data set, text file and the log stay inside it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/anthro/anthro_ref_generation.h"
#include "misc/anthro/mass_info.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

namespace fs = std::filesystem;
std::string g_base;

tOverWriteQuery Answer(const std::string& path) {
  // The question is asked only for files inside the directory.
  if (path.compare(0, g_base.size() + 5, g_base + "/ctl/") != 0) std::abort();
  return OWQ_OVERWRITE_ALL;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("anthro_ref_control");
  setenv("ANTHROKFG", (fuzz_support::RepositoryRoot() + "/runtime/anthrostat").c_str(), 1);
  unsetenv("FEHLER");
  if (KVS_Init() != KVSERR_OK) std::abort();
  std::string templ = "/tmp/korvel-anthroref-out-XXXXXX";
  if (!mkdtemp(templ.data())) std::abort();
  g_base = templ;
  std::atexit([] {
    KVS_End();
    Free_Full_Mass_Info();
    std::error_code ec;
    fs::remove_all(g_base, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // Every line makes two manikins (a tenth of a second or more each): two
  // lines show what more would (the overwrite question of a second file).
  size_t lines = 0, end = 0;
  while (end < size && lines < 2)
    if (data[end++] == '\n') ++lines;
  size = end;
  const std::string dir = g_base + "/ctl";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string control = dir + "/refs.ctl";
  std::ofstream(control, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  generateAnthroRefFiles(control, Answer);
  // The log is always written; nothing beside the directory.
  if (!fs::exists(dir + "/refs.log")) std::abort();
  for (const auto& entry : fs::directory_iterator(g_base))
    if (entry.path().filename() != "ctl") std::abort();
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string p = entry.path().string();
    if (p.compare(0, dir.size() + 1, dir + "/") != 0 || p.find("/../") != std::string::npos)
      std::abort();
  }
  fuzz_floor::Reached();
  return 0;
}
