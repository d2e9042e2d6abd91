// The readers of GROUP, TMAT and TLIST.
#include <cstring>
#include <string>

#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"
#include "geom/vda/vftparse.h"

namespace {
// The values of the last matrix read (a broken statement keeps the rest).
double g_matrix[12] = {};
}  // namespace

// Reads the member count, opens the group with eingro, adds the members one by one through grpadd
// and closes with eingrf. A bad head does not skip this: eingro is then called with 0 members, no
// member is read, and eingrf gets a false flag. A nonzero status, by contrast, ends the read at
// once.
void rdgrou(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  char group[9];
  std::memcpy(group, vft.ENAMEZ, 9);
  int n = 0, accepted = 0;
  bool counted = false;
  if (VftSlash(status) != GOT_VALUE) {
    *ok = kVftFalse;
  } else if (vft.ITOK <= vft.NTOK && vft.TTYP[vft.ITOK] == TOK_INT &&
             VftReadInt(VftTokenText(vft.ITOK), n)) {
    ++vft.ITOK;
    counted = true;
  } else {
    *ok = kVftFalse;
    VftReport(32, 9, status);
  }
  if (*status != 0) return;
  if (!counted) n = 0;
  // The group has to be open before grpadd is called for it. On failure status becomes 5 even
  // though message 99 went out; if the message itself failed, the 2 set by VftReport stays.
  if (eingro(group, n) != 0) {
    VftReport(99, 9, status);
    if (*status == 0) *status = 5;
    return;
  }
  bool broken = !counted;
  for (int i = 1; i <= n && !broken; ++i) {
    int got = VftComma(status);
    if (*status != 0) return;
    char member[9];
    bool tooLong = false;
    if (got == GOT_VALUE) {
      // VftName returns GOT_VALUE for a name of more than 8 characters after cutting it, so
      // tooLong is needed to tell. Such a name ends the list here and is not entered in its cut
      // form.
      got = VftName(member, &tooLong, status);
      if (*status != 0) return;
      if (got == GOT_ERROR) *ok = kVftFalse;
    }
    if (got != GOT_VALUE || tooLong) {
      broken = true;
      break;
    }
    const int result = grpadd(group, member);
    if (result == -1) VftReport(82, 6, status, {std::string(group, 8), std::string(member, 8)});
    if (*status != 0) return;
    // Result -3 counts as accepted along with the positive ones. The closing call gets this
    // number, not the declared one: three members with results 1, -1 and 1 give 2.
    if (result > 0 || result == -3) ++accepted;
  }
  if (broken) {
    // The positions left are only reported, as a missing member without a
    // name; nothing is entered for them.
    int number = 83;
    vftcmsg(group, 8, "        ", 8, &number);
    if (vft.errorFlag != 0) {
      *status = 2;
      return;
    }
  } else {
    VftTrailing(status);
    if (*status != 0) return;
  }
  if (eingrf(group, accepted, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}

// Reads twelve reals straight into g_matrix. If a name stands where the sixth value should be,
// entries 0 to 4 are new and 5 to 11 are still those of the matrix before, or zero if there was
// none. eintma is called for a broken matrix too, with a false flag.
void rdtmat(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  int read = 0;
  if (VftSlash(status) != GOT_VALUE) {
    *ok = kVftFalse;
  } else {
    int got = GOT_VALUE;
    // VftComma fetches a record only after a comma, so a slash that ends its record needs a fetch
    // of its own. At the end of the input the loop is skipped and read stays 0.
    if (vft.ITOK > vft.NTOK) {
      // The values start on the next record.
      int more = 0;
      vftrec(&more, status);
      if (*status != 0) return;
      if (more == kVftFalse) got = GOT_END;
    }
    for (int i = 0; i < 12 && got == GOT_VALUE; ++i) {
      if (i > 0) got = VftComma(status);
      if (*status != 0) return;
      if (got == GOT_VALUE) got = VftReal(&g_matrix[i], 43, true, status);
      if (*status != 0) return;
      if (got == GOT_VALUE) ++read;
    }
    if (read < 12) {
      *ok = kVftFalse;
    } else {
      VftTrailing(status);
      const double* a = g_matrix;
      // The determinant of the 3x3 part, entries 0 to 8; entries 9 to 11 are the translation and
      // play no part. The identity gives 1. Only an exact 0 is reported, and ok stays true, so a
      // singular matrix is still passed on as valid.
      const double det = a[0] * a[4] * a[8] + a[3] * a[7] * a[2] + a[6] * a[1] * a[5] -
                         a[6] * a[4] * a[2] - a[3] * a[1] * a[8] - a[0] * a[7] * a[5];
      if (*status == 0 && det == 0.0) VftReport(85, 6, status, {std::string(vft.ENAMEZ, 8)});
    }
  }
  if (*status != 0) return;
  if (eintma(g_matrix, vft.ENAMEZ, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}

// Takes the matrix name, the comma and the count from the head's own record, then opens the list
// with eintli and adds the members through tlsadd. eintlf is called at the end even if the head
// was bad and eintli never ran; it then gets 0 members and a false flag.
void rdtlis(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  char list[9];
  std::memcpy(list, vft.ENAMEZ, 9);
  int added = 0, n = 0;
  bool created = false;
  char tmat[9];
  if (VftSlash(status) != GOT_VALUE) {
    *ok = kVftFalse;
  } else if (vft.ITOK > vft.NTOK) {
    *ok = kVftFalse;
    VftReport(35, 9, status);
  } else if (VftName(tmat, nullptr, status) != GOT_VALUE) {
    *ok = kVftFalse;
  } else if (*status == 0) {
    // The comma and the count on the same record.
    if (vft.ITOK > vft.NTOK) {
      VftReport(40, 9, status);
      *ok = kVftFalse;
    } else if (vft.TTYP[vft.ITOK] != TOK_COMMA) {
      VftReport(41, 9, status);
      *ok = kVftFalse;
    } else {
      // VftComma would move on to the next record after the comma. Stepping by hand keeps the
      // count on this record: if the record ends here, message 32 follows.
      ++vft.ITOK;
      if (vft.ITOK <= vft.NTOK && vft.TTYP[vft.ITOK] == TOK_INT &&
          VftReadInt(VftTokenText(vft.ITOK), n)) {
        ++vft.ITOK;
        created = true;
      } else {
        VftReport(32, 9, status);
        *ok = kVftFalse;
      }
    }
  }
  if (*status != 0) return;
  if (created) {
    if (eintli(list, tmat, n) != 0) VftReport(99, 9, status);
    if (*status != 0) return;
    bool complete = true;
    for (int i = 1; i <= n; ++i) {
      int got = VftComma(status);
      if (*status != 0) return;
      char member[9];
      if (got == GOT_VALUE) {
        got = VftName(member, nullptr, status);
        if (*status != 0) return;
        if (got == GOT_ERROR) *ok = kVftFalse;
      }
      if (got != GOT_VALUE) {
        complete = false;
        break;
      }
      const int result = tlsadd(list, member);
      if (result == -1) VftReport(89, 6, status, {std::string(list, 8), std::string(member, 8)});
      if (*status != 0) return;
      // Only positive results count here; rdgrou also accepts -3.
      if (result > 0) ++added;
    }
    if (complete) VftTrailing(status);
    if (*status != 0) return;
  }
  if (eintlf(list, added, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}
