// The readers of SURF and FACE.
#include <cstring>
#include <string>

#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"
#include "geom/vda/vftparse.h"

namespace {

// Room in the input for further values: what is left of the file and of the
// current record.  A declared value takes at least two characters.
long long InputRoom() { return VftRemainingBytes(vft.unit[VFT_IN]) + 81; }

// Writes one record. On failure it sets ok and status itself, so callers just return.
bool Put(int file, const void* data, std::size_t size, int* ok, int* status) {
  if (VftWriteRecord(vft.unit[file], data, size) == VFTIO_OK) return true;
  *ok = kVftFalse;
  *status = 5;
  return false;
}

// The size of one face entry record: the CONS name (9 bytes) and two doubles.
constexpr std::size_t kEntry = 9 + 2 * sizeof(double);

}  // namespace

// Reads nps and npt, the s list of nps + 1 values, the t list of npt + 1, then nps * npt patches
// of two orders and 3 * order * order coefficients. Values go to VFT_SUR as they are read. If the
// statement breaks, the file is filled up to match the counts, because einsur is given the counts
// and not the number of values really read.
void rdsurf(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  char name[9];
  std::memcpy(name, vft.ENAMEZ, 9);
  int nps = 0, npt = 0;
  double last = 0.0;
  // Where the statement broke: 0 before the s list, 1 in s, 2 in t, 3 in
  // the patches, 4 not at all.
  int stage = 0;
  int index = 0;  // the value at which a list broke (from 0)
  // A count of n announces n + 1 list values of at least two characters each, so 1000 needs room
  // for 2002. This keeps an absurd count from driving the filler loops below. A count too large is
  // set to 0, while a negative one is kept and later yields no filler at all.
  auto count = [&](int* value) {
    if (VftInt(value, status) != GOT_VALUE) {
      *value = 0;
      return false;
    }
    if (*value < 0 || 2LL * (*value + 1LL) > InputRoom()) {
      VftReport(52, 8, status, {*value});
      if (*value > 0) *value = 0;
      return false;
    }
    return true;
  };
  bool good = false;
  if (VftSlash(status) != GOT_VALUE) {
  } else if (vft.ITOK > vft.NTOK) {
    VftReport(36, 9, status);
  } else if (count(&nps) && *status == 0) {
    if (VftComma(status) == GOT_VALUE && *status == 0 && count(&npt) && *status == 0) {
      // Each patch declares at least its two orders.
      const long long patches = static_cast<long long>(nps) * npt;
      // Two orders of two characters each make four per patch. The product is formed in long long
      // because two valid int counts can overflow an int.
      if (4LL * patches > InputRoom()) {
        VftReport(52, 8, status, {npt});
        npt = 0;
      } else {
        good = true;
      }
    }
  }
  if (*status != 0) return;
  const long long patches =
      nps > 0 && npt > 0 ? static_cast<long long>(nps) * static_cast<long long>(npt) : 0;
  long long p = 0;  // the patch at which the statement broke
  int ords[2] = {0, 0};
  int readOrders = 0;
  long long coefs = 0;  // coefficients of that patch written
  if (good) {
    stage = 1;
    const int lists[2] = {nps, npt};
    for (int d = 0; d < 2 && good; ++d) {
      double previous = 0.0;
      // index is declared outside the loop because the filler starts from the value that failed.
      for (index = 0; index <= lists[d]; ++index) {
        double v = 0.0;
        int got = VftComma(status);
        if (*status != 0) return;
        if (got == GOT_VALUE) got = VftReal(&v, 43, true, status);
        if (*status != 0) return;
        if (got != GOT_VALUE) {
          VftReport(d == 0 ? 56 : 57, 8, status, {index + 1, lists[d]});
          if (*status != 0) return;
          good = false;
          break;
        }
        // last takes the value as it was read, before the correction below, and is what the filler
        // repeats.
        last = v;
        if (index > 0 && v < previous) {
          VftReport(93, 6, status, {v, previous});
          if (*status != 0) return;
          // The lists must not decrease, so a smaller value is replaced by the one before plus 1,
          // and the next is compared with the replacement: 0, 2, 1, 2.5 is written as 0, 2, 3, 4.
          // Equal neighbours are kept.
          v = previous + 1.0;
        }
        if (!Put(VFT_SUR, &v, sizeof v, ok, status)) return;
        previous = v;
      }
      // Finishing s gives stage 2 and finishing t gives stage 3, so stage names the part being
      // read.
      if (good) stage = 2 + d;
    }
    for (p = 0; good && p < patches; ++p) {
      readOrders = 0;
      coefs = 0;
      for (int d = 0; d < 2; ++d) {
        int k = 0;
        int got = VftComma(status);
        if (*status != 0) return;
        if (got == GOT_VALUE) got = VftInt(&k, status);
        if (*status != 0) return;
        // Three coordinates of two characters each make six per coefficient point. For the second
        // order the first is known, so the full patch is checked: orders 4 and 4 need 96
        // characters.
        if (got == GOT_VALUE && (k < 0 || 6LL * k * (d == 0 ? 1 : ords[0]) > InputRoom())) {
          VftReport(54, 9, status, {static_cast<int>(p + 1), k});
          if (*status != 0) return;
          got = GOT_ERROR;
          k = 0;
        }
        if (got != GOT_VALUE) {
          good = false;
          break;
        }
        ords[d] = k;
        ++readOrders;
        if (!Put(VFT_SUR, &k, sizeof k, ok, status)) return;
      }
      // Leaving by break keeps p at the broken patch, whereas the end of the loop body would raise
      // it. The filler goes on from p + 1.
      if (!good) break;
      const long long total = 3LL * ords[0] * ords[1];
      // coefs counts the coefficients written, so after a break it is the index of the first one
      // missing.
      for (; coefs < total; ++coefs) {
        double v = 0.0;
        int got = VftComma(status);
        if (*status != 0) return;
        if (got == GOT_VALUE) got = VftReal(&v, 43, true, status);
        if (*status != 0) return;
        if (got != GOT_VALUE) {
          VftReport(58, 8, status, {static_cast<int>(coefs + 1), static_cast<int>(total)});
          if (*status != 0) return;
          good = false;
          break;
        }
        last = v;
        if (!Put(VFT_SUR, &v, sizeof v, ok, status)) return;
      }
      if (!good) break;
    }
    if (good) {
      stage = 4;
      VftTrailing(status);
      if (*status != 0) return;
    }
  }
  if (!good) {
    *ok = kVftFalse;
    // Filler: the rest of what the counts declare, with the last value read.
    const int lists[2] = {nps < 0 ? -1 : nps, npt < 0 ? -1 : npt};
    // Finds the first value missing from each list. With nps = 2 and npt = 1 and a break at the
    // second t value, from is 3 and 1: nothing is added to s, one value to t, and then two zero
    // orders for both patches.
    int from[2] = {0, 0};
    if (stage == 1) from[0] = index;
    if (stage == 2) from[0] = lists[0] + 1, from[1] = index;
    if (stage == 3) from[0] = lists[0] + 1, from[1] = lists[1] + 1;
    for (int d = 0; d < 2; ++d)
      for (int j = from[d]; j <= lists[d]; ++j)
        if (!Put(VFT_SUR, &last, sizeof last, ok, status)) return;
    long long first = 0;
    if (stage == 3) {
      // An order not read is written as 0. The product below is then 0 as well, so coefficients
      // are filled in only if both orders had been read.
      for (int d = readOrders; d < 2; ++d) {
        ords[d] = 0;
        if (!Put(VFT_SUR, &ords[d], sizeof ords[d], ok, status)) return;
      }
      for (long long c = coefs; c < 3LL * ords[0] * ords[1]; ++c)
        if (!Put(VFT_SUR, &last, sizeof last, ok, status)) return;
      first = p + 1;
    }
    const int32_t zero = 0;
    // Patches after the broken one, or all of them if none was begun, become patches of order 0 by
    // 0 without coefficients.
    for (long long q = first; q < patches; ++q)
      for (int d = 0; d < 2; ++d)
        if (!Put(VFT_SUR, &zero, sizeof zero, ok, status)) return;
  }
  if (einsur(name, nps, npt, *ok != kVftFalse) != 0) VftReport(99, 9, status);
}

