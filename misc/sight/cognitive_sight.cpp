#include "misc/sight/cognitive_sight.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/fname.h"
#include "base/memory.h"
#include "misc/sight/sight_geometry.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr std::size_t kMaxNameLength = 99;

enum class Kind { Long, D1, D2, D3, D4 };
struct Entry {
  const char* name;
  Kind kind;
};

const Entry kBefore[] = {
    {"REFLECTION_SMOOTH_POLYGONS", Kind::Long},
    {"REFLECTION_USE_POLYGON_UV_PARAMETERS", Kind::Long},
    {"REFLECTION_USE_PARENT_COLOR_FOR_RESOLVED_OBJECTS", Kind::Long},
    {"REFLECTION_TESSELLATION_SETTINGS", Kind::D3},
    {"DIRECT_VISION_ANALYSIS_SMOOTH_POLYGONS", Kind::Long},
    {"DIRECT_VISION_ANALYSIS_USE_POLYGON_UV_PARAMETERS", Kind::Long},
    {"DIRECT_VISION_ANALYSIS_USE_PARENT_COLOR_FOR_RESOLVED_OBJECTS", Kind::Long},
    {"DIRECT_VISION_ANALYSIS_TESSELLATION_SETTINGS", Kind::D3},
    {"DIRECT_VISION_ANALYSIS_EYE_MINIMUM_DISTANCES", Kind::D2},
    {"DIRECT_VISION_ANALYSIS_SPHERE", Kind::D4},
    {"ACUITY_ANALYSIS_SIGN_HEIGHTS", Kind::D3},
    {"ACUITY_PLANE_OFFSET", Kind::D1},
    {"MINIMUM_VISUAL_RANGE", Kind::D4},
    {"SIGHT_VISUAL_RANGE_STEPS", Kind::Long},
    {"SIGHT_VISUAL_RANGE_FAR_DISTANCE", Kind::D1},
    {"SIGHT_OPTIMAL_VISUAL_RANGE", Kind::D4},
    {"SIGHT_MAXIMAL_VISUAL_RANGE", Kind::D4},
    {"SIGHT_VISUAL_FIELD_FAR_DISTANCE", Kind::D1},
};

const Entry kAfter[] = {
    {"HUD_VIEW_TUNNEL_SAMPLING_FACTOR", Kind::D1},
    {"HUD_INSTALLATION_SPACE_ROTATION_ANGLES", Kind::D2},
    {"HUD_INSTALLATION_SPACE_CUBOID_OFFSETS", Kind::D3},
    {"HUD_INSTALLATION_SPACE_CUBOID_X_FACTOR", Kind::D1},
    {"HUD_INSTALLATION_SPACE_LCD_DEFAULT_HEIGHT", Kind::D1},
    {"VISION_MOTION_ANALYSIS_ANGLE_SIZE", Kind::D1},
    {"VISION_MOTION_ANALYSIS_ISOCRONES_MAX_ANGLE", Kind::D1},
    {"OUTER_SIGHT_FIELD_SMOOTH_POLYGONS", Kind::Long},
    {"OUTER_SIGHT_FIELD_TESSELLATION_SETTINGS", Kind::D3},
    {"OUTER_SIGHT_RATING_SMOOTH_POLYGONS", Kind::Long},
    {"OUTER_SIGHT_RATING_TESSELLATION_SETTINGS", Kind::D3},
    {"OPTICAL_RESOLUTION_SMOOTH_POLYGONS", Kind::Long},
    {"OPTICAL_RESOLUTION_STEP_SIZE", Kind::D1},
    {"OPTICAL_RESOLUTION_EPSILONS", Kind::D2},
    {"TRAFFIC_SCENERY_NONE_SPECIFIED_ROAD_OFFSET", Kind::D1},
    {"DRIVEWAY_DELTAS", Kind::D3},
};

const char kOptimal[] = "SIGHT_OPTIMAL_VISUAL_FIELD";
const char kMaximal[] = "SIGHT_MAXIMAL_VISUAL_FIELD";

bool token(std::istream& in, std::string& t) { return static_cast<bool>(in >> t); }

// Entry name and equals sign.
long nameAndEquals(std::istream& in, std::string& name) {
  std::string eq;
  if (!token(in, name) || name.size() > kMaxNameLength || !token(in, eq) || eq != "=") {
    name.clear();
    return -1;
  }
  return 0;
}

