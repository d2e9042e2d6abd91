// Archive files: a set of files from a base directory packed into one file,
// with an MD5 digest over the whole archive in its header.
//
// Layout: the key-value header with the title "Archive File V1.0", the
// archive type, the number of files and the digest as value lines, then per
// file its number, its name relative to the base directory (levels separated
// by backslashes), its size and exactly that many bytes.  The digest is the
// MD5 of the archive as written with kArchiveDigestPlaceholder in its place.
#ifndef KORVEL_BASE_FILEARCHIVE_H
#define KORVEL_BASE_FILEARCHIVE_H

// The 32 characters that stand in the digest's place while it is computed.
extern const char kArchiveDigestPlaceholder[33];

// What UnpackArchiveFile found; release with FreeArchiveInfo.
struct ArchiveInfo {
  int nrFiles;       // as announced in the header
  char** filenames;  // target file names
  int* extracted;    // 1 when the file was written
  char* author;
  char* creationDate;  // month/day/year
  char* creationTime;  // hour:minute
  char* system;
  char* archiveType;
  char* checksum;  // digest from the header
  int checksumOk;  // 1 when the recomputed digest equals the header's
};

// Answers of the overwrite callback (any other value: overwrite this file).
enum {
  ARCHIVE_OVERWRITE_ALL = 1,
  ARCHIVE_SKIP = 2,
  ARCHIVE_CANCEL = 3,
};
typedef int (*ArchiveOverwriteCallback)(const char* target);

// Packs names (files, or directories with everything below them) from
// base_directory into `archive`.  The archive is written beside its final
// name and renamed into place, so a failure leaves an earlier archive as it
// was.  Only what unpacking reads back whole is written: names and the
// archive type hold no quote or line end and fit one value line (names up to
// 478 characters, the type up to 477), and a name read from a directory holds
// no backslash.  Returns 0; 2 the archive cannot be created or written; 3 a
// named file cannot be read, or a name or the archive type cannot be stored
// (nothing is written).
int WriteArchiveFile(const char* archive, const char* base_directory, int nr_names,
                     const char* const* names, const char* archive_type);

// Unpacks `archive` below target_directory (null: the archive's directory).
// The whole archive is read and its digest checked before anything is
// written: a damaged archive writes nothing.  Entries whose names are
// absolute or climb out of the target directory are never written, and no
// symbolic link below the target directory is followed or replaced: an entry
// that meets one is not written (4 when a directory level is a link, 5 when
// its file name is).
// Returns 0; 2 the archive cannot be opened; 3 the header or an entry is
// unreadable, fewer entries than announced, or the digest is wrong (nothing
// written); 4 a target directory cannot be created; 5 a target file cannot
// be written; 6 cancelled by the callback.  *info is filled as far as
// unpacking got and must be released with FreeArchiveInfo.
int UnpackArchiveFile(const char* archive, const char* target_directory,
                      ArchiveOverwriteCallback callback, ArchiveInfo* info);

// Prints the record to standard output; returns the number of files.
int PrintArchiveInfo(const ArchiveInfo* info);

// Frees everything the record holds and sets its file count to 0.
void FreeArchiveInfo(ArchiveInfo* info);

#endif  // KORVEL_BASE_FILEARCHIVE_H
