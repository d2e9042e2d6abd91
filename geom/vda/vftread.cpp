// The record reader and phase 1 of the translator.
#include <cstring>
#include <string>

#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "geom/vda/vftio.h"

namespace {

bool Letter(char c) { return c >= 'A' && c <= 'Z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The readers of the element statements; the kinds without one yet are
// skipped with the "not supported" warning.
VftReader g_readers[17] = {
    nullptr, &rdpoin, &rdpset, &rdmdi,  &rdcurv, &rdcirc, &rdsurf, nullptr, nullptr,
    nullptr, nullptr, &rdcons, &rdgrou, &rdface, nullptr, &rdtmat, &rdtlis,
};

// The statistics slot of an element statement.
int Slot(int type) {
  switch (type) {
    case ST_POINT:
      return 1;
    case ST_PSET:
      return 2;
    case ST_MDI:
      return 3;
    case ST_CURVE:
      return 4;
    case ST_CIRCLE:
      return 5;
    case ST_SURF:
      return 6;
    case ST_CONS:
      return 7;
    case ST_GROUP:
      return 8;
    case ST_FACE:
      return 9;
    case ST_TMAT:
      return 11;
    case ST_TLIST:
      return 12;
    default:
      return 10;
  }
}

// Splits columns 1 to 72 of the record into tokens.  False when the record
// is a comment (status set when copying it failed).
bool Tokenise(const char* text, int* status) {
  int col = 0;  // 0-based
  while (col < 72) {
    const char c = text[col];
    if (c == ' ') {
      ++col;
      continue;
    }
    if (c == '$' && text[col + 1] == '$') {
      if (VftWriteLine(vft.unit[VFT_REP], std::string(vft.LINE, 80), 80) != 0) {
        *status = 3;
        return false;
      }
      if (col != 0 && VftMessage(62, 6) != 0) *status = 2;
      vft.NTOK = 0;
      return false;
    }
    if (vft.NTOK >= kVftMaxTokens) break;  // 72 columns give at most 72 tokens
    const int t = ++vft.NTOK;
    vft.TBEG[t] = col + 1;
    vft.TFLG[t] = vft.TDEC[t] = vft.TEXP[t] = 0;
    int type = TOK_INVALID;
    int start = col;
    if (c == ',' || c == '/' || c == '=') {
      type = c == ',' ? TOK_COMMA : c == '/' ? TOK_SLASH : TOK_EQUALS;
      ++col;
    } else if (Letter(c)) {
      type = TOK_NAME;
      while (col < 72 && (Letter(text[col]) || Digit(text[col]))) ++col;
    } else if (c == '+' || c == '-' || c == '.' || Digit(c)) {
      if (c == '+' || c == '-') ++col;
      int flg = 0, dec = 0, exp = 0;
      while (col < 72 && Digit(text[col])) ++col, ++flg;
      type = flg > 0 ? TOK_INT : TOK_INVALID;
      if (col < 72 && text[col] == '.') {
        ++col;
        while (col < 72 && Digit(text[col])) ++col, ++dec;
        type = (flg + dec) > 0 ? TOK_REAL : TOK_INVALID;
      }
      if ((flg + dec) > 0 && col < 72 && (text[col] == 'E' || text[col] == 'D')) {
        ++col;
        if (col < 72 && (text[col] == '+' || text[col] == '-')) ++col;
        while (col < 72 && Digit(text[col])) ++col, ++exp;
        type = exp > 0 ? TOK_REAL : TOK_INVALID;
        if (exp > 2 && VftMessage(62, 6) != 0) *status = 2;
      }
      vft.TFLG[t] = flg;
      vft.TDEC[t] = dec;
      vft.TEXP[t] = exp;
    } else {
      ++col;  // "$" alone, or any other character
    }
    vft.TTYP[t] = type;
    vft.TLEN[t] = col - start;
  }
  return true;
}

}  // namespace

VftReader VftReaderOf(int type) { return type >= 1 && type <= 16 ? g_readers[type] : nullptr; }

VftReader VftSetReader(int type, VftReader reader) {
  if (type < 1 || type > 16) return nullptr;
  VftReader old = g_readers[type];
  g_readers[type] = reader;
  return old;
}

void VftResetReader() {
  std::memset(vft.LINE, ' ', 80);
  vft.LINE[80] = '\0';
  std::memset(vft.LINEID, ' ', 8);
  vft.LINEID[8] = '\0';
  vft.firstRecord = true;
  vft.leadingBlankFlag = true;
  vft.NTOK = 0;
  vft.ITOK = 1;
  vft.prevNumber = vft.prevPrevNumber = 0;
  vft.records = 0;
  vft.backSteps = vft.lastHead = vft.headBackSteps = 0;
  for (int i = 0; i < kVftMaxTokens + 2; ++i)
    vft.TTYP[i] = vft.TBEG[i] = vft.TLEN[i] = vft.TFLG[i] = vft.TDEC[i] = vft.TEXP[i] = 0;
}

void vftrec(int* more, int* status) {
  for (;;) {
    *status = 0;
    *more = kVftTrue;
    std::string line;
    const int got = VftReadLine(vft.unit[VFT_IN], 80, line);
    if (got == VFTIO_END) {
      *more = kVftFalse;
      return;
    }
    if (got != VFTIO_OK) {
      *status = 1;
      *more = kVftFalse;
      return;
    }
    std::memcpy(vft.LINE, line.data(), 80);
    vft.LINE[80] = '\0';
    ++vft.records;
    char text[81];
    std::memcpy(text, vft.LINE, 72);
    std::memset(text + 72, ' ', 8);
    text[80] = '\0';
    vft.ITOK = 1;
    std::memcpy(vft.LINEID, vft.LINE + 72, 8);
    vft.LINEID[8] = '\0';
    vft.NTOK = 0;

    // The line identification.
    int p = 0;
    while (p < 7 && vft.LINEID[p] == ' ') ++p;
    if (vft.LINEID[0] == ' ' && vft.leadingBlankFlag) {
      if (VftMessage(18, 8) != 0) {
        *status = 2;
        return;
      }
      vft.leadingBlankFlag = false;
    }
    // A blank identification is noted once (above) and not numbered.
    bool digits = true;
    const bool blank = vft.LINEID[7] == ' ' && p == 7;
    for (int i = p; i < 8 && !blank; ++i)
      if (!Digit(vft.LINEID[i])) {
        digits = false;
        break;
      }
    if (!digits) {
      if (VftMessage(18, 8) != 0) {
        *status = 2;
        return;
      }
    } else if (!blank) {
      int number = 0;
      VftReadInt(std::string(vft.LINEID + p, static_cast<std::size_t>(8 - p)), number);
      if (!vft.firstRecord && number <= vft.prevNumber) {
        if (VftMessage(20, 5) != 0) {
          *status = 2;
          return;
        }
      }
      vft.prevPrevNumber = vft.prevNumber;
      vft.prevNumber = number;
    }

    if (!Tokenise(text, status)) {
      if (*status != 0) return;
      continue;  // a comment: the next record
    }
    if (*status != 0) return;
    vft.firstRecord = false;
    if (vft.NTOK > 0) {
      vft.TBEG[vft.NTOK + 1] = vft.TBEG[vft.NTOK] + vft.TLEN[vft.NTOK];
      return;
    }
    if (VftMessage(21, 8) != 0) {
      *status = 2;
      return;
    }
  }
}

void vftback(int* status) {
  *status = 0;
  // Only the input steps back: stepping back the point-set file as well
  // would drop a written point.
  if (VftBackLine(vft.unit[VFT_IN]) != 0) {
    *status = 1;
    return;
  }
  if (vft.records > 0) --vft.records;
  ++vft.backSteps;
  vft.prevNumber = vft.prevPrevNumber;
}

void vftread(int* count, int* status) {
  *count = 0;
  *status = 0;
  int state = 1;
  char header[9] = "        ";
  char set[9] = "        ";
  int ok = 0, type = 0, recno = 0, st = 0;
  auto name = [] { return std::string(vft.ENAMEZ, 8); };
  rdstmt(&ok, &type, &recno, &st);
  for (;;) {
    if (st != 0) {
      *status = 21;
      return;
    }
    vft.ENAMEZ[8] = '\0';
    if (ok == kVftFalse) {
      vft.cutShort = true;
      if (VftMessage(30, 8, {std::string(header, 8)}) != 0) *status = 20;
      return;
    }
    int ms = 0;
    const bool allowed = type == ST_HEADER     ? state == 1
                         : type == ST_BEGINSET ? state == 2
                         : type == ST_ENDSET   ? state == 3
                                               : state != 1;
    if (!allowed) {
      if (state == 3 && type == ST_BEGINSET)
        ms = VftMessage(22, 8, {std::string(set, 8), name()});
      else if (type == ST_HEADER)
        ms = VftMessage(23, 8, {std::string(header, 8), name()});
      else if (state == 2 && type == ST_ENDSET)
        ms = VftMessage(24, 8, {name()});
      else
        ms = VftMessage(25, 8);
    } else if (type == ST_HEADER) {
      std::memcpy(header, vft.ENAMEZ, 8);
      ms = VftMessage(29, 2, {name()});
      if (ms == 0) {
        int hok = 0, hs = 0;
        rdhead(&hok, &hs);
        if (hs != 0) {
          *status = hs;
          return;
        }
        if (hok != kVftFalse) state = 2;
      }
    } else if (type == ST_BEGINSET) {
      state = 3;
      std::memcpy(set, vft.ENAMEZ, 8);
    } else if (type == ST_ENDSET) {
      if (std::memcmp(set, vft.ENAMEZ, 8) == 0) {
        state = 2;
      } else {
        vft.cutShort = true;
        if (VftMessage(26, 8, {std::string(set, 8), name()}) != 0) *status = 20;
        return;
      }
    } else if (type == ST_END) {
      if (std::memcmp(header, vft.ENAMEZ, 8) == 0) {
        ms = VftMessage(27, 2, {name()});
      } else {
        vft.cutShort = true;
        ms = VftMessage(28, 8, {std::string(header, 8), name()});
      }
      if (ms != 0) *status = 20;
      return;
    } else if (type == ST_TOP || VftReaderOf(type) == nullptr) {
      ms = VftMessage(98, 6, {name()});
    } else {
      int rok = 0, rs = 0;
      VftReaderOf(type)(&rok, &rs);
      if (rs != 0) {
        *status = rs;
        return;
      }
      if (VfsStoreBroken()) {
        // The element store lost the order of a kind: nothing further can
        // be numbered or converted reliably.
        VftMessage(97, 8, {name()});
        *status = 22;
        return;
      }
      if (rok != kVftFalse) {
        ++*count;
        ++vft.RDCNT[Slot(type)];
      }
    }
    if (ms != 0 || vft.errorFlag != 0) {
      *status = 20;
      return;
    }
    rdstmt(&ok, &type, &recno, &st);
  }
}

void vftprep(int* status) {
  *status = 0;
  if (VftRewind(vft.unit[VFT_IN]) != 0) *status = -1;
  for (int f : {VFT_PSE, VFT_MDI, VFT_CUR, VFT_SUR, VFT_CON, VFT_FAC, VFT_GRO})
    if (VftRewind(vft.unit[f]) != 0) *status = -1;
  vft.recordsRead = vft.records;
  VftResetReader();
  SetAllIDs();
}