// Reads the surface name and the number of lists, then for each list its length and its entries of
// a CONS name and two reals. A list goes to VFT_FAC as its length followed by that many entries.
// Since the length is written first, a broken list has to be filled up to it, and the lists after
// it are written as empty.
void rdface(int* ok, int* status) {
  *ok = kVftTrue;
  *status = 0;
  static char surf[9] = "        ";  // kept from the FACE before when not read
  char face[9];
  std::memcpy(face, vft.ENAMEZ, 9);
  int m = 0;
  bool good = false;
  if (VftSlash(status) != GOT_VALUE) {
  } else if (vft.ITOK > vft.NTOK) {
    VftReport(36, 9, status);
  } else if (VftName(surf, nullptr, status) == GOT_VALUE && *status == 0) {
    if (vft.ITOK > vft.NTOK) {
      VftReport(40, 9, status);
    } else if (vft.TTYP[vft.ITOK] != TOK_COMMA) {
      VftReport(41, 9, status);
    } else {
      // As in rdtlis, the comma is stepped over by hand so that the count has to be on the same
      // record.
      ++vft.ITOK;
      if (VftInt(&m, status) == GOT_VALUE) {
        if (m < 0 || 2LL * m > InputRoom()) {
          VftReport(32, 9, status);
          m = 0;
        } else {
          good = true;
        }
      } else {
        m = 0;
      }
    }
  }
  if (*status != 0) return;
  if (!good) {
    *ok = kVftFalse;
    m = 0;
  }
  // The face is entered before its lists are read, and with 0 lists if the head was bad. The flag
  // passed here therefore covers the head only; a list that breaks later is told to the caller
  // through ok.
  if (einfac(face, surf, m, *ok != kVftFalse) != 0) {
    VftReport(99, 9, status);
    return;
  }
  // These outlive the single entry: after a break they supply the filler. The blank name means
  // that no CONS has been read yet.
  char cons[9] = "        ";
  double values[2] = {0.0, 0.0};
  // Packs the name with its NUL and the two doubles without padding. The doubles start at offset
  // 9, which is not aligned, hence the copying by bytes.
  auto entry = [&]() {
    unsigned char record[kEntry];
    std::memcpy(record, cons, 9);
    std::memcpy(record + 9, values, sizeof values);
    return Put(VFT_FAC, record, sizeof record, ok, status);
  };
  // Enters the lists from the given one to the last with length 0, both in the store and in the
  // file, so that the two agree.
  auto emptyLists = [&](int from) {
    const int32_t zero = 0;
    for (int i = from; i <= m; ++i) {
      einfa1(face, i, 0);
      if (!Put(VFT_FAC, &zero, sizeof zero, ok, status)) return false;
    }
    return true;
  };
  for (int i = 1; i <= m; ++i) {
    int n = 0;
    int got = VftComma(status);
    if (*status != 0) return;
    if (got == GOT_VALUE) got = VftInt(&n, status);
    if (*status != 0) return;
    // An entry is a name and two reals, three items of at least two characters, so n entries need
    // 6 * n.
    if (got == GOT_VALUE && (n < 0 || 6LL * n > InputRoom())) {
      VftReport(32, 9, status);
      if (*status != 0) return;
      got = GOT_ERROR;
    }
    if (got != GOT_VALUE) {
      *ok = kVftFalse;
      emptyLists(i);
      return;
    }
    if (n > 0 && einfa1(face, i, n) != 0) {
      VftReport(99, 9, status);
      if (*status != 0) return;
    } else if (n == 0) {
      einfa1(face, i, 0);
    }
    const int32_t length = n;
    if (!Put(VFT_FAC, &length, sizeof length, ok, status)) return;
    for (int j = 1; j <= n; ++j) {
      bool broken = false;
      // The comma before the entry, on a continuation record when the
      // record has ended; a record that does not start with it is the next
      // statement's and is stepped back.
      if (vft.ITOK > vft.NTOK) {
        int more = 0;
        // VftComma does not serve here: it reports a record that has ended before the comma, which
        // is allowed between entries.
        vftrec(&more, status);
        if (*status != 0) return;
        if (more == kVftFalse) {
          broken = true;
        } else if (vft.NTOK < 1 || vft.TTYP[1] != TOK_COMMA) {
          VftReport(41, 9, status);
          if (*status != 0) return;
          int back = 0;
          vftback(&back);
          if (back != 0) {
            *status = 4;
            return;
          }
          broken = true;
        }
      } else if (vft.TTYP[vft.ITOK] != TOK_COMMA) {
        VftReport(41, 9, status);
        if (*status != 0) return;
        broken = true;
      }
      if (!broken) {
        ++vft.ITOK;
        if (vft.ITOK > vft.NTOK) {
          int more = 0;
          vftrec(&more, status);
          if (*status != 0) return;
          broken = more == kVftFalse;
        }
      }
      if (!broken) {
        broken = VftName(cons, nullptr, status) != GOT_VALUE;
        if (*status != 0) return;
      }
      if (!broken) {
        // The CONS is linked at list i, position j as soon as its name is known, before its two
        // values are read.
        facelk(face, cons, i, j);
        if (vft.errorFlag != 0) {
          *status = 2;
          return;
        }
        // A record that ends before this comma gets message 41 too; a continuation is allowed only
        // after it.
        if (vft.ITOK > vft.NTOK || vft.TTYP[vft.ITOK] != TOK_COMMA) {
          VftReport(41, 9, status);
          if (*status != 0) return;
          broken = true;
        } else {
          ++vft.ITOK;
          if (vft.ITOK > vft.NTOK) {
            int more = 0;
            vftrec(&more, status);
            if (*status != 0) return;
            broken = more == kVftFalse;
          }
        }
      }
      for (int v = 0; v < 2 && !broken; ++v) {
        // The comma before the first value has already been taken above, so only the second needs
        // one.
        if (v == 1) {
          broken = VftComma(status) != GOT_VALUE;
          if (*status != 0) return;
          if (broken) break;
        }
        double x = 0.0;
        broken = VftReal(&x, 39, false, status) != GOT_VALUE;
        if (*status != 0) return;
        // Only a value that was read replaces the old one, so the filler repeats the last good
        // values.
        if (!broken) values[v] = x;
      }
      if (broken) {
        *ok = kVftFalse;
        // Writes the broken entry and those after it with the last name and values. If the third
        // of 5 entries breaks, entries 3 to 5 are filler and the length 5 already in the file
        // still holds.
        for (; j <= n; ++j) {
          // With no CONS name read so far there is nothing to link, and only the blank record is
          // written.
          if (cons[0] != ' ') facelk(face, cons, i, j);
          if (!entry()) return;
        }
        emptyLists(i + 1);
        return;
      }
      if (!entry()) return;
    }
  }
  VftTrailing(status);
}
