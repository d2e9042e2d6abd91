// The readers of HEADER, POINT, PSET and MDI.
#include <cmath>
#include <cstring>
#include <string>

#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"
#include "geom/vda/vftparse.h"

// The running numbers of the piece names (PELE, MELE), for the life of the
// library.
int g_pieceCounters[2] = {0, 0};

namespace {

// Sets ok false and returns true when a message failed.
bool Failed(int* status) { return *status != 0; }

// The name of the next piece.
void NextPiece(int which, char name[9]) {
  // The number is used first and raised afterwards, so the first names are PELE0000 and PELE0001.
  // Four letters and four digits fill exactly the 8 bytes copied below.
  std::string text;
  VftFormat(which == 0 ? "('PELE',I4.4)" : "('MELE',I4.4)", {g_pieceCounters[which]}, text, 8);
  ++g_pieceCounters[which];
  std::memcpy(name, text.data(), 8);
  name[8] = '\0';
}

// PSET (values 3, file VFT_PSE) and MDI (values 6, file VFT_MDI).
void ReadEntries(bool mdi, int* ok, int* status) {
  // The two statements share one reader and differ in the reals per entry, the output file, the
  // name counter and the store function. The rest of the function goes through these four.
  const int per = mdi ? 6 : 3;
  const int file = mdi ? VFT_MDI : VFT_PSE;
  const int which = mdi ? 1 : 0;
  int (*store)(int32_t, const char*, int) = mdi ? &einmdi : &einpse;
  *ok = kVftTrue;
  *status = 0;
  char name[9];
  std::memcpy(name, vft.ENAMEZ, 9);
  int n = 0;
  // Captures name by reference. It is used only before NextPiece can replace the name, so the
  // empty entry goes under the statement's own name.
  auto storeEmpty = [&]() {
    if (store(0, name, 0) != 0) VftReport(99, 9, status);
  };
  if (VftSlash(status) != GOT_VALUE) {
    *ok = kVftFalse;
    if (!Failed(status)) storeEmpty();
    return;
  }
  if (vft.ITOK > vft.NTOK) {
    *ok = kVftFalse;
    VftReport(36, 9, status);
    if (!Failed(status)) storeEmpty();
    return;
  }
  if (VftInt(&n, status) != GOT_VALUE) {
    *ok = kVftFalse;
    if (!Failed(status)) storeEmpty();
    return;
  }
  // A PSET count outside 0 to 128 is reported, but that alone does not end the read: above 128 the
  // set is cut into pieces, and below 0 it is stored empty and not ok.
  if (!mdi && (n < 0 || n > 128)) VftReport(44, 5, status, {n});
  if (Failed(status)) return;
  // A negative count is a valid, empty MDI but a broken PSET.
  if (n < 0) {
    if (mdi) {
      VftTrailing(status);
      if (!Failed(status) && store(0, name, 1) != 0) VftReport(99, 9, status);
    } else {
      *ok = kVftFalse;
      storeEmpty();
    }
    return;
  }
  // Long sets are cut into pieces of 128 entries held by a group under the
  // statement's name; each further piece starts with the entry before.
  const bool pieces = n > 128;
  char group[9];
  std::memcpy(group, name, 9);
  // The first piece takes 128 entries and each further one 127 new ones, since it repeats one. So
  // 129 and 255 entries give 2 pieces, and 256 give (256 - 129) / 127 + 2 = 3.
  const int m = pieces ? (n - 129) / 127 + 2 : 0;
  if (pieces) {
    if (eingro(group, m) != 0) {
      VftReport(99, 9, status);
      if (!Failed(status)) *status = 5;
      return;
    }
    NextPiece(which, name);
  }
  double entry[6] = {}, previous[6] = {};
  int count = 0;
  // Six values per entry can exceed the int range for a large count, hence the wider type.
  const long long values = static_cast<long long>(n) * per;
  for (long long i = 1; i <= values; ++i) {
    int got = VftComma(status);
    if (Failed(status)) return;
    if (got == GOT_VALUE) got = VftReal(&entry[(i - 1) % per], 43, true, status);
    if (Failed(status)) return;
    if (got != GOT_VALUE) {
      *ok = kVftFalse;
      // The break leads to the normal closing code below, which stores the whole entries written
      // so far with a false flag. A half-read entry is not written.
      VftReport(mdi ? 47 : 46, 8, status, {static_cast<int>(i), n});
      if (Failed(status)) return;
      break;
    }
    if (i % per != 0) continue;
    // The cut waits until a 129th entry has been read in full, so no piece is opened without new
    // data. For 129 entries the first piece is stored with 128; the second gets entry 128 again
    // from previous, then entry 129, and count ends at 2.
    if (count == 128) {
      if (store(128, name, 1) != 0) {
        VftReport(99, 9, status);
        if (Failed(status)) return;
      }
      if (grpadd(group, name) == -1) return;
      NextPiece(which, name);
      if (VftWriteRecord(vft.unit[file], previous, sizeof(double) * per) != VFTIO_OK) {
        *ok = kVftFalse;
        *status = 3;
        return;
      }
      count = 1;
    }
    if (VftWriteRecord(vft.unit[file], entry, sizeof(double) * per) != VFTIO_OK) {
      *ok = kVftFalse;
      *status = 3;
      return;
    }
    ++count;
    // Kept because the next piece, if there is one, has to begin with this entry.
    std::memcpy(previous, entry, sizeof entry);
  }
  if (*ok != kVftFalse) VftTrailing(status);
  if (Failed(status)) return;
  // Stores the last piece, or the whole set if it was not cut. For a cut set name is by now the
  // piece's name; the statement's own name is in group.
  if (store(count, name, *ok != kVftFalse) != 0) VftReport(99, 9, status);
  if (Failed(status)) return;
  if (pieces) {
    grpadd(group, name);
    if (eingrf(group, m, *ok != kVftFalse) != 0) VftReport(99, 9, status);
  }
}

}  // namespace

