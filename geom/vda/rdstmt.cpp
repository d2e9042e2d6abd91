// Statement heads and the readers' common token rules.
#include <cstring>
#include <string>

#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"
#include "geom/vda/vftparse.h"

namespace {

// The index is the type number that rdstmt returns, so the order must not change: POINT is 1 and
// TLIST is 16. Entry 0 is a filler that VftKeyword skips.
const char* const kKeywords[17] = {"",      "POINT",  "PSET",     "MDI",  "CURVE",  "CIRCLE",
                                   "SURF",  "ENDSET", "BEGINSET", "END",  "HEADER", "CONS",
                                   "GROUP", "FACE",   "TOP",      "TMAT", "TLIST"};

// Running number of the generated names, for the life of the library.
int g_dummy = 0;

// A name as the messages show it: 8 characters.
std::string Eight(const std::string& name) {
  std::string n = name.substr(0, 8);
  n.resize(8, ' ');
  return n;
}

// Names are kept cut or blank-padded to 8 characters plus a NUL, the same form VftName gives, so
// that heads and references compare equal.
void SetName(const std::string& name) {
  std::string n = name.substr(0, 8);
  n.resize(8, ' ');
  std::memcpy(vft.ENAMEZ, n.data(), 8);
  vft.ENAMEZ[8] = '\0';
}

}  // namespace

extern int g_pieceCounters[2];  // the point-set readers' piece names

// Starts the generated names again at DUMMY000, PELE0000 and MELE0000.
void VftResetNameCounters() {
  g_dummy = 0;
  g_pieceCounters[0] = g_pieceCounters[1] = 0;
}

// Tokens and their start columns count from 1, hence the - 1: a start of 5 and a length of 3 take
// LINE[4] to LINE[6]. A token number out of range gives an empty text.
std::string VftTokenText(int t) {
  if (t < 1 || t > vft.NTOK) return std::string();
  return std::string(vft.LINE + vft.TBEG[t] - 1, static_cast<std::size_t>(vft.TLEN[t]));
}

// The whole name must match, in upper case. When nothing matches, type is left untouched.
bool VftKeyword(const std::string& name, int* type) {
  for (int k = 1; k <= 16; ++k)
    if (name == kKeywords[k]) {
      if (type != nullptr) *type = k;
      return true;
    }
  return false;
}

// Status changes only if the message could not be issued. A reported error therefore leaves status
// at 0, and callers have to look at the GOT_ result or their ok flag as well.
void VftReport(int number, int kind, int* status, const std::vector<VftValue>& values) {
  if (VftMessage(number, kind, values) != 0) *status = 2;
}

int VftSlash(int* status) {
  if (vft.ITOK <= vft.NTOK && vft.TTYP[vft.ITOK] == TOK_SLASH) {
    ++vft.ITOK;
    return GOT_VALUE;
  }
  VftReport(vft.ITOK < vft.NTOK ? 31 : 35, 9, status);
  return GOT_ERROR;
}

// The comma must be on the current record, but what follows it may be on the next: if the comma is
// the last token, that record is fetched here. GOT_END covers both the end of the input and a
// failed fetch, so callers check status to tell them apart.
int VftComma(int* status) {
  if (vft.ITOK > vft.NTOK) {
    VftReport(40, 9, status);
    return GOT_ERROR;
  }
  if (vft.TTYP[vft.ITOK] != TOK_COMMA) {
    VftReport(41, 9, status);
    return GOT_ERROR;
  }
  ++vft.ITOK;
  if (vft.ITOK <= vft.NTOK) return GOT_VALUE;
  int more = 0;
  vftrec(&more, status);
  if (*status != 0 || more == kVftFalse) return GOT_END;
  return GOT_VALUE;
}

// Accepts only a real token; an integer such as 5 gets message 39. A name is taken as a sign that
// the value list has stopped, and with stepBack its record is given back so that rdstmt can read
// it as a head. ITOK moves on success only.
int VftReal(double* value, int nameMessage, bool stepBack, int* status) {
  const int t = vft.ITOK;
  if (t <= vft.NTOK && vft.TTYP[t] == TOK_REAL &&
      VftReadReal(VftTokenText(t), vft.TDEC[t], *value)) {
    ++vft.ITOK;
    return GOT_VALUE;
  }
  if (t <= vft.NTOK && vft.TTYP[t] == TOK_NAME) {
    VftReport(nameMessage, 9, status);
    if (stepBack && *status == 0) {
      int back = 0;
      vftback(&back);
      if (back != 0) *status = 4;
    }
    return GOT_ERROR;
  }
  VftReport(t > vft.NTOK ? 40 : 39, 9, status);
  return GOT_ERROR;
}

int VftInt(int* value, int* status) {
  const int t = vft.ITOK;
  if (t <= vft.NTOK && vft.TTYP[t] == TOK_INT && VftReadInt(VftTokenText(t), *value)) {
    ++vft.ITOK;
    return GOT_VALUE;
  }
  VftReport(32, 9, status);
  return GOT_ERROR;
}

