// Seat stiffness: the point models of back and cushion, the cushion
// regression model, the measurement tables they are fitted to, the stiffness
// blocks of the seat definition file, the stiffness library and the protocol
// templates.  Functions return 0 or the number of a message.
//
// The back and cushion point models and the cushion regression model, the
// measurement tables (back, cushion, origin) from the CSV reader, the
// least-squares fits, the stiffness blocks of the seat definition file (grid
// sizes above 10,000 points or degrees outside 1–10 refused before anything is
// allocated), the library "configuration.csv", the protocol template copy
// (".xls" appended once, owner write added) and the calibration parameter
// file.
#ifndef KORVEL_APP_VEHICLE_SEATSTIFFNESS_H
#define KORVEL_APP_VEHICLE_SEATSTIFFNESS_H

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/kfmsrecords.h"
#include "base/geomtypes.h"

// One library entry (configuration.csv).
// A library entry is the shell's `SeatStiffnessEntry` (kfmsrecords.h).

struct SeatStiffnessPoint {
  t3DPoint unloadPosition;
  t3DPoint worldPosition;
  std::vector<double> coefficients;  // `degree` of them
};

// Point model: a grid of points, each with a polynomial from pressure to
// indentation depth.
struct SeatPartStiffness {
  int defined = 0;
  std::string identifier = "---";
  int rows = 0;
  int cols = 0;
  int degree = 0;
  std::vector<std::vector<SeatStiffnessPoint>> points;  // rows × cols
  double maxPressure = 0.0;
  int calibrated = 0;
  double angle = 0.0;
};

// Cushion regression model: element 0 the sinking, element 1 the pan angle.
struct SeatCushionOriginStiffness {
  int defined = 0;
  std::string identifier = "[]";
  double c[2] = {0, 0}, cx[2] = {0, 0}, cy[2] = {0, 0}, cxx[2] = {0, 0}, cyy[2] = {0, 0},
         cxxx[2] = {0, 0}, cyyy[2] = {0, 0};
  double minPressure[2] = {0, 0};
  double maxPressure[2] = {0, 0};
  double vpmThighLength = 0.0;
  int calibrated = 0;
  double seatCushionAngle = 0.0;
  double panAngle = 0.0;
};

struct SeatStiffnessMeasuredPoint {
  t3DPoint unloaded;
  std::vector<t3DPoint> loaded;  // loadCount of them
};

struct SeatStiffnessMeasurement {
  int defined = 0;
  std::string identifier;
  int referencePointsDefined = 0;
  t3DPoint pointS1{0, 0, 0};
  t3DPoint pointW1{0, 0, 0};
  int angleDefined = 0;
  double angle = 0.0;
  double referencePressureArea = 100.0;
  int loadCount = 0;
  std::vector<double> loads;
  int rows = 0;
  int cols = 0;
  std::vector<std::vector<SeatStiffnessMeasuredPoint>> points;
};

struct SeatCushionOriginCase {
  std::string name;
  t3DPoint p1, p2, p3, p4;
  double load1, load2;
};

struct SeatCushionOriginMeasurement {
  std::string identifier;
  int defined = 0;
  t3DPoint referencePosition{0, 0, 0};
  t3DPoint pointS1{0, 0, 0};
  t3DPoint pointW1{0, 0, 0};
  int angleDefined = 0;
  double angle = 0.0;
  int caseCount = 0;
  std::vector<SeatCushionOriginCase> cases;
};

struct SeatCalibrationParameters {
  double offset = 0.0;
  int maxIteration = 0;
  double stopEpsDistance = 0.0;
  double stopEpsAngle = 0.0;
  int withUpdate = 0;
};

// The module's records (the models and measurements of the running program).
struct SeatStiffnessState {
  SeatPartStiffness back;
  SeatPartStiffness cushion;
  SeatCushionOriginStiffness cushionOrigin;
  SeatStiffnessMeasurement backMeasurement;
  SeatStiffnessMeasurement cushionMeasurement;
  SeatCushionOriginMeasurement originMeasurement;
};

