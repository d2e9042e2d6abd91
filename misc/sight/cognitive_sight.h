// The cognitive sight field: the outline that the sight rays along an
// ellipse of sight directions draw on a plane (a windscreen, a display), and
// the reader of the cognitive settings file, the shared parameter file of
// the sight analyses (tessellation switches, tolerances, viewing ranges and
// the optimal and maximal binocular visual fields as polylines of angles in
// degrees).  Angles are in radians everywhere else.
#ifndef KORVEL_MISC_SIGHT_COGNITIVE_SIGHT_H
#define KORVEL_MISC_SIGHT_COGNITIVE_SIGHT_H

#include <fstream>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/geomtypes.h"

// (horizontal angle, vertical angle)
using tAnglePair = std::pair<double, double>;
using tLongMap = std::map<std::string, long>;
using tDoublesMap = std::map<std::string, std::vector<double>>;
using tPolylineMap = std::map<std::string, std::vector<tAnglePair>>;

class DidezuduSettingsBase {
 public:
  // 0: every entry into the maps given; 1: only the two visual fields.
  enum tDidezuduSettingsReadMode { READ_ALL = 0, READ_VISUAL_FIELDS = 1 };

  static std::string getFileName();
  static long readParameterSettings(tLongMap& longs, tDoublesMap& doubles, tPolylineMap& polylines);
  static long readParameterSettings(tPolylineMap& polylines);
  // The reader itself; a null map reads those entries without storing them.
  static long readParameterSettings(std::istream& file, tDidezuduSettingsReadMode mode,
                                    tPolylineMap& polylines, tLongMap* longs, tDoublesMap* doubles);

  // 0 opened; 1 missing, 2 not readable, 3 opening failed.
  static long openFile(std::ifstream& file);
  static long closeFile(std::ifstream& file);
  static std::string evaluatePath(const std::string& path);
  // 0 readable, 1 missing, 2 not readable.
  static long checkPathForReadPermissions(const std::string& path);

  // Bare values: 0, or −1 when not all were read.
  static long readDouble(std::istream& file, double& a);
  static long read2Doubles(std::istream& file, double& a, double& b);
  static long read3Doubles(std::istream& file, double& a, double& b, double& c);
  static long read4Doubles(std::istream& file, double& a, double& b, double& c, double& d);
  static long readLong(std::istream& file, long& a);
  // Name, equals sign, values: 0, or −1 with an empty name.
  static long readNamedDouble(std::istream& file, std::string& name, double& a);
  static long readNamed2Doubles(std::istream& file, std::string& name, double& a, double& b);
  static long readNamed3Doubles(std::istream& file, std::string& name, double& a, double& b,
                                double& c);
  static long readNamed4Doubles(std::istream& file, std::string& name, double& a, double& b,
                                double& c, double& d);
  static long readNamedLong(std::istream& file, std::string& name, long& a);
  static long readObjectName(std::istream& file, std::string& first, std::string& second);
  static long read2DVertex(std::istream& file, std::string& token, double& x, double& y);
  // 0, −1 on a format error, 10 with fewer than three vertices.
  static long read2DPolyline(std::istream& file, std::string& name,
                             std::vector<tAnglePair>& vertices);
  static long checkTokenName(const std::string& read, const std::string& expected);
};

class DidezuduSightCalc {
 public:
  // 181 pairs around the ellipse (first and last the same direction); 2
  // when a minimum exceeds its maximum.
  static long calculateEllipsePolarAngles(double hmin, double hmax, double vmin, double vmax,
                                          std::vector<tAnglePair>& angles);
  // The settings file's outlines in radians; 4 when the file cannot be
  // read, 5 when the outline is missing or empty.
  static long getOptimalBinocularVisualFieldPolarAngles(std::vector<tAnglePair>& angles);
  static long getMaximumBinocularVisualFieldPolarAngles(std::vector<tAnglePair>& angles);
  // One plane point per pair; 1 with fewer than three pairs, 10 for a ray
  // parallel to the plane, 11 for one lying in it.
  static long calculateSightIntersectionsPoints(const t3DPoint& eye, const t3DPoint& target,
                                                const double eyeFrame[16],
                                                const t3DPoint& planePoint,
                                                const t3DVector& planeNormal,
                                                const std::vector<tAnglePair>& angles,
                                                std::vector<t3DPoint>& points);
  // 1 with the point; 0 parallel; 2 in the plane.
  static int intersect(const t3DPoint& planePoint, const t3DVector& planeNormal,
                       const t3DPoint& linePoint, const t3DVector& lineDirection, t3DPoint& point);
  static t3DVector vector3d(const t3DPoint& p) { return p; }
};

#endif  // KORVEL_MISC_SIGHT_COGNITIVE_SIGHT_H
