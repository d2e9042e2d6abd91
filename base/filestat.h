// File status, existence and access tests, access strings and masks.
//
// Names are read with "/" or "\" as separators; trailing separators are
// ignored by the status queries.  Every function sets the BSX result code;
// those returning a status give 0 when that code counts as success, -1
// otherwise.
#ifndef KORVEL_BASE_FILESTAT_H
#define KORVEL_BASE_FILESTAT_H

#include <cstddef>
#include <cstdint>

#include "base/bsxresult.h"

// Public file status record, filled by FileGetStatus.
struct FileStatus {
  std::uint32_t fst_size;          // size in bytes (saturated at 0xFFFFFFFF)
  std::uint32_t fst_allocated;     // size rounded up to whole blocks, plus one block
  std::uint8_t fst_organisation;   // always 3 (sequential)
  std::uint8_t fst_attributes;     // always 0
  std::uint8_t fst_record_format;  // always 5 (stream)
  std::uint32_t fst_created;       // status change time (seconds since 1970)
  std::uint32_t fst_modified;      // modification time
  std::uint32_t fst_accessed;      // access time
  std::uint16_t fst_group;
  std::uint16_t fst_owner;
  std::uint16_t fst_protection;  // see File_Iconvert_pro
  std::uint16_t fst_type;        // 1 plain file, 2 directory, 3 anything else
};

// File types of FileStatus::fst_type.
constexpr std::uint16_t FILE_TYPE_PLAIN = 1;
constexpr std::uint16_t FILE_TYPE_DIRECTORY = 2;
constexpr std::uint16_t FILE_TYPE_OTHER = 3;

// Internal status record: the public fields plus the device, a record length
// (always 0) and a list of extra allocations (always empty).
struct File_IStatRecord {
  FileStatus status;
  std::uint64_t device;
  std::uint32_t record_length;
  void* extra;
};

// Access request bits of FileAccess.
constexpr int FILE_ACC_READ = 1;
constexpr int FILE_ACC_WRITE = 2;
constexpr int FILE_ACC_ABSENT = 4;      // true when the file does not exist
constexpr int FILE_ACC_EXECUTABLE = 8;  // executable by us, or a ".exe" style name
constexpr int FILE_ACC_DELETE = 16;     // tested as write

// The status of `name` (symbolic links followed).  FILE_E_EXIST when it does
// not exist, FILE_E_STAT for other failures.
int File_Istat(const char* name, File_IStatRecord* record);
// Releases the extra allocations of a record; the result code stays.
void File_Ifree_stat(File_IStatRecord* record);
// Protection word from a mode: 0xF000 and, in each of the three lower
// nibbles, 1 for owner read, 0xA for owner write, 4 for owner execute.
std::uint16_t File_Iconvert_pro(unsigned mode);

// 1 when a file or directory of that name exists, else 0 (BSX_NORMAL both
// ways; FILE_E_STAT when the query failed otherwise).
int FileExists(const char* name);
// 1 for an existing directory, else 0; a failed query leaves its code.
int FileIsDirectory(const char* name);
// 1 when the requested access (FILE_ACC_ bits) is possible, else 0.
int FileAccess(const char* name, int access);

int FileGetStatus(const char* name, FileStatus* status);
// Type (1, stream), record length (never written here), size and
// modification time; each output may be null.
int FileGetInfo(const char* name, int* type, int* record_length, std::uint32_t* size,
                std::uint32_t* modified);

// "o=<letters>c,g=<letters>,w=<letters>" with the owner's letters r, w, e
// (executable), d (deletable) for every class.  FILE_W_TRUNCATE when cut.
int FileGetAccess(const char* name, char* buffer, std::size_t size);
// Applies a mask "o=rw,g+r,w-w" (class o/g/w, operator =/+/-, letters
// r w e d c).  Only owner read and write change; FILE_E_SYNTAX for a bad
// mask, which changes nothing.
int FileSetAccess(const char* name, const char* mask);

#endif  // KORVEL_BASE_FILESTAT_H
