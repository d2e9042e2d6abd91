// What the model-file reader keeps between readings (model_file.h).
//
// The storage forms:  Trying the
// forms in turn costs up to three failed readings (each deciphering or
// inflating the file's start) before a plain file is read, so the form that
// fitted a file read from disk is kept for its next readers (the least
// recently used go first), who try it first.  It is used only while the
// file has the device, inode, size and change times it had when it was
// read, and the cipher settings are those of that reading.  A file changed
// less than `recent` before its reading is not kept: a change within the
// same time stamp would go unseen.
//
// The documents of shared readings (ModelFile::SharedRead): the parsed
// document goes back to the cache when its model file is done, under the
// same rules (up to `files` documents, together parsed from at most
// kDocumentCacheBytes of files), and is taken out by the next shared reader
// of the file while the file, every file it included and the cipher
// settings are as they were.  Thread-safe.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_FILE_CACHE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_FILE_CACHE_H

#include <chrono>
#include <cstddef>

namespace NSModelFoundation {

constexpr std::size_t kModelFileCacheSize = 64;
constexpr long long kDocumentCacheBytes = 16LL << 20;

// Sets how many files' forms and documents are kept (0: none) and empties
// the caches.
void setModelFileCache(std::size_t files,
                       std::chrono::nanoseconds recent = std::chrono::seconds(2));

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_FILE_CACHE_H
