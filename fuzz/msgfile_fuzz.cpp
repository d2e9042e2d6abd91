// Feeds arbitrary bytes as a message file to the positioning functions and
// the message lookup: loading the settings and indexes (with the index
// memory limited by the last byte), looking up messages, variables and
// facility descriptions of the facility the first directory entry names.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cfg3.h"
#include "base/msgfile.h"
#include "base/msgtree.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {
const std::string& Dir() {
  static const std::string dir = [] {
    const std::string path = fuzz_support::TempDir("msgfile-fuzz");
    const char* d = path.c_str();
    FILE* ini = std::fopen((path + "/msg.ini").c_str(), "wb");
    if (!ini) abort();
    std::fprintf(ini, "[Messages]\nLanguage=English\nFile1=%s/f.msg\n", d);
    std::fclose(ini);
    if (CFGDefineFile(1, (path + "/msg.ini").c_str()) != 0) abort();
    return path;
  }();
  return dir;
}

std::uint32_t U32(const uint8_t* data, size_t size, size_t at) {
  if (size < at + 4) return 0;
  return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = Dir() + "/f.msg";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  const int facility = static_cast<int>(U32(data, size, 32));
  // The positioning functions and the tree walk on the raw file.
  if (std::FILE* raw = MsgFileOpen(file.c_str(), 1)) {
    fuzz_floor::Reached();
    long position = 0;
    MoveToLangDef(raw, "Deutsch", &position);
    MsgFacilityEntry e;
    if (MoveToFacility(raw, static_cast<unsigned>(facility)) == 0 && ReadFacility(raw, &e) == 0) {
      char id[700], text[700], expl[700];
      if (MoveToMessage(raw, e.messages, "1", 1) == 0) ReadMessage(raw, id, text, expl);
      if (MoveToVariable(raw, e.variables, "NAME", 0) == 0) ReadVariable(raw, text);
    }
    MsgFileClose(raw);
  }

  MsgEnd();
  MsgGetMsgDefaultLanguage()[0] = '\0';
  // Index memory from none (every name searched in the file) to plenty.
  MsgSetIndexAllocLimit(size > 0 ? static_cast<long>(data[size - 1] % 4) - 1 : -1);
  for (const char* name : {"1", "7", "a", "NAME", "loop"}) {
    char id[30], text[200], expl[64];
    int id_size = sizeof id, text_size = sizeof text, expl_size = sizeof expl;
    if (MsgGet(facility, name, id, &id_size, text, &text_size, expl, &expl_size) == 0 &&
        (std::strlen(text) != static_cast<size_t>(text_size) || text_size >= 200))
      abort();
    char value[16];
    int value_size = sizeof value;
    MsgGetVariable(facility, name, value, &value_size);
    MsgSetVariable(facility, name, "NAME + \"x\"");
    value_size = sizeof value;
    MsgGetVariable(facility, name, value, &value_size);
  }
  char description[100], name[40];
  int description_size = sizeof description, name_size = sizeof name;
  MsgGetFacility(facility, description, &description_size, name, &name_size);
  char full[120];
  MsgBsxMsg((1u << 27) | (static_cast<unsigned>(facility & 0x7FF) << 16) | (7u << 3) | 2u, full,
            sizeof full);
  return 0;
}
