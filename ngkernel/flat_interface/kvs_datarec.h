// The memory data records in which the flat interface hands out a saved
// part of a manikin's state: two 32-bit integers (the content type, TAC_,
// and the length of the saved text in bytes) and the text itself, byte for
// byte in 8-byte words, the last one padded with zero bytes.  The other two
// groups of the record stay empty.
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DATAREC_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DATAREC_H

#include <string>

#include "base/baseutils.h"

class KvsDataRec {
 public:
  static const KvsDataRec& getInstance();
  KvsDataRec(const KvsDataRec&) = delete;
  KvsDataRec& operator=(const KvsDataRec&) = delete;

  // Every field 0 and every pointer null; nothing is freed.
  void clear(tDataRecord& out) const;
  // Sets the counts (count integers; text length / 8 words, plus one for a
  // part word) and the tail bytes (length mod 8).  With `allocate` the
  // integers and the padded text are copied into new arrays of the tracked
  // allocator, which the caller frees with DestroyDataRecordCont; without,
  // both pointers stay null.  90051 when an array cannot be had (a count
  // of 0 or an empty text included: the allocator refuses 0 bytes), with
  // nothing left allocated.
  void fill(tDataRecord& out, bool allocate, long count, const long* items,
            const std::string& text) const;

  // 90017 unless the record holds one saved text: two integers, the other
  // groups empty, at least one word, and a stated length that the words
  // hold exactly (8·(words − 1) < length ≤ 8·words) with the tail bytes
  // agreeing (length mod 8).  Nothing beyond the stated words is read.
  void check(const tDataRecord& record) const;
  // The content type of a checked record.
  long getContentType(const tDataRecord& record) const { return record.ints[0]; }
  // The saved text of a checked record, of its stated length.
  std::string getText(const tDataRecord& record) const;

 private:
  KvsDataRec() = default;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_DATAREC_H