extern "C" {

// 0 regression cushion model, 1 back, 2 point cushion model: 1043/1044 not
// defined, 1049/1050 not calibrated, else 0.
int KV_SeatStiffnessStatus(int kind);

// Measurement tables from the table loaded in the CSV reader.
int KV_ReadSeatStiffnessMeasurement(SeatStiffnessMeasurement* measurement, int kind);
int KV_ReadCushionOriginMeasurement(SeatCushionOriginMeasurement* measurement);

int KV_FitSeatPartStiffness(SeatPartStiffness* model, const SeatStiffnessMeasurement* measurement);
int KV_FitCushionOriginStiffness(const SeatCushionOriginMeasurement* measurement,
                                 SeatCushionOriginStiffness* model, double a, double b, double w);

// Free functions (reset the records as the models expect).
void KV_FreeSeatPartStiffness(SeatPartStiffness* model);
void KV_FreeSeatStiffnessMeasurement(SeatStiffnessMeasurement* measurement);
void KV_FreeCushionOriginMeasurement(SeatCushionOriginMeasurement* measurement);

// One stiffness block of the seat definition file from the module's models:
// kind 0 regression cushion, 1 back, 2 point cushion; 903 for a null file or
// another kind.
int KV_WriteCushionStiffness(std::FILE* file, int kind, const char* key);
// Reads the block of that kind into the module's models; 903 null file, 23
// another kind, 1 or 23 for a malformed block.  `identifier` receives the
// model's identifier.
int KV_ReadCushionStiffness(std::FILE* file, int kind, int* keyKind, char* key,
                            std::string* identifier);

// Reads the library "configuration.csv" under the run-time directory.
int KV_InitSeatStiffnessLibrary();
// Copies the protocol template of `kind` to `path` (".xls" appended once).
int KV_SeatStiffnessCopyTemplate(int kind, const char* path);
int KV_ReadCalibrationParameters(SeatCalibrationParameters* parameters);

// The grid of the back's or the cushion's point model on the current seat:
// every worldPosition = T(c)·Ry(angle − model angle)·T(−c)·F·unloadPosition
// with F the seat frame of origin c and points p, q.  0.
int KV_SetSeatBackCoordSys(t3DPoint p, t3DPoint q, t3DPoint c, double angle);
int KV_SetSeatCushionCoordSys(t3DPoint p, t3DPoint q, t3DPoint c, double angle);
// The upholstery's indentation at a point under a pressure (below 0 as 0),
// interpolated in the grid triangle nearest to the point: part 0 the back,
// 1 the cushion.  0, 1044 when the part's model is not defined, 903 for
// another part.
int KV_CalcSeatPenetration(int part, t3DPoint point, double pressure, double* depth);
// The cushion's sinking and pan angle under the buttock load load1 and the
// thigh load load2 from the regression model, with vpm the five body
// dimensions (hip width, thigh width, hip height, thigh height, thigh
// length), the heights c and d and the seat's current cushion and pan
// angles.  *clamped is 1 when a pressure or the angle's sine was limited.
// 0, or 1043 when the model is not defined.
int KV_CalcSeatCushionSinking(double load1, double load2, const double* vpm, double c, double d,
                              double cushionAngle, double panAngle, double* sinking,
                              double* angle, int* clamped);

// Frees every model and measurement ("new"), then tells the windows.
void KV_SeatStiffnessNew();
// The windows' part of "new" (emptied windows, markers gone); null: none.
void KV_SeatStiffnessSetNewHook(void (*hook)());
}

// The module's records.
SeatStiffnessState& KV_SeatStiffnessState();

// Block readers and writers on given records (the seat definition file reads
// into records and takes them over only when the whole file read).
int KV_WriteSeatPartStiffnessBlock(std::FILE* file, const char* part,
                                   const SeatPartStiffness& model, const char* key);
int KV_WriteCushionOriginBlock(std::FILE* file, const SeatCushionOriginStiffness& model,
                               const char* key);
int KV_ReadSeatPartStiffness(std::FILE* file, const char* part, SeatPartStiffness* model,
                             char* key);
int KV_ReadCushionOriginBlock(std::FILE* file, SeatCushionOriginStiffness* model, char* key);

// The library lists; `german` picks the name and identifier columns.
int KV_ReadSeatStiffnessLibrary(const char* path, bool german,
                                std::vector<SeatStiffnessEntry>* backrest,
                                std::vector<SeatStiffnessEntry>* cushion);
const std::vector<SeatStiffnessEntry>& KV_SeatStiffnessLibrary(int cushion);

// The template copy with an explicit template path and answer to "replace?".
int KV_SeatStiffnessCopyFile(const char* templ, const char* path, bool replace);

// Polynomial of the regression model (0 when not defined).
double KV_CushionOriginValue(const SeatCushionOriginStiffness& model, int element, double x,
                             double y);

#endif  // KORVEL_APP_VEHICLE_SEATSTIFFNESS_H