// Reads the number of header lines and copies that many from the input to the report. A bad count
// returns before a line is read, so those lines are then left for rdstmt.
void rdhead(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  if (vft.ITOK > vft.NTOK || vft.TTYP[vft.ITOK] != TOK_SLASH) {
    *ok = kVftFalse;
    VftReport(vft.ITOK > vft.NTOK ? 35 : 31, 9, status);
    return;
  }
  ++vft.ITOK;
  if (vft.ITOK > vft.NTOK) {
    *ok = kVftFalse;
    VftReport(36, 9, status);
    return;
  }
  int n = 0;
  const int t = vft.ITOK;
  if (vft.TTYP[t] == TOK_INT && VftReadInt(VftTokenText(t), n)) {
  } else if (vft.TTYP[t] == TOK_REAL) {
    // A real count is accepted with message 65 and cut to an integer, so 20.7 gives 20.
    double v = 0.0;
    VftReadReal(VftTokenText(t), vft.TDEC[t], v);
    const float single = static_cast<float>(v);
    // Converting a float outside the int range is undefined, so such values become -1 or 101. Both
    // fail the range check below: 3.0e9 gives 101 and ends in message 34.
    n = std::fabs(single) < 2.0e9f ? static_cast<int>(single) : (single < 0 ? -1 : 101);
    VftReport(65, 6, status, {n});
    if (*status != 0) return;
  } else {
    *ok = kVftFalse;
    VftReport(32, 9, status);
    return;
  }
  if (n < 0 || n > 100) {
    *ok = kVftFalse;
    VftReport(34, 8, status, {n});
    return;
  }
  // Fewer than 20 lines are reported, yet the statement is read on as valid.
  if (n < 20) VftReport(64, 5, status, {n});
  if (*status != 0) return;
  for (int i = 0; i < n; ++i) {
    std::string line;
    const int got = VftReadLine(vft.unit[VFT_IN], 80, line);
    if (got == VFTIO_END) return;
    if (got != VFTIO_OK) {
      *status = 2;
      return;
    }
    // These lines bypass vftrec, so the record count is raised by hand. rdstmt relies on it to
    // recognise a head it has already read.
    ++vft.records;
    if (VftWriteLine(vft.unit[VFT_REP], line, 80) != VFTIO_OK) {
      *status = 3;
      return;
    }
  }
  VftReport(37, 1, status);
}

// Coordinates that are not reached stay 0, and the point is passed to einpun all the same with a
// false flag: a name in place of the third value gives, say, (1, 2, 0), not ok.
void rdpoin(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  if (VftSlash(status) != GOT_VALUE) {
    *ok = kVftFalse;
  } else if (vft.ITOK > vft.NTOK) {
    *ok = kVftFalse;
    VftReport(38, 9, status);
  } else {
    for (int i = 0; i < 3 && *status == 0; ++i) {
      int got = i == 0 ? GOT_VALUE : VftComma(status);
      if (*status != 0) return;
      // The first value stands on the head's own record, so a name found there is not stepped
      // back; that would bring the same head round again. Later values may be on a new record,
      // where a name can begin the next statement.
      if (got == GOT_VALUE) got = VftReal(&xyz[i], 39, i > 0, status);
      if (got != GOT_VALUE) {
        *ok = kVftFalse;
        break;
      }
    }
    if (*status != 0) return;
    if (*ok != kVftFalse) VftTrailing(status);
  }
  if (*status != 0) return;
  if (einpun(xyz[0], xyz[1], xyz[2], vft.ENAMEZ, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}

void rdpset(int* ok, int* status) { ReadEntries(false, ok, status); }

void rdmdi(int* ok, int* status) { ReadEntries(true, ok, status); }
