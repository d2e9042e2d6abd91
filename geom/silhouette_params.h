// The three parameter files of the silhouette computation: hidden-line
// settings, the selection of segment kinds and the post-processing
// thresholds.  Each file holds one "key = value" line per key in table
// order; a key that is missing or out of order keeps its default.
#ifndef KORVEL_GEOM_SILHOUETTE_PARAMS_H
#define KORVEL_GEOM_SILHOUETTE_PARAMS_H

#include <cstddef>
#include <string>

// "PHLParameter.txt".
struct PhlParameters {
  double resolution = 0.001;
  double sagResolution = 0.02;
  int selfCalibrate = 1;
  double smoothCosine = 1.0;
  int selfApproxSurface = 1;
};

// "PHLShowSegment.txt"; flags (non-zero: the segments of that kind are kept).
struct PhlShowSegment {
  int inner = 1;
  int outer = 1;
  int visible = 1;
  int hidden = 1;
};

// "CalcSilParameter.txt"; flags are stored as 1 or 0.
struct CalcSilParameters {
  int splitEdges = 1;
  double splitEdgesRayRadius = 0.5;
  double splitEdgesEpsDistanceEndPoints = 0.1;
  double splitEdgesEpsDistanceRay = 0.1;
  int splitEdgesMaxIterations = 10;
  int removeInnerEdges = 1;
  double removeInnerEdgesOffSet = 0.5;
  int removeInnerEdgesNrTestPoints = 3;
  int removeIdenticalEdges = 1;
  double removeIdenticalEdgesTolerance = 0.1;
  int removeIdenticalEdgesNrTestPoints = 3;
  int connectEdges = 1;
  double connectEdgesEpsDistance = 0.1;
  int removeShortEdges = 1;
  double removeShortEdgesMaxLength = 0.5;
};

// The path of a parameter file: "%LOCAL_DIR%/<name>" when a file of that
// name can be read (announced on standard output as "using local parameter
// '<path>'"), else "%KORVEL_RT%/sightlimit/<name>" whether it exists or not.
std::string findSilhouetteParameterFile(const char* name);

// The values of a file's text (size bytes; no terminator needed) over the
// values already in the structure.
void parsePhlParameters(const char* text, std::size_t size, PhlParameters& p);
void parsePhlShowSegment(const char* text, std::size_t size, PhlShowSegment& p);
void parseCalcSilParameters(const char* text, std::size_t size, CalcSilParameters& p);

// Looked up and read afresh: the defaults, then what the file holds.
PhlParameters readPhlParameters();
PhlShowSegment readPhlShowSegment();
CalcSilParameters readCalcSilParameters();

#endif  // KORVEL_GEOM_SILHOUETTE_PARAMS_H