long readEntry(std::istream& in, const Entry& e, tLongMap* longs, tDoublesMap* doubles) {
  std::string name;
  long code = 0;
  std::vector<double> v(4, 0.0);
  long whole = 0;
  switch (e.kind) {
    case Kind::Long:
      code = DidezuduSettingsBase::readNamedLong(in, name, whole);
      break;
    case Kind::D1:
      code = DidezuduSettingsBase::readNamedDouble(in, name, v[0]);
      break;
    case Kind::D2:
      code = DidezuduSettingsBase::readNamed2Doubles(in, name, v[0], v[1]);
      break;
    case Kind::D3:
      code = DidezuduSettingsBase::readNamed3Doubles(in, name, v[0], v[1], v[2]);
      break;
    case Kind::D4:
      code = DidezuduSettingsBase::readNamed4Doubles(in, name, v[0], v[1], v[2], v[3]);
      break;
  }
  if (code != 0) return code;
  if (DidezuduSettingsBase::checkTokenName(name, e.name) != 0) return -1;
  if (e.kind == Kind::Long) {
    if (longs) (*longs)[name] = whole;
  } else if (doubles) {
    const std::size_t n = e.kind == Kind::D1   ? 1
                          : e.kind == Kind::D2 ? 2
                          : e.kind == Kind::D3 ? 3
                                               : 4;
    v.resize(n);
    (*doubles)[name] = v;
  }
  return 0;
}

}  // namespace

std::string DidezuduSettingsBase::getFileName() {
  return evaluatePath("%KORVEL_RT%/cognitive/KVLCognitiveSettings.dat");
}

std::string DidezuduSettingsBase::evaluatePath(const std::string& path) {
  if (path.empty()) return path;
  char buffer[4096];
  if (path.size() >= sizeof buffer) return path;
  std::strcpy(buffer, path.c_str());
  if (FlnEvaluatePath(buffer, sizeof buffer) != 0) return path;
  return buffer;
}

long DidezuduSettingsBase::checkPathForReadPermissions(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 1;
  return access(path.c_str(), R_OK) == 0 ? 0 : 2;
}

long DidezuduSettingsBase::openFile(std::ifstream& file) {
  const std::string path = getFileName();
  const long check = checkPathForReadPermissions(path);
  if (check != 0) return check;
  file.open(path);
  return file.is_open() ? 0 : 3;
}

long DidezuduSettingsBase::closeFile(std::ifstream& file) {
  file.close();
  return 0;
}

long DidezuduSettingsBase::readParameterSettings(tLongMap& longs, tDoublesMap& doubles,
                                                 tPolylineMap& polylines) {
  std::ifstream file;
  const long code = openFile(file);
  if (code != 0) return code;
  const long result = readParameterSettings(file, READ_ALL, polylines, &longs, &doubles);
  closeFile(file);
  return result;
}

long DidezuduSettingsBase::readParameterSettings(tPolylineMap& polylines) {
  std::ifstream file;
  const long code = openFile(file);
  if (code != 0) return code;
  const long result = readParameterSettings(file, READ_VISUAL_FIELDS, polylines, nullptr, nullptr);
  closeFile(file);
  return result;
}

long DidezuduSettingsBase::readParameterSettings(std::istream& file, tDidezuduSettingsReadMode mode,
                                                 tPolylineMap& polylines, tLongMap* longs,
                                                 tDoublesMap* doubles) {
  const bool all = mode == READ_ALL;
  for (const Entry& e : kBefore) {
    const long code = readEntry(file, e, all ? longs : nullptr, all ? doubles : nullptr);
    if (code != 0) return code;
  }
  long count = 0;
  if (readLong(file, count) != 0) return -1;
  bool optimal = false, maximal = false;
  for (long i = 0; i < count; ++i) {
    std::string name;
    std::vector<tAnglePair> vertices;
    const long code = read2DPolyline(file, name, vertices);
    if (code != 0) return code;
    if (all) {
      polylines[name] = std::move(vertices);
    } else if (name == kOptimal || name == kMaximal) {
      (name == kOptimal ? optimal : maximal) = true;
      polylines[name] = std::move(vertices);
      if (optimal && maximal) return 0;
    }
  }
  for (const Entry& e : kAfter) {
    const long code = readEntry(file, e, all ? longs : nullptr, all ? doubles : nullptr);
    if (code != 0) return code;
  }
  return 0;
}

long DidezuduSettingsBase::readDouble(std::istream& f, double& a) { return (f >> a) ? 0 : -1; }
long DidezuduSettingsBase::read2Doubles(std::istream& f, double& a, double& b) {
  return (f >> a >> b) ? 0 : -1;
}
long DidezuduSettingsBase::read3Doubles(std::istream& f, double& a, double& b, double& c) {
  return (f >> a >> b >> c) ? 0 : -1;
}
long DidezuduSettingsBase::read4Doubles(std::istream& f, double& a, double& b, double& c,
                                        double& d) {
  return (f >> a >> b >> c >> d) ? 0 : -1;
}
long DidezuduSettingsBase::readLong(std::istream& f, long& a) { return (f >> a) ? 0 : -1; }

