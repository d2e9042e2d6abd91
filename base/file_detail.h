// Helpers shared by the file modules (not part of the library's interface).
#ifndef KORVEL_BASE_FILE_DETAIL_H
#define KORVEL_BASE_FILE_DETAIL_H

#include <cstddef>
#include <string>

namespace file_detail {

// The name as the system takes it: "\" read as "/".
inline std::string Native(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The native name without trailing separators ("/" itself stays).
inline std::string NativeTrimmed(const char* name) {
  std::string s = Native(name);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The file a write of `path` replaces: `path` itself, or, when its last
// component is a symbolic link, the file the link leads to (through every
// further link; the target need not exist yet).  The writers below write
// beside that file and rename onto it, so a link stays a link and the file
// it names gets the new contents.
std::string WriteTarget(const std::string& path);

// Creates an empty file beside `path` under a fresh name, exclusively, and
// opens it for writing.  It gets the permissions of `path` when that exists,
// else those of a new file.  Returns the descriptor and sets `temp_name`, or
// returns -1 (errno says why).  Writing the new contents there and then
// calling CommitBeside replaces `path` in one step, so a failure leaves the
// old file whole.  The name is `path` + ".~<owner>-XXXXXX" (OwnerTag), or
// with `keep_extension` "<stem>.~<owner>-XXXXXX.<ext>" for writers that
// choose the format by the extension.  The folder is noted in this
// process's list of folders it writes in (see ClearLeftovers), so that a
// temporary file a killed run left there is removed by a later start.
int CreateBeside(const std::string& path, std::string* temp_name, bool keep_extension = false);

// Renames the finished temporary file onto `path` when `ok`; removes it when
// not `ok` or when the rename fails (errno then stays that of the rename).
// True when `path` now holds the new contents.
bool CommitBeside(const std::string& temp_name, const std::string& path, bool ok);

// Writes `size` bytes to `path` through a file beside it (CreateBeside,
// then synced and renamed): 0 when the whole content is in place, else the
// errno value of the step that failed; nothing new is left behind then.
int WriteBeside(const std::string& path, const void* data, std::size_t size);

// Why writing `path` failed with `error` (an errno value), as a user reads
// it: "the folder /x does not exist", "the disk is full", ...
std::string WriteFailure(const std::string& path, int error);

// Why `path` cannot be read as a file, as a user reads it: "the file does
// not exist", "the folder /x does not exist", "it is a folder, not a file",
// "permission denied: you may not read it", "it is empty", or the system's
// words for another error; empty when it is a regular file that opens for
// reading and holds at least one byte.
std::string ReadProblem(const std::string& path);

// Whether `path` names something that is there but is no regular file (a
// folder, a pipe, a device), or that cannot be looked up for another reason
// than its absence (a loop of symbolic links).  A reader that opened a pipe
// would wait for a writer for ever, and one that read /dev/zero would never
// end: a caller refuses such a path, saying why with ReadProblem, before
// its reader opens it.
bool NoRegularFile(const std::string& path);

// Notes that writing `path` failed with `error` (an errno value), for the
// message of the caller that reports it.  CreateBeside, CommitBeside and
// WriteBeside note their own failures; a writer that fails between them
// notes its own.
void NoteWriteFailure(const std::string& path, int error);

// The noted failure of writing `path` on this thread, as WriteFailure words
// it, and forgets it; empty when the last failure noted was not of `path`.
std::string TakeWriteFailure(const std::string& path);
// The same for whichever file the last noted failure was of (its name into
// `path`).
std::string TakeWriteFailure(std::string* path);

// The mark of this process in the names of its temporary files and
// folders: "<pid>-<start>", the start its clock-tick count since boot
// (a later process that gets the same id has another start).
const std::string& OwnerTag();

// True when the process of an owner tag no longer runs.  A tag that cannot
// be read, or an owner whose state cannot be known, counts as running.
bool OwnerGone(const std::string& tag);

// The temporary directory of this process: TEMP, else TMPDIR, else /tmp.
std::string TemporaryDirectory();

// Removes what runs that no longer exist left unfinished: their temporary
// files beside the files they wrote (in the folders each noted in its list
// in `temp_dir`), their export folders "korvel_export_<owner>-XXXXXX" and
// IGES reading folders "korvel_igesread_<owner>-XXXXXX" in `temp_dir`, and
// then their lists.  Files of running processes stay, and
// so does anything another user owns.  Returns the number of files and
// folders removed.
int ClearLeftovers(const std::string& temp_dir);

// Removes this process's list of folders (at a normal end, when its own
// temporary files are gone).
void ForgetOwnFolders();

}  // namespace file_detail

#endif  // KORVEL_BASE_FILE_DETAIL_H
