// The VDA-FS 2.0 writer of the converter vdawriter: fixed 80-column lines
// (72 columns of text and an eight-digit sequence number), the real number
// form, the header section from a template, the element records, the END
// line and the protocol filled from a template.
//
// Every writer takes the output file, the run statistics and one filled
// record, writes whole lines and returns 0, or 6 when a line cannot be
// written (the element's counter then stays as it was).
#ifndef KORVEL_GEOM_VDA_MAIN_VDAWRITE_H
#define KORVEL_GEOM_VDA_MAIN_VDAWRITE_H

#include <cstdio>
#include <string>

// Run statistics: start date and time, the file names (name and
// extension), the written elements per kind and the written lines.
struct VdaRunStat {
  char date[11];
  char time[9];
  std::string inputName;
  std::string outputName;
  // 0 POINT, 1 PSET, 2 (never), 3 CIRCLE, 4 CURVE, 5 SURF, 6 CONS, 7 FACE,
  // 8 GROUP, 9-11 (never).
  long counters[12];
  long lineCount;
};

enum VdaCounter {
  VDA_CNT_POINT = 0,
  VDA_CNT_PSET = 1,
  VDA_CNT_CIRCLE = 3,
  VDA_CNT_CURVE = 4,
  VDA_CNT_SURF = 5,
  VDA_CNT_CONS = 6,
  VDA_CNT_FACE = 7,
  VDA_CNT_GROUP = 8
};

// Fills the statistics: the current local date and time, the name and
// extension of both paths, every count 0.
void initRunStat(VdaRunStat* stat, const char* inputPath, const char* outputPath);

// The process-wide line sequence number (0 at the start, +10 per line).
long vdaSequenceNumber();
void vdaResetSequenceNumber();

struct VdaPointRec {
  char name[9];
  double x, y, z;
};
struct VdaPsetRec {
  char name[9];
  long n;
  double *x, *y, *z;
};
struct VdaCircleRec {
  char name[9];
  double cx, cy, cz, r;
  double v1[3], v2[3];
  double alpha1, alpha2;
};
struct VdaCurveRec {
  char name[9];
  long n;
  double* t;      // n + 1
  long* k;        // n
  double** coef;  // n arrays of 3 k[i]
};
struct VdaConsRec {
  char name[9];
  char surfName[9];
  char curveName[9];
  double s1, s2;
  long n;
  double* t;
  long* k;
  double** coef;  // n arrays of 2 k[i]
};
struct VdaSurfRec {
  char name[9];
  long nu, nv;
  double* u;  // nu + 1
  double* v;  // nv + 1
  long* ku;   // nu nv
  long* kv;
  double** coef;  // nu nv arrays of 3 ku kv
};
struct VdaFaceCurve {
  char consName[9];
  double w1, w2;
};
struct VdaFaceLoop {
  long c;
  VdaFaceCurve* curves;
};
struct VdaFaceRec {
  char name[9];
  char surfName[9];
  long m;
  VdaFaceLoop* loops;
};
struct VdaGroupRec {
  char name[9];
  long n;
  char (*members)[9];
};

// One line: text cut or padded to 72, the sequence number ("%8.8ld"), a
// line feed.  0, or 6 when the write fails.
int wrVdaLine(FILE* file, VdaRunStat* stat, const char* text);
// The text of one real: 19 characters (20 with a three-digit exponent),
// "NAN" for a value that is not finite.
std::string wrVdaReal(double value);
// Numbers three to a line, every line ending with "," except the last one
// when lastInElement is set.
int wrVdaReals(FILE* file, VdaRunStat* stat, long count, const double* values, bool lastInElement);
// The header section from the template; *headerName receives the name the
// END line repeats.  0; 5 when the template ends before its own count (an
// empty template: no "$" line); 6 on a write failure.
int wrVdaHeader(FILE* file, VdaRunStat* stat, FILE* headerTemplate, std::string* headerName);
int wrVdaPoint(FILE* file, VdaRunStat* stat, const VdaPointRec* rec);
int wrVdaPset(FILE* file, VdaRunStat* stat, const VdaPsetRec* rec);
int wrVdaCircle(FILE* file, VdaRunStat* stat, const VdaCircleRec* rec);
int wrVdaCurve(FILE* file, VdaRunStat* stat, const VdaCurveRec* rec);
int wrVdaCons(FILE* file, VdaRunStat* stat, const VdaConsRec* rec);
int wrVdaSurf(FILE* file, VdaRunStat* stat, const VdaSurfRec* rec);
int wrVdaFace(FILE* file, VdaRunStat* stat, const VdaFaceRec* rec);
int wrVdaGroup(FILE* file, VdaRunStat* stat, const VdaGroupRec* rec);
int wrVdaEnd(FILE* file, VdaRunStat* stat, const char* headerName);
// The protocol from its template (37 lines; dates, names and counts put in
// at fixed columns, a short line first padded with blanks to them).
// Always 0.
int wrProtocol(FILE* protocolFile, FILE* protocolTemplate, const VdaRunStat* stat);

// Copies at most 8 characters of the name into an element name.
void vdaSetName(char dest[9], const char* name);

#endif  // KORVEL_GEOM_VDA_MAIN_VDAWRITE_H