long DidezuduSettingsBase::readNamedDouble(std::istream& f, std::string& name, double& a) {
  if (nameAndEquals(f, name) != 0 || readDouble(f, a) != 0) return name.clear(), -1;
  return 0;
}
long DidezuduSettingsBase::readNamed2Doubles(std::istream& f, std::string& name, double& a,
                                             double& b) {
  if (nameAndEquals(f, name) != 0 || read2Doubles(f, a, b) != 0) return name.clear(), -1;
  return 0;
}
long DidezuduSettingsBase::readNamed3Doubles(std::istream& f, std::string& name, double& a,
                                             double& b, double& c) {
  if (nameAndEquals(f, name) != 0 || read3Doubles(f, a, b, c) != 0) return name.clear(), -1;
  return 0;
}
long DidezuduSettingsBase::readNamed4Doubles(std::istream& f, std::string& name, double& a,
                                             double& b, double& c, double& d) {
  if (nameAndEquals(f, name) != 0 || read4Doubles(f, a, b, c, d) != 0) return name.clear(), -1;
  return 0;
}
long DidezuduSettingsBase::readNamedLong(std::istream& f, std::string& name, long& a) {
  if (nameAndEquals(f, name) != 0 || readLong(f, a) != 0) return name.clear(), -1;
  return 0;
}

long DidezuduSettingsBase::readObjectName(std::istream& f, std::string& first,
                                          std::string& second) {
  return (token(f, first) && token(f, second)) ? 0 : -1;
}

long DidezuduSettingsBase::read2DVertex(std::istream& f, std::string& t, double& x, double& y) {
  return (token(f, t) && (f >> x >> y)) ? 0 : -1;
}

long DidezuduSettingsBase::read2DPolyline(std::istream& f, std::string& name,
                                          std::vector<tAnglePair>& vertices) {
  vertices.clear();
  std::string c;
  if (readObjectName(f, c, name) != 0 || c != "c") return -1;
  long n = 0;
  if (readLong(f, n) != 0) return -1;
  if (n < 3) return 10;
  // The count comes from the file: vertices are appended as they are read.
  for (long i = 0; i < n; ++i) {
    std::string v;
    double x = 0, y = 0;
    if (read2DVertex(f, v, x, y) != 0 || v != "v") return -1;
    vertices.emplace_back(x, y);
  }
  return 0;
}

long DidezuduSettingsBase::checkTokenName(const std::string& read, const std::string& expected) {
  return read == expected ? 0 : -1;
}

long DidezuduSightCalc::calculateEllipsePolarAngles(double hmin, double hmax, double vmin,
                                                    double vmax, std::vector<tAnglePair>& angles) {
  angles.clear();
  if (hmin > hmax || vmin > vmax) return 2;
  const double mh = (hmin + hmax) / 2, mv = (vmin + vmax) / 2;
  const double rh = (std::tan(hmax - mh) - std::tan(hmin - mh)) / 2;
  const double rv = (std::tan(vmax - mv) - std::tan(vmin - mv)) / 2;
  const double ch = rh + std::tan(hmin - mh), cv = rv + std::tan(vmin - mv);
  angles.reserve(181);
  for (int i = 0; i <= 180; ++i) {
    const double theta = i * 0.03490658503988659;
    const double x = rh * std::cos(theta) + ch, y = rv * std::sin(theta) + cv;
    const double len = std::sqrt(1 + x * x + y * y);
    const double dy = x / len, dz = y / len;
    const double h = std::asin(-dy);
    angles.emplace_back(h + mh, std::asin(dz / std::cos(h)) + mv);
  }
  return 0;
}

namespace {

tPolylineMap& polylineCache() {
  static auto* cache = new tPolylineMap;  // lives to the end of the process
  return *cache;
}

long visualField(const char* name, std::vector<tAnglePair>& angles) {
  angles.clear();
  tPolylineMap& cache = polylineCache();
  if (cache.empty() && DidezuduSettingsBase::readParameterSettings(cache) != 0) {
    cache.clear();
    return 4;
  }
  auto it = cache.find(name);
  if (it == cache.end() || it->second.empty()) return 5;
  for (const tAnglePair& p : it->second)
    angles.emplace_back(p.first * kPi / 180, p.second * kPi / 180);
  return 0;
}

}  // namespace

long DidezuduSightCalc::getOptimalBinocularVisualFieldPolarAngles(std::vector<tAnglePair>& angles) {
  return visualField(kOptimal, angles);
}

