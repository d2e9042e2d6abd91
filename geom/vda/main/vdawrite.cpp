/*
 * Turns filled element records into numbered VDA-FS lines and reports the run in a protocol. The
 * element writers format their text, send it through wrVdaLine, directly or by way of wrVdaReals,
 * and raise their counter once the last line is out. wrVdaLine advances both g_sequence and
 * lineCount, but initRunStat clears only the counts, so a second run in one process also needs
 * vdaResetSequenceNumber. wrVdaHeader supplies the name wrVdaEnd repeats, and wrProtocol reads the
 * final counts, so it comes last.
 */
#include "geom/vda/main/vdawrite.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "base/fname.h"
#include "base/timefunc.h"

namespace {

// Holds the number of the next line, not of the last one written, and is shared by all output
// files of the process.
long g_sequence = 0;

// A null path gives an empty name; in the fallback "a/b\c.sat" gives "c.sat", since both
// separators count.
std::string NameAndExt(const char* path) {
  FlnComponents c{};
  if (path == nullptr || FlnSplit(path, &c) != 0) {
    // A name the splitter refuses: everything after the last separator.
    std::string p = path != nullptr ? path : "";
    const std::size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
  }
  return std::string(c.fnc_name) + c.fnc_ext;
}

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Cuts the text at 511 characters, which loses nothing in an output line because wrVdaLine keeps
// only 72.
std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Fills short names with blanks so that the numbers behind them line up: "C1" is followed by six
// blanks.
std::string Padded8(const char* name) { return Format("%-8.8s", name); }

}  // namespace

void initRunStat(VdaRunStat* stat, const char* inputPath, const char* outputPath) {
  TimeTV tv{};
  TimeStruct(TimeNow(), &tv);
  char buf[64];
  // mon counts from 0, hence the + 1; the precision in %2.2d gives the leading zero, so day 5
  // becomes "05".
  std::snprintf(buf, sizeof buf, "%2.2d.%2.2d.%d", static_cast<int>(tv.mday),
                static_cast<int>(tv.mon + 1), static_cast<int>(tv.year));
  // The cut to 10 characters leaves room for the terminator in date, whatever the length of the
  // year.
  std::snprintf(stat->date, sizeof stat->date, "%.10s", buf);
  std::snprintf(buf, sizeof buf, "%2.2d:%2.2d:%2.2d", static_cast<int>(tv.hour),
                static_cast<int>(tv.min), static_cast<int>(tv.sec));
  std::snprintf(stat->time, sizeof stat->time, "%.8s", buf);
  stat->inputName = NameAndExt(inputPath);
  stat->outputName = NameAndExt(outputPath);
  for (long& c : stat->counters) c = 0;
  stat->lineCount = 0;
}

long vdaSequenceNumber() { return g_sequence; }
void vdaResetSequenceNumber() { g_sequence = 0; }

void vdaSetName(char dest[9], const char* name) {
  // strncpy writes no terminator when the name has 8 or more characters, so the ninth byte must be
  // zero beforehand. A null name becomes an empty one.
  std::memset(dest, 0, 9);
  if (name != nullptr) std::strncpy(dest, name, 8);
}

int wrVdaLine(FILE* file, VdaRunStat* stat, const char* text) {
  // Exactly 72 columns of text, 8 digits, the line feed and the terminator.
  char line[82];
  std::snprintf(line, sizeof line, "%-72.72s%8.8ld\n", text != nullptr ? text : "", g_sequence);
  // Number and count move only after a good write. The error flag of a stream is sticky, so an
  // earlier failure stops this line too; as stdio buffers, a full disk may show only at a later
  // line or at the flush.
  if (std::fputs(line, file) == EOF || std::ferror(file)) return 6;
  g_sequence += 10;
  ++stat->lineCount;
  return 0;
}

std::string wrVdaReal(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12E", value);
  // A finite value has an exponent in this format, while infinities and NaN are printed without
  // any "E". So 1.5 becomes " 1.500000000000E+00" and an infinity "NAN".
  if (std::strchr(buf, 'E') == nullptr) return "NAN";
  // Right-aligned in 19 columns (20 with a three-digit exponent): a value
  // without sign starts with a blank.
  return buf[0] == '-' ? std::string(buf) : " " + std::string(buf);
}

