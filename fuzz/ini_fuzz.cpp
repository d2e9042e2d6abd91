// Feeds arbitrary bytes as an INI file to the private-profile reader and
// writer and checks that a written value reads back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/profile.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz_support::TempDir("ini-fuzz") + "/f.ini";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  char buf[512];
  GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, file.c_str());
  // Every listed section's keys and values.
  std::string sections;
  for (const char* p = buf; *p; p += std::strlen(p) + 1) sections += std::string(p) + '\n';
  size_t start = 0;
  for (size_t nl; (nl = sections.find('\n', start)) != std::string::npos; start = nl + 1) {
    const std::string s = sections.substr(start, nl - start);
    char keys[512];
    GetPrivateProfileString(s.c_str(), nullptr, "", keys, sizeof keys, file.c_str());
    for (const char* k = keys; *k; k += std::strlen(k) + 1) {
      char value[64];
      GetPrivateProfileString(s.c_str(), k, "", value, sizeof value, file.c_str());
    }
  }
  GetPrivateProfileLong("a", "b", 0, file.c_str());
  GetPrivateProfileDouble("a", "b", 0, file.c_str());
  // A written value reads back; the rest of the file does not disturb it.
  if (WritePrivateProfileString("FuzzSection", "FuzzKey", "value 1", file.c_str())) {
    GetPrivateProfileString("FuzzSection", "FuzzKey", "", buf, sizeof buf, file.c_str());
    if (std::strcmp(buf, "value 1") != 0) abort();
    fuzz_floor::Reached();
  }
  WritePrivateProfileString("FuzzSection", nullptr, nullptr, file.c_str());
  return 0;
}