long DidezuduSightCalc::getMaximumBinocularVisualFieldPolarAngles(std::vector<tAnglePair>& angles) {
  return visualField(kMaximal, angles);
}

int DidezuduSightCalc::intersect(const t3DPoint& p, const t3DVector& n, const t3DPoint& q,
                                 const t3DVector& d, t3DPoint& point) {
  const double nd = n.x * d.x + n.y * d.y + n.z * d.z;
  const double np = n.x * p.x + n.y * p.y + n.z * p.z;
  const double nq = n.x * q.x + n.y * q.y + n.z * q.z;
  if (nd == 0) return nq == np ? 2 : 0;
  const double t = (np - nq) / nd;
  point = {q.x + t * d.x, q.y + t * d.y, q.z + t * d.z};
  return 1;
}

namespace {
t3DVector normalised(t3DVector v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l > 0) v = {v.x / l, v.y / l, v.z / l};
  return v;
}
}  // namespace

long DidezuduSightCalc::calculateSightIntersectionsPoints(
    const t3DPoint& eye, const t3DPoint& /*target*/, const double m[16], const t3DPoint& planePoint,
    const t3DVector& planeNormal, const std::vector<tAnglePair>& angles,
    std::vector<t3DPoint>& points) {
  points.clear();
  if (angles.size() < 3) return 1;
  points.reserve(angles.size());
  for (const tAnglePair& a : angles) {
    const double h = a.first, v = a.second;
    const t3DVector local =
        normalised({std::cos(v) * std::cos(h), -std::sin(h), std::cos(h) * std::sin(v)});
    const t3DVector d = normalised({m[0] * local.x + m[1] * local.y + m[2] * local.z,
                                    m[4] * local.x + m[5] * local.y + m[6] * local.z,
                                    m[8] * local.x + m[9] * local.y + m[10] * local.z});
    t3DPoint p{};
    const int r = intersect(planePoint, planeNormal, eye, d, p);
    if (r == 0) return 10;
    if (r == 2) return 11;
    points.push_back(p);
  }
  return 0;
}

extern "C" int DOVA_ComputeOptVisualField(const t3DPoint* eye, const t3DPoint* target,
                                          const t3DVector* up, const t3DPoint* planePoint,
                                          const t3DVector* planeNormal, double hmin, double hmax,
                                          double vmin, double vmax, int* count, t3DPoint** points) {
  if (!eye || !target || !up || !planePoint || !planeNormal || !count || !points) return 3;
  *count = 0;
  *points = nullptr;
  std::vector<tAnglePair> angles;
  long code = DidezuduSightCalc::calculateEllipsePolarAngles(hmin, hmax, vmin, vmax, angles);
  if (code != 0) return static_cast<int>(code);
  const t3DVector v = normalised({target->x - eye->x, target->y - eye->y, target->z - eye->z});
  const t3DVector l =
      normalised({v.y * up->z - v.z * up->y, v.z * up->x - v.x * up->z, v.x * up->y - v.y * up->x});
  // Columns v, −l and the up vector as given; no translation.
  const double frame[16] = {v.x, -l.x, up->x, 0, v.y, -l.y, up->y, 0,
                            v.z, -l.z, up->z, 0, 0,   0,    0,     1};
  std::vector<t3DPoint> result;
  code = DidezuduSightCalc::calculateSightIntersectionsPoints(*eye, *target, frame, *planePoint,
                                                              *planeNormal, angles, result);
  if (code != 0) return static_cast<int>(code);
  if (!result.empty()) {
    auto* block = static_cast<t3DPoint*>(
        MemAllocF2(result.size() * sizeof(t3DPoint), "DidezuduSightCalc.cxx", __LINE__));
    if (!block) return 20;
    std::memcpy(block, result.data(), result.size() * sizeof(t3DPoint));
    *points = block;
    *count = static_cast<int>(result.size());
  }
  return 0;
}

extern "C" int DOVA_ComputeMaxVisualField(const t3DPoint* eye, const t3DPoint* target,
                                          const t3DVector* up, const t3DPoint* planePoint,
                                          const t3DVector* planeNormal, double hmin, double hmax,
                                          double vmin, double vmax, int* count, t3DPoint** points) {
  return DOVA_ComputeOptVisualField(eye, target, up, planePoint, planeNormal, hmin, hmax, vmin,
                                    vmax, count, points);
}

extern "C" int DOVA_DestroyPoints(t3DPoint** points) {
  if (!points) return 3;
  if (*points) MemFreeF2(reinterpret_cast<void**>(points), "DidezuduSightCalc.cxx", __LINE__);
  *points = nullptr;
  return 0;
}