// Seven values give lines of 3, 3 and 1; a count of 0 writes nothing and succeeds. Three reals
// with their commas take at most 67 columns, so wrVdaLine cuts none.
int wrVdaReals(FILE* file, VdaRunStat* stat, long count, const double* values, bool lastInElement) {
  for (long i = 0; i < count; i += 3) {
    std::string line = "  " + wrVdaReal(values[i]);
    for (long j = i + 1; j < count && j < i + 3; ++j) line += ", " + wrVdaReal(values[j]);
    const bool last = i + 3 >= count;
    if (!(last && lastInElement)) line += ",";
    if (wrVdaLine(file, stat, line.c_str()) != 0) return 6;
  }
  return 0;
}

int wrVdaHeader(FILE* file, VdaRunStat* stat, FILE* headerTemplate, std::string* headerName) {
  char buf[200];
  std::rewind(headerTemplate);
  // Stands only when the template is empty; otherwise its first line, cut to 8 characters, is the
  // name.
  std::string name = "VDAFS2.0";
  bool empty = true;
  if (std::fgets(buf, sizeof buf, headerTemplate) != nullptr) {
    empty = false;
    buf[std::strcspn(buf, "\r\n")] = '\0';
    name.assign(buf, std::strlen(buf) < 8 ? std::strlen(buf) : 8);
  }
  *headerName = name;
  // The count goes into the HEADER line ahead of the lines it counts, so the template is read
  // twice. A line over 199 characters arrives in pieces in both passes alike, and the count still
  // agrees.
  long count = 0;
  if (!empty) {
    const long start = std::ftell(headerTemplate);
    while (std::fgets(buf, sizeof buf, headerTemplate) != nullptr) ++count;
    std::clearerr(headerTemplate);
    std::fseek(headerTemplate, start, SEEK_SET);
  }
  if (wrVdaLine(file, stat, Format("%s = HEADER / %ld", name.c_str(), count).c_str()) != 0)
    return 6;
  // The HEADER line with count 0 is already out and *headerName is set, so wrVdaEnd can still be
  // called.
  if (empty) return 5;
  for (long i = 0; i < count; ++i) {
    if (std::fgets(buf, sizeof buf, headerTemplate) == nullptr) return 5;
    buf[std::strcspn(buf, "\r\n")] = '\0';
    if (wrVdaLine(file, stat, buf) != 0) return 6;
  }
  // The "$" is not part of the declared count: a name and three more template lines give "/ 3",
  // those three lines and then "$".
  return wrVdaLine(file, stat, "$") != 0 ? 6 : 0;
}

// The first line reaches column 64 with two reals, so z needs a line of its own.
int wrVdaPoint(FILE* file, VdaRunStat* stat, const VdaPointRec* rec) {
  if (wrVdaLine(file, stat,
                Format("%-8.8s = POINT /     %s, %s,", rec->name, wrVdaReal(rec->x).c_str(),
                       wrVdaReal(rec->y).c_str())
                    .c_str()) != 0 ||
      wrVdaLine(file, stat, ("  " + wrVdaReal(rec->z)).c_str()) != 0)
    return 6;
  ++stat->counters[VDA_CNT_POINT];
  return 0;
}

int wrVdaPset(FILE* file, VdaRunStat* stat, const VdaPsetRec* rec) {
  if (wrVdaLine(file, stat, Format("%-8.8s = PSET / %ld,", rec->name, rec->n).c_str()) != 0)
    return 6;
  for (long i = 0; i < rec->n; ++i) {
    std::string line =
        "  " + wrVdaReal(rec->x[i]) + ", " + wrVdaReal(rec->y[i]) + ", " + wrVdaReal(rec->z[i]);
    if (i + 1 < rec->n) line += ",";
    if (wrVdaLine(file, stat, line.c_str()) != 0) return 6;
  }
  ++stat->counters[VDA_CNT_PSET];
  return 0;
}

// The angles go out as they stand. rdcirc takes those in a file as degrees and expects v1 and v2
// to be perpendicular unit vectors, so the record should hold them that way.
int wrVdaCircle(FILE* file, VdaRunStat* stat, const VdaCircleRec* rec) {
  const std::string lines[] = {Format("%-8.8s = CIRCLE /    %s, %s,", rec->name,
                                      wrVdaReal(rec->cx).c_str(), wrVdaReal(rec->cy).c_str()),
                               "  " + wrVdaReal(rec->cz) + ", " + wrVdaReal(rec->r) + ",",
                               "  " + wrVdaReal(rec->v1[0]) + ", " + wrVdaReal(rec->v1[1]) + ", " +
                                   wrVdaReal(rec->v1[2]) + ",",
                               "  " + wrVdaReal(rec->v2[0]) + ", " + wrVdaReal(rec->v2[1]) + ", " +
                                   wrVdaReal(rec->v2[2]) + ",",
                               "  " + wrVdaReal(rec->alpha1) + ", " + wrVdaReal(rec->alpha2)};
  for (const std::string& l : lines)
    if (wrVdaLine(file, stat, l.c_str()) != 0) return 6;
  ++stat->counters[VDA_CNT_CIRCLE];
  return 0;
}