// The field is blank-padded, so P1 becomes P1 and six blanks. A longer name is reported, cut to 8
// and still returned as GOT_VALUE; callers that must refuse it pass tooLong. On GOT_ERROR the
// field keeps its old content, which rdface relies on.
int VftName(char field[9], bool* tooLong, int* status) {
  const int t = vft.ITOK;
  if (tooLong != nullptr) *tooLong = false;
  if (t > vft.NTOK || vft.TTYP[t] != TOK_NAME) {
    VftReport(74, 9, status);
    return GOT_ERROR;
  }
  std::string name = VftTokenText(t);
  if (name.size() > 8) {
    VftReport(10, 9, status, {name.substr(0, 8)});
    if (tooLong != nullptr) *tooLong = true;
  }
  name = name.substr(0, 8);
  name.resize(8, ' ');
  std::memcpy(field, name.data(), 8);
  field[8] = '\0';
  ++vft.ITOK;
  return GOT_VALUE;
}

// Leftover tokens are reported, not read: rdstmt begins with a fresh record, so they are dropped.
void VftTrailing(int* status) {
  if (vft.ITOK <= vft.NTOK) VftReport(42, 6, status);
}

void vfsexi(const char* name, int* exists) {
  *exists = Get_VfsElem(name, nullptr, nullptr) != nullptr ? 1 : 0;
}

// Fetches records until one holds an acceptable head, then leaves the name in vft.ENAMEZ and ITOK
// just after the keyword. For P1 = POINT / the keyword is token 3 and ITOK ends at 4, on the
// slash. Refused heads are reported and passed over. At the end of the input ok is false; status
// is 1 for a failed read and 2 for a failed message.
void rdstmt(int* ok, int* type, int* recno, int* status) {
  *ok = kVftTrue;
  *status = 0;
  for (;;) {
    int more = 0, st = 0;
    vftrec(&more, &st);
    if (st != 0) {
      *status = 1;
      return;
    }
    if (more == kVftFalse) {
      *ok = kVftFalse;
      return;
    }
    int i = 1;
    while (i <= vft.NTOK && vft.TTYP[i] != TOK_NAME && vft.TTYP[i] != TOK_EQUALS) ++i;
    // A record with neither a name nor an equals sign is passed over without a message, for
    // instance the values left behind by a broken statement.
    if (i > vft.NTOK) continue;
    int ms = 0;
    auto report = [&](int number, int kind, int at, const std::vector<VftValue>& values) {
      // Points ITOK at the token the message is about. A failed message is held in ms until the
      // record has been examined.
      vft.ITOK = at;
      if (VftMessage(number, kind, values) != 0) ms = 2;
    };
    int keywordAt = 0;
    if (vft.TTYP[i] == TOK_NAME) {
      // Tokens before the name are reported, but the head is still accepted.
      if (i != 1) report(11, 5, i, {});
      const std::string name = VftTokenText(i);
      if (ms == 0 && name.size() > 8) {
        report(10, 9, i, {Eight(name)});
      } else if (ms == 0) {
        // The name has to be set first, as the lookup for a duplicate uses its padded form. It
        // stays in ENAMEZ even if the head is then refused.
        SetName(name);
        int exists = 0;
        vfsexi(vft.ENAMEZ, &exists);
        const int n = i + 1;
        int k = 0;
        if (exists != 0) {
          report(96, 9, i, {Eight(name)});
        } else if (n <= vft.NTOK && vft.TTYP[n] == TOK_EQUALS) {
          if (n + 1 <= vft.NTOK && vft.TTYP[n + 1] == TOK_NAME &&
              VftKeyword(VftTokenText(n + 1), &k))
            keywordAt = n + 1;
          else
            report(12, 9, n + 1, {Eight(name)});
        } else if (n <= vft.NTOK && vft.TTYP[n] == TOK_NAME) {
          // Tells P1 POINT, where the equals sign is missing, from a name followed by some other
          // name.
          if (VftKeyword(VftTokenText(n), &k))
            report(13, 9, n, {Eight(VftTokenText(n))});
          else
            report(14, 9, n, {Eight(name)});
        } else if (n <= vft.NTOK && vft.TTYP[n] == TOK_SLASH) {
          // Tells POINT / with no element name before it from an unknown word before a slash.
          if (VftKeyword(name, &k))
            report(15, 9, i, {Eight(name)});
          else
            report(14, 9, n, {Eight(name)});
        } else {
          report(14, 9, n, {Eight(name)});
        }
        if (keywordAt != 0) *type = k;
      }
    } else {
      // "=" without a name: a generated one.
      int k = 0;
      const int n = i + 1;
      // The same record number shows that this head was seen before, and the changed step count
      // shows that it came back through vftback.
      if (vft.records == vft.lastHead && vft.backSteps != vft.headBackSteps) {
        // A reader stepped back onto the head of its own statement: that
        // statement was read.  (A named one is refused here as a duplicate;
        // a generated name would be read again and again.)
      } else if (n <= vft.NTOK && vft.TTYP[n] == TOK_NAME && VftKeyword(VftTokenText(n), &k)) {
        report(16, 9, n, {Eight(VftTokenText(n))});
        std::string generated;
        VftFormat("('DUMMY',I3.3)", {g_dummy}, generated, 8);
        ++g_dummy;
        SetName(generated);
        keywordAt = n;
        *type = k;
      } else {
        report(17, 9, i, {});
      }
    }
    if (ms != 0) {
      *status = 2;
      return;
    }
    if (keywordAt != 0) {
      *recno = vft.records;
      vft.lastHead = vft.records;
      vft.headBackSteps = vft.backSteps;
      vft.ITOK = keywordAt + 1;
      return;
    }
  }
}
