// Feeds arbitrary bytes as a configuration file to CFG_LoadConfiguration,
// with two registered handlers: one reads "key = value" entries, the other
// colour entries in every syntax the colour reader accepts (the mask taken
// from the key's first letter).  A load either succeeds or returns a code;
// a save of what was loaded loads again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cm_interface.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "misc/kv_config_color.h"

namespace {

int ReadEntries(int) {
  fuzz_floor::Reached();  // the loader handed a section to its handler
  char token[CFG_TOKEN_BUFFER_SIZE];
  int version = 0, revision = 0;
  if (CFG_GetCfgFileVersion(&version, &revision) != 0) std::abort();
  for (int n = 0;; ++n) {
    int kind = CFG_GetToken(token);
    if (kind == CFG_TOKEN_WORD && std::strcmp(token, "ENDSECTION") == 0) return 0;
    if (kind == CFG_TOKEN_EOF) return 9;
    if (kind < 0 || kind > 6) std::abort();
  }
}

int ReadColours(int) {
  static const unsigned kMasks[] = {0x1000, 0x2000, 0x4000,  0x10000, 0x20000, 0x40000,
                                    0x3000, 0x7000, 0x13000, 0x31000, 0x51000};
  char token[CFG_TOKEN_BUFFER_SIZE];
  int kind = CFG_GetToken(token);
  ColorMaterial* cm = nullptr;
  int result = 0;
  while (result == 0) {
    if (kind == CFG_TOKEN_EOF) {
      result = 9;
      break;
    }
    if (kind == CFG_TOKEN_WORD && std::strcmp(token, "ENDSECTION") == 0) break;
    if (kind != CFG_TOKEN_WORD) {
      result = 8;
      break;
    }
    const unsigned mask = kMasks[static_cast<unsigned char>(token[0]) % 11];
    if (CFG_GetToken(token) != CFG_TOKEN_EQUALS) {
      result = 8;
      break;
    }
    int handed_kind = 0;
    unsigned format = 0;
    result = KV_ReadConfigColorMaterial(mask, &cm, &format, &handed_kind, token);
    if (result == 0 && format != 0 && (format & mask) == 0) std::abort();
    kind = handed_kind != 0 ? handed_kind : CFG_GetToken(token);
  }
  if (cm) CM_Destroy(&cm);
  return result;
}

int WriteColour(std::FILE* file) {
  ColorMaterial* cm = nullptr;
  CM_CreateFromRGB(0.5f, 0.25f, 1.0f, &cm);
  std::fputs("c = ", file);
  KV_WriteConfigColorMaterial(file, cm);
  std::fputs("\n", file);
  CM_Destroy(&cm);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz_support::TempDir("cfg-fuzz");
  const std::string file = dir + "/in.cfg", saved = dir + "/saved.cfg";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  cfg_detail::reset();
  CFG_RegisterCfgHandler("ENTRIES", CFG_KIND_BOTH, nullptr, ReadEntries);
  CFG_RegisterCfgHandler("COLOURS", CFG_KIND_PUBLIC, WriteColour, ReadColours);
  int result = CFG_LoadConfiguration(file.c_str(), size > 0 && data[0] & 1);
  if (result < 0 || (result > 6 && result != 8 && result != 9)) std::abort();
  if (CFG_GetCfgFileVersion(nullptr, nullptr) != 6) std::abort();
  if (result == 0) {
    if (CFG_SaveConfiguration(saved.c_str(), 0) != 0) std::abort();
    if (CFG_LoadConfiguration(saved.c_str(), 0) != 0) std::abort();
  }
  return 0;
}