// With n = 2 and both orders 4 this gives 12 lines: the head, one line of three break values, and
// twice an order line with four lines of coefficients. With n = 0 the single break value ends the
// element and takes no comma.
int wrVdaCurve(FILE* file, VdaRunStat* stat, const VdaCurveRec* rec) {
  if (wrVdaLine(file, stat, Format("%-8.8s = CURVE / %ld,", rec->name, rec->n).c_str()) != 0 ||
      wrVdaReals(file, stat, rec->n + 1, rec->t, rec->n == 0) != 0)
    return 6;
  for (long i = 0; i < rec->n; ++i)
    if (wrVdaLine(file, stat, Format("   %ld,", rec->k[i]).c_str()) != 0 ||
        wrVdaReals(file, stat, 3 * rec->k[i], rec->coef[i], i + 1 == rec->n) != 0)
      return 6;
  ++stat->counters[VDA_CNT_CURVE];
  return 0;
}

// Built like a curve, but with two values per coefficient and the bounds s1 and s2 ahead of the
// segment count.
int wrVdaCons(FILE* file, VdaRunStat* stat, const VdaConsRec* rec) {
  const double bounds[2] = {rec->s1, rec->s2};
  if (wrVdaLine(
          file, stat,
          Format("%-8.8s = CONS / %s, %s,", rec->name, rec->surfName, rec->curveName).c_str()) !=
          0 ||
      wrVdaReals(file, stat, 2, bounds, false) != 0 ||
      wrVdaLine(file, stat, Format("   %ld,", rec->n).c_str()) != 0 ||
      wrVdaReals(file, stat, rec->n + 1, rec->t, rec->n == 0) != 0)
    return 6;
  for (long i = 0; i < rec->n; ++i)
    if (wrVdaLine(file, stat, Format("   %ld,", rec->k[i]).c_str()) != 0 ||
        wrVdaReals(file, stat, 2 * rec->k[i], rec->coef[i], i + 1 == rec->n) != 0)
      return 6;
  ++stat->counters[VDA_CNT_CONS];
  return 0;
}

// ku, kv and coef share the index p, and the patches are written in the order the caller stored
// them. For nu = 2 and nv = 3 there are 6 patches; one with both orders 4 has 48 coefficients on
// 16 lines.
int wrVdaSurf(FILE* file, VdaRunStat* stat, const VdaSurfRec* rec) {
  const long patches = rec->nu * rec->nv;
  if (wrVdaLine(file, stat,
                Format("%-8.8s = SURF / %ld, %ld,", rec->name, rec->nu, rec->nv).c_str()) != 0 ||
      wrVdaReals(file, stat, rec->nu + 1, rec->u, false) != 0 ||
      wrVdaReals(file, stat, rec->nv + 1, rec->v, patches == 0) != 0)
    return 6;
  for (long p = 0; p < patches; ++p)
    if (wrVdaLine(file, stat, Format("   %ld, %ld,", rec->ku[p], rec->kv[p]).c_str()) != 0 ||
        wrVdaReals(file, stat, 3 * rec->ku[p] * rec->kv[p], rec->coef[p], p + 1 == patches) != 0)
      return 6;
  ++stat->counters[VDA_CNT_SURF];
  return 0;
}

int wrVdaFace(FILE* file, VdaRunStat* stat, const VdaFaceRec* rec) {
  if (wrVdaLine(file, stat,
                Format("%-8.8s = FACE / %s, %ld,", rec->name, rec->surfName, rec->m).c_str()) != 0)
    return 6;
  for (long l = 0; l < rec->m; ++l) {
    const VdaFaceLoop& loop = rec->loops[l];
    if (wrVdaLine(file, stat, Format("   %ld,", loop.c).c_str()) != 0) return 6;
    for (long c = 0; c < loop.c; ++c) {
      // The end of an inner loop still needs its comma, because the curve count of the next loop
      // follows.
      const bool last = l + 1 == rec->m && c + 1 == loop.c;
      std::string line = "    " + Padded8(loop.curves[c].consName) + ", " +
                         wrVdaReal(loop.curves[c].w1) + ", " + wrVdaReal(loop.curves[c].w2);
      if (!last) line += ",";
      if (wrVdaLine(file, stat, line.c_str()) != 0) return 6;
    }
  }
  ++stat->counters[VDA_CNT_FACE];
  return 0;
}

