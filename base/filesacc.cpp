/*
 * Runs copy, move, delete, directory and disk space requests through POSIX calls. Copying, moving
 * and deleting a file first pass the name through PrepareFile; the functions that create or remove
 * directories use AbsoluteDir. The helpers in the unnamed namespace then work on prepared strings
 * and hand back a plain code, which the public functions turn into their return value with
 * BsxReturn. FileMove tries rename first and falls back to Copy plus unlink across file systems.
 * CreateTree climbs to an existing parent and creates downwards, while DeleteTree empties a
 * directory before removing it.
 */
#include "base/filesacc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbg.h"
#include "base/file_detail.h"
#include "base/filestat.h"

namespace {

constexpr int kNameSize = 4096;

// Splits and rebuilds a name; false for a name that is no file name (it
// does not split, or its name and extension are both empty).
bool PrepareFile(const char* name, std::string* out) {
  if (!name) return false;
  FlnComponents c;
  std::vector<char> buffer(kNameSize);
  if (File_Idelvers(name, &c, buffer.data(), kNameSize) != 0) return false;
  // A name with only a directory part is turned away here, before it can reach unlink, rename or
  // Copy. The output string is written only after this test, so a failed call leaves it untouched.
  if (!c.fnc_name[0] && !c.fnc_ext[0]) return false;
  *out = buffer.data();
  return true;
}

// Absolute name of a directory without its trailing separator.
bool AbsoluteDir(const char* name, std::string* out) {
  if (!name || !*name) return false;
  std::vector<char> buffer(kNameSize);
  const std::string native = file_detail::Native(name);
  // The strcpy below needs room for the terminator too, so the longest name accepted is 4095
  // characters.
  if (native.size() >= static_cast<size_t>(kNameSize)) return false;
  std::strcpy(buffer.data(), native.c_str());
  if (FlnAbsolutePath(buffer.data(), kNameSize) != 0) return false;
  *out = file_detail::NativeTrimmed(buffer.data());
  return true;
}

// Cuts the last component: "/a/b" gives "/a", and "/a" gives "/". The result is never empty, and
// repeated calls end at "/", which the callers use as their stop. The argument must have no
// trailing separator, otherwise "/a/b/" would only become "/a/b".
std::string Parent(const std::string& dir) {
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return dir.substr(0, slash);
}

// Creates one directory level; an existing directory is success.
BsxResult CreateOne(const std::string& dir) {
  // Creating first and asking afterwards leaves no gap in which another process could make the
  // directory and turn this into a failure. errno is saved because the stat below may overwrite
  // it. That stat follows links, so a link to a directory also counts as an existing directory.
  if (mkdir(dir.c_str(), 0777) == 0) return BSX_NORMAL;
  const int error = errno;
  struct stat st;
  if (error == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return BSX_NORMAL;
  DbgLogSyserror(2, error, "File_Icreatedir(): could not create '%s'.", dir.c_str());
  return FILE_E_CREAT;
}

// Works from the deepest level upwards by recursion. For "/a/b/c" with only "/a" present, the
// parent "/a/b" is missing, so the inner call creates it and the outer one then creates "/a/b/c".
// If a lower level fails, the levels already made above it stay.
BsxResult CreateTree(const std::string& dir, int depth) {
  if (dir == "/") return BSX_NORMAL;
  if (depth > 1000) return FILE_E_CREAT;
  const std::string parent = Parent(dir);
  struct stat st;
  if (parent != "/" && stat(parent.c_str(), &st) != 0) {
    // Only a missing parent can be cured by creating it; an error such as a denied search ends the
    // attempt.
    if (errno != ENOENT) return FILE_E_CREAT;
    const BsxResult code = CreateTree(parent, depth + 1);
    if (code != BSX_NORMAL) return code;
  }
  return CreateOne(dir);
}

BsxResult Copy(const std::string& from, const std::string& destination) {
  // A link as destination: the file it points to gets the copy.
  std::string to = destination;
  struct stat link;
  // The commit at the end puts a new file under the name in "to". Without resolving the link, that
  // would replace the link itself and leave the file behind it unchanged.
  if (lstat(destination.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char real[PATH_MAX];
    if (realpath(destination.c_str(), real)) to = real;
  }
  struct stat src;
  if (stat(from.c_str(), &src) != 0) {
    DbgLogSyserror(2, errno, "File_Icopy(): cannot stat src (%s)", from.c_str());
    return FILE_E_OPEN;
  }
  // Directories, devices and pipes are refused before the open, since opening a pipe could block.
  // The logged error is 0 because no system call has failed.
  if (!S_ISREG(src.st_mode)) {
    DbgLogSyserror(2, 0, "File_Icopy(): src (%s) is no plain file", from.c_str());
    return FILE_E_OPEN;
  }
  struct stat dst;
  if (stat(to.c_str(), &dst) == 0) {
    if (!S_ISREG(dst.st_mode)) {
      DbgLogSyserror(2, 0, "File_Icopy(): dest (%s) is no plain file", to.c_str());
      return FILE_E_CREAT;
    }
    // Device and inode identify the same file under two spellings or two hard links, which the
    // string comparison in FileCopy can't see.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return BSX_NORMAL;
  } else if (errno != ENOENT) {
    DbgLogSyserror(2, errno, "File_Icopy() cannot stat dest (%s)", to.c_str());
    return FILE_E_CREAT;
  }
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    DbgLogSyserror(2, errno, "File_Icopy(): cannot open src (%s)", from.c_str());
    return FILE_E_OPEN;
  }
  // The copy is written beside the destination and renamed into place, so
  // that a failure leaves an existing destination as it was.
  // A replaced file keeps its permissions; a new file gets the usual ones.
  std::string temp;
  const int out = file_detail::CreateBeside(to, &temp);
  if (out < 0) {
    DbgLogSyserror(2, errno, "File_Icopy(): cannot create dest (%s)", to.c_str());
    close(in);
    return FILE_E_CREAT;
  }
  // Holds the first error. The later steps still run after a failure, so that both descriptors are
  // closed and the temporary file is dealt with, but they don't overwrite the code.
  BsxResult code = BSX_NORMAL;
  char block[1024];
  for (;;) {
    const ssize_t n = read(in, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      DbgLogSyserror(2, errno, "File_Icopy(): cannot read src (%s)", from.c_str());
      code = FILE_E_READ;
      break;
    }
    ssize_t done = 0;
    while (done < n) {
      // A write may accept fewer bytes than offered. If 1000 of 1024 go out, the next round writes
      // the remaining 24 from block + 1000. An interrupted call is simply repeated.
      const ssize_t w = write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += w;
    }
    if (done < n) {
      DbgLogSyserror(2, errno, "File_Icopy(): cannot write dest (%s)", to.c_str());
      code = FILE_E_WRITE;
      break;
    }
    if (n < static_cast<ssize_t>(sizeof block)) break;
  }
  if (close(in) != 0) {
    DbgLogSyserror(2, errno, "File_Icopy(): cannot close src (%s)", from.c_str());
    if (code == BSX_NORMAL) code = FILE_E_CLOSE;
  }
  // The copy reaches the disk before it takes the destination's name.
  if (code == BSX_NORMAL && fsync(out) != 0) {
    DbgLogSyserror(2, errno, "File_Icopy(): cannot write dest (%s)", to.c_str());
    code = FILE_E_WRITE;
  }
  // Closing can still report a delayed write error, so it comes before the commit and its failure
  // also prevents the new file from taking the name.
  if (close(out) != 0) {
    DbgLogSyserror(2, errno, "File_Icopy(): cannot close dest (%s)", to.c_str());
    if (code == BSX_NORMAL) code = FILE_E_CLOSE;
  }
  // CommitBeside stands first in the condition so that it is called after a failed copy as well,
  // with false as its last argument. Swapping the two operands would skip it then.
  if (!file_detail::CommitBeside(temp, to, code == BSX_NORMAL) && code == BSX_NORMAL) {
    DbgLogSyserror(2, errno, "File_Icopy(): cannot create dest (%s)", to.c_str());
    code = FILE_E_CREAT;
  }
  return code;
}

// Deletes one entry of a tree; directories recursively.  Returns the code.
BsxResult DeleteTree(const std::string& name, int depth) {
  struct stat st;
  // lstat looks at a link itself, so links reach the unlink branch and their targets aren't
  // entered. An entry that has vanished in the meantime counts as deleted.
  if (lstat(name.c_str(), &st) != 0) return errno == ENOENT ? BSX_NORMAL : FILE_E_DELETE;
  if (!S_ISDIR(st.st_mode)) {
    if (unlink(name.c_str()) == 0) return BSX_NORMAL;
    DbgLogSyserror(2, errno, "FileDelete(): could not delete file (%s)", name.c_str());
    return FILE_E_DELETE;
  }
  if (depth > 1000) return FILE_E_DELETE;
  // The entries are read directly, not through a pattern: a directory name
  // holding "*" or "?" must not reach its neighbours.
  BsxResult remembered = BSX_NORMAL;
  DIR* dir = opendir(name.c_str());
  if (!dir) {
    DbgPrintMessage(30, "%s()%%%d: BSXresult=%ld, returning FILE_E_DELETE", "DeleteTree", __LINE__,
                    static_cast<long>(FILE_E_OPEN));
    remembered = FILE_E_DELETE;
  } else {
    // All names are collected and the directory is closed before the recursion. Deleting therefore
    // doesn't disturb a running readdir, and a deep tree doesn't hold one open directory per
    // level.
    std::vector<std::string> entries;
    while (const dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        entries.push_back(name + "/" + e->d_name);
    }
    closedir(dir);
    // One stubborn entry doesn't stop the others; the last failure is the one remembered.
    for (const std::string& entry : entries) {
      const BsxResult code = DeleteTree(entry, depth + 1);
      if (code != BSX_NORMAL) remembered = code;
    }
  }
  if (rmdir(name.c_str()) != 0) {
    DbgLogSyserror(2, errno, "FileDeleteDir(): could not delete '%s'.", name.c_str());
    return FILE_E_DELETE;
  }
  return remembered;
}

}  // namespace

int File_Idelvers(const char* name, FlnComponents* components, char* output, int size) {
  FlnComponents local;
  // The split needs somewhere to put its parts even if the caller doesn't want them, because
  // FlnBuild assembles the output from them.
  FlnComponents* c = components ? components : &local;
  if (!name) return BsxReturn(FNAME_E_BADPARAM);
  const std::string native = file_detail::Native(name);
  if (FlnSplit(native.c_str(), c) != 0) return -1;
  if (output) return FlnBuild(c, nullptr, output, size);
  return BsxReturn(BSX_NORMAL);
}

int FileCopy(const char* from, const char* to) {
  std::string src, dst;
  if (!PrepareFile(from, &src)) {
    DbgPrintMessage(2, "FileCopy(): src (%s) is no filename.", from ? from : "(null)");
    return BsxReturn(FILE_E_OPEN);
  }
  if (!PrepareFile(to, &dst)) {
    DbgPrintMessage(2, "FileCopy(): dest (%s) is no filename.", to ? to : "(null)");
    return BsxReturn(FILE_E_CREAT);
  }
  // Equal prepared names succeed at once, without a look at whether the file exists.
  if (src == dst) return BsxReturn(BSX_NORMAL);
  return BsxReturn(Copy(src, dst));
}

int FileMove(const char* from, const char* to) {
  std::string src, dst;
  if (!PrepareFile(from, &src)) {
    DbgPrintMessage(2, "FileRename(): src (%s) is no filename.", from ? from : "(null)");
    return BsxReturn(FILE_E_RENAME);
  }
  if (!PrepareFile(to, &dst)) {
    DbgPrintMessage(2, "FileRename(): dest (%s) is no filename.", to ? to : "(null)");
    return BsxReturn(FILE_E_RENAME);
  }
  // A move never replaces another existing file.
  struct stat s, d;
  // lstat also finds a link whose target is missing, so such a link blocks the move too. A
  // destination with the source's own device and inode is let through to rename.
  if (lstat(dst.c_str(), &d) == 0 &&
      !(lstat(src.c_str(), &s) == 0 && s.st_dev == d.st_dev && s.st_ino == d.st_ino)) {
    DbgLogSyserror(2, EEXIST, "File_Irename(%s, %s)", src.c_str(), dst.c_str());
    return BsxReturn(FILE_E_RENAME);
  }
  if (rename(src.c_str(), dst.c_str()) == 0) return BsxReturn(BSX_NORMAL);
  // EXDEV means that the names lie on different file systems, the one case in which copying can
  // help.
  if (errno != EXDEV) {
    DbgLogSyserror(2, errno, "File_Irename(%s, %s)", src.c_str(), dst.c_str());
    return BsxReturn(FILE_E_RENAME);
  }
  if (Copy(src, dst) != BSX_NORMAL) {
    unlink(dst.c_str());
    return BsxReturn(FILE_E_RENAME);
  }
  // The source goes only after a complete copy. If it can't be removed, the copy is withdrawn, so
  // that the file remains under its old name.
  if (unlink(src.c_str()) != 0) {
    DbgLogSyserror(2, errno, "File_Irename(%s, %s): could not delete old file", src.c_str(),
                   dst.c_str());
    if (unlink(dst.c_str()) != 0)
      DbgLogSyserror(2, errno, "File_Irename(%s, %s): could not delete new file", src.c_str(),
                     dst.c_str());
    return BsxReturn(FILE_E_RENAME);
  }
  return BsxReturn(BSX_NORMAL);
}

int FileDelete(const char* name) {
  std::string file;
  if (!PrepareFile(name, &file)) {
    DbgPrintMessage(2, "FileDelete(): name (%s) is no filename.", name ? name : "(null)");
    return BsxReturn(FILE_E_DELETE);
  }
  // Unlike in DeleteTree, a missing file is a failure here. A symbolic link is removed itself, not
  // its target.
  if (unlink(file.c_str()) != 0) {
    DbgLogSyserror(2, errno, "FileDelete(): could not delete file (%s)", file.c_str());
    return BsxReturn(FILE_E_DELETE);
  }
  return BsxReturn(BSX_NORMAL);
}

int FileCreateDir(const char* name) {
  std::string dir;
  if (!AbsoluteDir(name, &dir)) {
    DbgPrintMessage(2, "FileCreateDir(): cannot get absolute path from '%s'.",
                    name ? name : "(null)");
    return BsxReturn(FILE_E_CREAT);
  }
  return BsxReturn(CreateTree(dir, 0));
}

int FileDeleteDir(const char* name) {
  std::string dir;
  if (!AbsoluteDir(name, &dir)) {
    DbgPrintMessage(2, "FileDeleteDir(): cannot get absolute path from '%s'.",
                    name ? name : "(null)");
    return BsxReturn(FILE_E_DELETE);
  }
  if (rmdir(dir.c_str()) != 0) {
    DbgLogSyserror(2, errno, "FileDeleteDir(): could not delete '%s'.", dir.c_str());
    return BsxReturn(FILE_E_DELETE);
  }
  return BsxReturn(BSX_NORMAL);
}

int FileDeleteDirTree(const char* name) {
  std::string dir;
  struct stat st;
  // A link to a directory is refused, because lstat reports the link. This depends on AbsoluteDir
  // having cut the trailing separator: for "link/" lstat would look at the directory behind it.
  if (!AbsoluteDir(name, &dir) || lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    DbgPrintMessage(2, "FileDeleteDirTree(): '%s' is no directory.", name ? name : "(null)");
    return BsxReturn(FILE_E_DELETE);
  }
  return BsxReturn(DeleteTree(dir, 0));
}

int FileChangeDir(const char* name) {
  const std::string dir = file_detail::Native(name);
  // The working directory belongs to the whole process, so a success changes the meaning of
  // relative names for all threads.
  if (!name || chdir(dir.c_str()) != 0) {
    const int error = name ? errno : ENOENT;
    DbgLogSyserror(2, error, "FileChangeDir(): could not change working directory to '%s'.",
                   dir.c_str());
    return BsxReturn(error == ENOENT || error == ENOTDIR ? FILE_E_EXIST : BSX_E_DBG);
  }
  return BsxReturn(BSX_NORMAL);
}

int FileGetDir(char* buffer, int size) {
  if (!buffer || size < 1 || size > 63000) return BsxReturn(FILE_E_PARAM);
  // getcwd counts the terminator: "/home" needs a size of 6, and 5 gives ERANGE.
  if (getcwd(buffer, static_cast<size_t>(size)) != nullptr) return BsxReturn(BSX_NORMAL);
  if (errno == ERANGE) return BsxReturn(FILE_E_TRUNC);
  if (errno == ENOMEM) return BsxReturn(FILE_E_NOMEM);
  return BsxReturn(BSX_E_DBG);
}

unsigned long FileGetDiskSpace(const char* name) {
  std::string dir;
  if (name) {
    if (!AbsoluteDir(name, &dir)) {
      SetBSXresult(FILE_E_SYSERR);
      return 0;
    }
  } else {
    dir = ".";
  }
  // The name itself may be a file that does not exist yet: ask its
  // nearest existing directory.
  struct statvfs vfs;
  // Climbs while the name is missing: for "/data/new/x" with only "/data" present, it asks
  // "/data/new/x", "/data/new" and then "/data". The test for "/" and "." ends the loop where no
  // parent is left.
  while (statvfs(dir.c_str(), &vfs) != 0) {
    if (errno != ENOENT || dir == "/" || dir == ".") {
      SetBSXresult(FILE_E_SYSERR);
      return 0;
    }
    dir = Parent(dir);
  }
  // A full file system also returns 0, so the result code is what tells that answer from a
  // failure.
  SetBSXresult(BSX_NORMAL);
  // The product is formed in 64 bits before the division: 1000000 blocks of 4096 bytes are
  // 4096000000 bytes, or 4000000 kilobytes. f_bavail is counted in units of f_frsize.
  const unsigned long long bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  return static_cast<unsigned long>(bytes / 1024);
}

int File_Itrunc0(const char* name) {
  const std::string file = file_detail::Native(name);
  // O_CREAT is left out on purpose of the contract: a missing file gives an error instead of a new
  // empty file.
  const int fd = name ? open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : -1;
  if (fd < 0) {
    const int error = name ? errno : ENOENT;
    DbgLogSyserror(2, error, "File_Itrunc0/truncate(%s)", file.c_str());
    return BsxReturn(error == ENOENT || error == EACCES || error == ETXTBSY || error == EISDIR
                         ? FILE_E_OPEN
                         : FILE_E_TRUNC);
  }
  close(fd);
  return BsxReturn(BSX_NORMAL);
}
