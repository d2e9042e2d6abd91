// Feeds arbitrary bytes to the archive reader as an archive file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/filearchive.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

// Writes the input to a file, since the unpacker takes a path, then unpacks, prints, frees and
// removes the output.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = fuzz_support::TempDir("archive-fuzz") + "/in.arc";
  const std::string target = fuzz_support::TempDir("archive-fuzz") + "/out";
  FILE* f = std::fopen(archive.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Zeroed because printing and freeing below also run after a failed unpack, whatever it filled
  // in.
  ArchiveInfo info{};
  if (UnpackArchiveFile(archive.c_str(), target.c_str(), nullptr, &info) == 0)
    fuzz_floor::Reached();
  PrintArchiveInfo(&info);
  FreeArchiveInfo(&info);
  std::error_code ec;
  // With the error code, a missing or unremovable target does not throw.
  std::filesystem::remove_all(target, ec);
  return 0;
}
