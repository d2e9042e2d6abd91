/*
 * Reports on files and changes their access bits, using stat, access and chmod. File_Istat is the
 * centre: it converts one stat result into a record, and the existence, directory, status and info
 * queries read their answers from that record. FileAccess asks the system directly instead, while
 * FileGetAccess and FileSetAccess translate between mode bits and access strings. The BSX result
 * code is shared state between the calls: FileExists reads the code that File_Istat has left to
 * tell a missing file from a failed query.
 */
#include "base/filestat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/dbg.h"
#include "base/file_detail.h"
#include "base/str.h"

namespace {

// Saturates instead of cutting off high bits: a size of 5368709120 becomes 4294967295, not
// 1073741824. Times before 1970 become 0.
std::uint32_t Clamp32(long long v) {
  if (v < 0) return 0;
  if (v > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

bool HasExecutableExtension(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a directory, so "a.exe/readme" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  // The extension includes its dot. The length test in the loop keeps ".exec" from matching on its
  // first four characters.
  const std::string ext = name.substr(dot);
  for (const char* e : {".exe", ".com", ".bat", ".dll"})
    if (ext.size() == 4 && StrCompareI(ext.c_str(), e, 4) == 0) return true;
  return false;
}

// Executable: a plain file the caller may execute, or a name that carries
// one of the extensions that mark programs elsewhere.
bool IsExecutable(const std::string& name) {
  struct stat st;
  // The plain file test is needed because the execute bit of a directory means permission to
  // search it.
  return (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(name.c_str(), X_OK) == 0) ||
         HasExecutableExtension(name);
}

// The owner's letters of an access string.
std::string Letters(const struct stat& st) {
  std::string r;
  if (st.st_mode & S_IRUSR) r += 'r';
  if (st.st_mode & S_IWUSR) r += 'w';
  if (st.st_mode & S_IXUSR) r += 'e';
  if (st.st_mode & S_IWUSR) r += 'd';
  return r;
}

}  // namespace

// Mode 0644 has owner read and write, so the nibble is 0x1 | 0xA = 0xB and the result 0xFBBB; 0444
// gives 0xF111. Group and other bits play no part.
std::uint16_t File_Iconvert_pro(unsigned mode) {
  unsigned nibble = 0;
  if (mode & 0x100) nibble |= 0x1;
  if (mode & 0x80) nibble |= 0xA;
  if (mode & 0x40) nibble |= 0x4;
  return static_cast<std::uint16_t>(0xF000u | nibble | (nibble << 4) | (nibble << 8));
}

int File_Istat(const char* name, File_IStatRecord* record) {
  if (!name || !record) return BsxReturn(FILE_E_STAT);
  const std::string native = file_detail::NativeTrimmed(name);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    // errno is saved before the logging call, which might change it, since the choice of the code
    // below depends on it.
    const int error = errno;
    DbgLogSyserror(10, error, "File_Istat/stat(%s)", native.c_str());
    return BsxReturn(error == ENOENT || error == ENOTDIR ? FILE_E_EXIST : FILE_E_STAT);
  }
  std::memset(record, 0, sizeof *record);
  FileStatus& s = record->status;
  s.fst_size = Clamp32(st.st_size);
  // One block more than the whole blocks the size needs.
  const long long block = st.st_blksize > 0 ? st.st_blksize : 8192;
  // The division counts the full blocks inside the size, then one is added. With blocks of 4096, a
  // size of 10000 gives 2 + 1 blocks, or 12288 bytes, and an empty file gives 4096.
  s.fst_allocated = Clamp32(block * (st.st_size / block + 1));
  s.fst_organisation = 3;
  s.fst_attributes = 0;
  s.fst_record_format = 5;
  s.fst_created = Clamp32(st.st_ctime);
  s.fst_modified = Clamp32(st.st_mtime);
  s.fst_accessed = Clamp32(st.st_atime);
  s.fst_group = static_cast<std::uint16_t>(st.st_gid);
  s.fst_owner = static_cast<std::uint16_t>(st.st_uid);
  s.fst_protection = File_Iconvert_pro(st.st_mode);
  s.fst_type = S_ISREG(st.st_mode)   ? FILE_TYPE_PLAIN
               : S_ISDIR(st.st_mode) ? FILE_TYPE_DIRECTORY
                                     : FILE_TYPE_OTHER;
  record->device = static_cast<std::uint64_t>(st.st_dev);
  record->record_length = 0;
  record->extra = nullptr;
  return BsxReturn(BSX_NORMAL);
}

void File_Ifree_stat(File_IStatRecord* record) {
  if (record) record->extra = nullptr;  // nothing is ever allocated there
}

int FileExists(const char* name) {
  File_IStatRecord record;
  if (File_Istat(name, &record) == 0) {
    SetBSXresult(BSX_NORMAL);
    return 1;
  }
  // Absence is a valid answer, not an error, so its code is replaced. Other failures also return 0
  // but keep their code, which lets the caller tell them apart.
  if (GetBSXresult() == FILE_E_EXIST) SetBSXresult(BSX_NORMAL);
  return 0;
}

int FileIsDirectory(const char* name) {
  File_IStatRecord record;
  if (File_Istat(name, &record) != 0) return 0;
  return record.status.fst_type == FILE_TYPE_DIRECTORY ? 1 : 0;
}

int FileAccess(const char* name, int requested) {
  DbgPrintMessage(35, "FileAccess(): File: %s, requested access: %d", name ? name : "(null)",
                  requested);
  const std::string native = file_detail::NativeTrimmed(name);
  // With no read, write or delete bit requested, this remains a pure existence test.
  int mode = F_OK;
  if (requested & FILE_ACC_READ) mode |= R_OK;
  if (requested & (FILE_ACC_WRITE | FILE_ACC_DELETE)) mode |= W_OK;
  int answer = 0;
  if (name && access(native.c_str(), mode) == 0) {
    SetBSXresult(BSX_NORMAL);
    answer = 1;
    // The file exists, so a request for absence is answered with 0, whatever other bits are set.
    if (requested & FILE_ACC_ABSENT) answer = 0;
    if ((requested & FILE_ACC_EXECUTABLE) && !IsExecutable(native)) answer = 0;
  } else {
    // A null name is treated like a missing file, so it satisfies a request for absence.
    const int error = name ? errno : ENOENT;
    DbgLogSyserror(3, error, "File_Iaccess: could not access() file '%s'", native.c_str());
    if (error == ENOENT || error == ENOTDIR) {
      if (requested & FILE_ACC_ABSENT) {
        SetBSXresult(BSX_NORMAL);
        answer = 1;
      } else {
        SetBSXresult(FILE_E_EXIST);
      }
    } else if (error == EACCES || error == EROFS || error == ETXTBSY) {
      SetBSXresult(BSX_NORMAL);
    }
  }
  DbgPrintMessage(35, "FileAccess(): File_Iaccess() returns: %d, BSXresult: %ld", answer,
                  static_cast<long>(GetBSXresult()));
  return answer;
}

int FileGetStatus(const char* name, FileStatus* status) {
  File_IStatRecord record;
  if (File_Istat(name, &record) != 0) return -1;
  if (status) *status = record.status;
  File_Ifree_stat(&record);
  return BsxReturn(BSX_NORMAL);
}

// Directories pass as well, because File_Istat gives each record the same organisation and format.
// The type therefore doesn't tell a directory from a file; FileIsDirectory does.
int FileGetInfo(const char* name, int* type, int* /*record_length*/, std::uint32_t* size,
                std::uint32_t* modified) {
  File_IStatRecord record;
  if (File_Istat(name, &record) != 0) return -1;
  const FileStatus& s = record.status;
  if (s.fst_organisation != 3 || s.fst_record_format < 1 || s.fst_record_format > 6)
    return BsxReturn(FILE_E_BADFORM);
  // Every file here is a stream file: type 1, and no record length.
  if (type) *type = 1;
  if (size) *size = s.fst_size;
  if (modified) *modified = s.fst_modified;
  return BsxReturn(BSX_NORMAL);
}

int FileGetAccess(const char* name, char* buffer, std::size_t size) {
  const std::string native = file_detail::NativeTrimmed(name);
  struct stat st;
  if (!name || stat(native.c_str(), &st) != 0) {
    DbgLogSyserror(2, name ? errno : ENOENT, "File_IgetAccess: could not stat() file '%s'",
                   native.c_str());
    return BsxReturn(FILE_E_BADFILE);
  }
  const std::string letters = Letters(st);
  // Mode 0644 gives "o=rwdc,g=rwd,w=rwd", 18 characters, so a size of 19 is needed for the whole
  // text.
  const std::string text = "o=" + letters + "c,g=" + letters + ",w=" + letters;
  if (!buffer || size == 0) return BsxReturn(FILE_W_TRUNCATE);
  std::size_t n = text.size();
  BsxResult code = BSX_NORMAL;
  // One byte is kept for the terminator: a size of 10 receives the 9 characters "o=rwdc,g=".
  if (n >= size) {
    n = size - 1;
    code = FILE_W_TRUNCATE;
  }
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return BsxReturn(code);
}

int FileSetAccess(const char* name, const char* mask) {
  const std::string native = file_detail::NativeTrimmed(name);
  struct stat st;
  if (!name || stat(native.c_str(), &st) != 0) {
    DbgLogSyserror(2, name ? errno : ENOENT, "File_IsetAccess: could not stat() file '%s'",
                   native.c_str());
    return BsxReturn(FILE_E_BADFILE);
  }
  // The file type bits are dropped, while the group, other and special bits are kept, so that
  // chmod writes them back as they were.
  mode_t mode = st.st_mode & 07777;
  const char* m = mask ? mask : "";
  // The mask is read as class, operator, letters, with a comma leading back to a class. Changes
  // collect in the local mode and reach the file only through the chmod after the loop, so a
  // syntax error leaves the file alone. For "o=r,g+w" on mode 0644, "o=" gives 0044 and "r" gives
  // 0444; "g+w" is parsed without effect.
  enum { kClass, kOperator, kLetters } expect = kClass;
  char cls = 0;
  char op = 0;
  for (std::size_t i = 0; m[i]; ++i) {
    const char c = m[i];
    const char* expected = nullptr;
    if (expect == kClass) {
      if (c == 'o' || c == 'g' || c == 'w') {
        cls = c;
        expect = kOperator;
      } else {
        expected = "ogw";
      }
    } else if (expect == kOperator) {
      if (c == '=' || c == '+' || c == '-') {
        op = c;
        expect = kLetters;
        if (cls == 'o' && op == '=') mode &= ~static_cast<mode_t>(S_IRWXU);
      } else {
        expected = "=+-";
      }
    } else if (c == ',') {
      expect = kClass;
    } else if (std::strchr("rwedc", c)) {
      // Only the owner's read and write bits are changed.
      mode_t bit = c == 'r' ? S_IRUSR : c == 'w' ? S_IWUSR : 0;
      if (cls == 'o' && bit) {
        if (op == '-')
          mode &= ~bit;
        else
          mode |= bit;
      }
    } else {
      expected = "rwedc,";
    }
    // Positions are reported from 1: in "o*r" the '*' is at position 2.
    if (expected) {
      DbgPrintMessage(2,
                      "File_IsetAccessMask: syntax error in '%s' at position %d.\nFound '%c', "
                      "expected one of '%s'.",
                      m, static_cast<int>(i + 1), c, expected);
      return BsxReturn(FILE_E_SYNTAX);
    }
  }
  if (chmod(native.c_str(), mode) != 0) {
    DbgLogSyserror(2, errno, "File_IsetAccess: could not chmod() file '%s'", native.c_str());
    return BsxReturn(FILE_E_BADFILE);
  }
  return BsxReturn(BSX_NORMAL);
}