int wrVdaGroup(FILE* file, VdaRunStat* stat, const VdaGroupRec* rec) {
  std::string line = Format("%-8.8s = GROUP / %ld,", rec->name, rec->n);
  for (long i = 0; i < rec->n; ++i) {
    std::string piece = std::string(" ") + Format("%.8s", rec->members[i]);
    if (i + 1 < rec->n) piece += ",";
    // The comma is measured with its name, so it cannot fall past column 72. With an 8-character
    // group name and 12 such members, the head takes 22 columns and five members fill the line to
    // 72; the other seven go on the next.
    if (line.size() + piece.size() > 72) {
      if (wrVdaLine(file, stat, line.c_str()) != 0) return 6;
      line = "  ";
    }
    line += piece;
  }
  // Writes the line still being gathered; for n = 0 that is the head alone.
  if (wrVdaLine(file, stat, line.c_str()) != 0) return 6;
  ++stat->counters[VDA_CNT_GROUP];
  return 0;
}

int wrVdaEnd(FILE* file, VdaRunStat* stat, const char* headerName) {
  return wrVdaLine(file, stat, Format("%s = END", headerName).c_str());
}

int wrProtocol(FILE* protocolFile, FILE* protocolTemplate, const VdaRunStat* stat) {
  std::rewind(protocolTemplate);
  char buf[200] = "";
  long total = 0;
  for (long c : stat->counters) total += c;
  for (int line = 1; line <= 37; ++line) {
    char next[200];
    if (std::fgets(next, sizeof next, protocolTemplate) != nullptr)
      std::memcpy(buf, next, sizeof buf);
    std::string text = buf;
    // The line end is taken off before padding and put back unchanged, so a template with CR LF
    // gives a protocol with CR LF.
    std::string eol;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
      eol.insert(eol.begin(), text.back());
      text.pop_back();
    }
    std::string insert;
    int column = 0;
    if (line == 6) {
      insert = stat->date, column = 17;
    } else if (line == 7) {
      insert = stat->time, column = 17;
    } else if (line == 10 || line == 11) {
      insert = (line == 10 ? stat->inputName : stat->outputName).substr(0, 40), column = 17;
    } else {
      // -1 marks a line without a count, as 0 is a count to be printed. The line numbers are tied
      // to the template: a line added or removed there shifts the cases here.
      long value = -1;
      switch (line) {
        case 17:
          value = stat->counters[0];
          break;
        case 18:
          value = stat->counters[1];
          break;
        case 19:
          value = stat->counters[2];
          break;
        case 20:
          value = stat->counters[3];
          break;
        case 21:
          value = stat->counters[4];
          break;
        case 22:
          value = stat->counters[5];
          break;
        case 23:
          value = stat->counters[6];
          break;
        case 24:
          value = stat->counters[7];
          break;
        case 26:
          value = stat->counters[8];
          break;
        case 27:
          value = stat->counters[9];
          break;
        case 28:
          value = stat->counters[10];
          break;
        case 30:
          value = stat->counters[11];
          break;
        case 33:
          value = total;
          break;
        case 36:
          value = stat->lineCount;
          break;
        default:
          break;
      }
      // Ten digits with leading zeros in columns 29 to 38: 42 becomes 0000000042.
      if (value >= 0) insert = Format("%10.10ld", value), column = 29;
    }
    if (column > 0) {
      // A short template line is padded to the patched columns first.
      const std::size_t end = static_cast<std::size_t>(column - 1) + insert.size();
      // Columns count from 1: a date at 17 needs 16 + 10 = 26 characters. The replacement covers
      // just its own length, so template text behind it stays.
      if (text.size() < end) text.resize(end, ' ');
      text.replace(static_cast<std::size_t>(column - 1), insert.size(), insert);
    }
    if (eol.empty()) eol = "\n";
    std::fputs((text + eol).c_str(), protocolFile);
  }
  return 0;
}
