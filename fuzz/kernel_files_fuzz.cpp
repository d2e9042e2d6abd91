// Feeds arbitrary bytes to the kernel's small installation readers, chosen
// by the first byte; the rest is the file or the text:
//   0  the path master file (PathMap: reading and "$NAME" expansion)
//   1  the user's log level file, 2 the installation's default level file
//   3  the class filter of call tracing (DebugObject)
//   4  an exception's message-file look-up (error number from the next two
//      bytes)
// The installation is private: a master file naming one temporary
// directory for everything.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "ngkernel/model_foundation/base_mechanisms/io/debug_object.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

namespace {

using namespace NSModelFoundation;

// Every path below is built from this one directory, so the functions share its files and each
// must leave it as the next input expects it.
std::string Dir() { return fuzz_support::TempDir("kernel-files-fuzz"); }

// Mode "wb" empties an existing file, so nothing of an earlier input remains, and the explicit
// size keeps embedded NUL bytes.
void WriteFile(const std::string& name, const std::string& text) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// For " AB c" start is 1 and the result "AB". If no blank follows the word, the count passed to
// substr is larger than what is left, and substr stops at the end of the text.
std::string FirstWord(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_first_of(" \t\r\n", start) - start);
}

void MasterFile(const std::string& text) {
  WriteFile(Dir() + "/master.ini", text);
  // The variable is switched before the reset, so what the look-ups read after it comes from the
  // input's master file.
  setenv("KORVELNG_INI_FILE", (Dir() + "/master.ini").c_str(), 1);
  PathMap::reset();
  std::string path;
  PathMap::findFile("ERR_MSG", "x.msg", &path);
  // The input's own first word is a name its file may define; RUNTIME is asked for whatever the
  // input holds.
  for (const std::string& name : {FirstWord(text), std::string("RUNTIME")}) {
    try {
      PathMap::getFile(name, "f");
    } catch (const ModelBaseException& e) {
      if (e.getErrorNum() != 35 && e.getErrorNum() != 42) abort();
    }
  }
  // Back to the private installation, on which the other cases depend.
  setenv("KORVELNG_INI_FILE", (Dir() + "/korvelng.ini").c_str(), 1);
  PathMap::reset();
}

// The file is removed before the default is written again: when it is the default file itself, the
// reverse order would leave the next input without one.
void LevelFile(const std::string& file, const std::string& text) {
  WriteFile(file, text);
  Log::reset();
  try {
    Log& log = Log::getInstance();
    for (const std::string& name : log.getLogLevels()) {
      if (name.empty()) abort();
    }
  } catch (const ModelBaseException& e) {
    if (e.getErrorNum() != 69) abort();
  }
  std::remove(file.c_str());
  WriteFile(Dir() + "/DefaultLogLevels", "Errors NO\n");
  Log::reset();
}

void ClassFilter(const std::string& text) {
  DebugObject::setClassFilter(text);
  for (const std::string& name : DebugObject::class_filter) {
    // A blank and a bar both separate names, so "A|B C" must not leave an entry such as "A|B".
    if (name.find_first_of(" |") != std::string::npos) abort();
  }
  // The filter is static and would otherwise carry over to the next input.
  DebugObject::setClassFilter("*");
}

void MessageFile(const std::string& text) {
  if (text.size() < 2) return;
  // Low byte first, then signed 16 bits: bytes 35, 0 give 35, and 255, 255 give -1.
  const int error =
      static_cast<int16_t>(static_cast<uint8_t>(text[0]) | static_cast<uint8_t>(text[1]) << 8);
  WriteFile(Dir() + "/ModelBaseException.msg", text.substr(2));
  ModelBaseException e(__FILE__, __LINE__, error, "");
  const char* message = e.what();
  if (!message) abort();
  // The strlen also walks the whole message, so a missing terminator can show up here.
  if (std::strlen(message) > (1u << 20)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dir = Dir();
  WriteFile(dir + "/korvelng.ini", "ERR_MSG \"" + dir + "\"\nMODEL_DEFINITION \"" + dir +
                                       "\"\nNUMERICAL_PARAMS \"" + dir + "\"\n");
  WriteFile(dir + "/DefaultLogLevels", "Errors NO\n");
  setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
  setenv("TEMP", dir.c_str(), 1);
  unsetenv("KORVEL_DEVEL");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz_floor::Reached();
  switch (data[0] % 5) {
    case 0:
      MasterFile(text);
      break;
    case 1:
      LevelFile(Dir() + "/LogLevels", text);
      break;
    case 2:
      LevelFile(Dir() + "/DefaultLogLevels", text);
      break;
    case 3:
      ClassFilter(text);
      break;
    default:
      MessageFile(text);
      break;
  }
  return 0;
}
