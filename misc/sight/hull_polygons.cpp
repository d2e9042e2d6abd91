#include "misc/sight/hull_polygons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/fname.h"
#include "base/memory.h"

namespace {

constexpr double kScale = 1e6;  // Clipper's integer grid: 1e-6 mm

t3DVector add(const t3DVector& a, const t3DVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
t3DVector sub(const t3DVector& a, const t3DVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
t3DVector scale(const t3DVector& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const t3DVector& a, const t3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DVector cross(const t3DVector& a, const t3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const t3DVector& a) { return std::sqrt(dot(a, a)); }
t3DVector normalised(const t3DVector& a) {
  const double l = length(a);
  return l > 0 ? scale(a, 1 / l) : a;
}

std::string expanded(const std::string& path) {
  char buffer[4096];
  if (path.size() >= sizeof buffer) return "";
  std::strcpy(buffer, path.c_str());
  return FlnEvaluatePath(buffer, sizeof buffer) == 0 ? buffer : "";
}

// The rings' plane: translate the first point to the origin, then turn the
// normal onto the z axis.
struct PlaneFrame {
  t3DPoint origin;
  double r[9];  // row-major rotation
  t3DPoint to(const t3DPoint& p) const {
    const t3DVector d = sub(p, origin);
    return {r[0] * d.x + r[1] * d.y + r[2] * d.z, r[3] * d.x + r[4] * d.y + r[5] * d.z,
            r[6] * d.x + r[7] * d.y + r[8] * d.z};
  }
  t3DPoint from(const t3DPoint& q) const {
    return add(origin, {r[0] * q.x + r[3] * q.y + r[6] * q.z, r[1] * q.x + r[4] * q.y + r[7] * q.z,
                        r[2] * q.x + r[5] * q.y + r[8] * q.z});
  }
};

PlaneFrame frameOf(const t3DPoint& origin, const t3DVector& normal) {
  PlaneFrame f{origin, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const t3DVector n = normalised(normal);
  const t3DVector z{0, 0, 1};
  const t3DVector axis = cross(n, z);
  const double s = length(axis), c = dot(n, z);
  if (s < 1e-15) {
    if (c < 0) {  // half a turn about x
      const double flip[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
      std::copy(flip, flip + 9, f.r);
    }
    return f;
  }
  const t3DVector a = scale(axis, 1 / s);
  const double k = 1 - c;
  const double r[9] = {c + a.x * a.x * k,       a.x * a.y * k - a.z * s, a.x * a.z * k + a.y * s,
                       a.y * a.x * k + a.z * s, c + a.y * a.y * k,       a.y * a.z * k - a.x * s,
                       a.z * a.x * k - a.y * s, a.z * a.y * k + a.x * s, c + a.z * a.z * k};
  std::copy(r, r + 9, f.r);
  return f;
}

ClipperLib::Path toPath(const std::vector<t3DPoint>& ring, const PlaneFrame& f) {
  ClipperLib::Path path;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    const t3DPoint q = f.to(ring[i]);
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(q.x * kScale)),
                      static_cast<ClipperLib::cInt>(std::llround(q.y * kScale)));
  }
  return path;
}

// Opens a debug file of fixed name only as the user's own regular file,
// never through a symbolic link.
void writeDebugPolygon(const std::string& name, const ClipperLib::Paths& paths) {
  const char* temp = std::getenv("TEMP");
  if (!temp || !*temp) temp = std::getenv("TMPDIR");
  const std::string path = std::string(temp && *temp ? temp : "/tmp") + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      ftruncate(fd, 0) != 0) {
    close(fd);
    return;
  }
  std::ostringstream out;
  out << paths.size() << "\n";
  for (const ClipperLib::Path& p : paths) {
    out << p.size() << "\n";
    for (const ClipperLib::IntPoint& q : p)
      out << static_cast<double>(q.X) / kScale << " " << static_cast<double>(q.Y) / kScale << "\n";
  }
  const std::string text = out.str();
  const ssize_t written = write(fd, text.data(), text.size());
  (void)written;
  close(fd);
}

}  // namespace

HullPolygons::HullPolygons() { readParameter(); }

void HullPolygons::readParameter() {
  const std::string name = "HullPolygonsParameter.txt";
  std::ifstream in;
  const std::string local = expanded("%LOCAL_DIR%/");
  if (!local.empty()) {
    in.open(local + name);
    if (in.is_open())
      std::cout << "using local HullPolygons-Parameter file\n\n" << local + name << "\n\n";
  }
  if (!in.is_open()) {
    const std::string runtime = expanded("%KORVEL_RT%/hullpolygons/");
    if (!runtime.empty()) in.open(runtime + name);
  }
  if (in.is_open()) {
    readParameter(in);
  } else {
    std::istringstream none;
    readParameter(none);
  }
}

void HullPolygons::readParameter(std::istream& in) {
  epsClosed_ = 0.001;
  epsIdenticalEdges_ = 0.01;
  epsBoundingBoxTest_ = 0.00001;
  epsSmallEdges_ = 0.001;
  epsInnerEdge_ = 0.001;
  epsCollectEdges_ = 0.1;
  epsPointInPolygonTest_ = 0.0000001;
  epsSplitEdges_ = 0.00001;
  epsIdenticalPoints_ = 0;
  algorithm_ = 0;
  deleteIdenticalEdges_ = deleteSmallEdges_ = splitEdges_ = deleteInnerEdges_ = collectEdges_ =
      true;
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  auto number = [](const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
  };
  struct Tolerance {
    const char* key;
    double* value;
  };
  const Tolerance tolerances[] = {
      {"epsClosed", &epsClosed_},
      {"epsIdenticalEdges", &epsIdenticalEdges_},
      {"epsBoundingBoxTest", &epsBoundingBoxTest_},
      {"epsSmallEdges", &epsSmallEdges_},
      {"epsInnerEdge", &epsInnerEdge_},
      {"epsCollectEdges", &epsCollectEdges_},
      {"epsPointInPolygonTest", &epsPointInPolygonTest_},
      {"epsSplitEdges", &epsSplitEdges_},
      {"epsIdenticalPoints", &epsIdenticalPoints_},
  };
  struct Switch {
    const char* key;
    bool* value;
  };
  const Switch switches[] = {
      {"deleteIdenticalEdges", &deleteIdenticalEdges_},
      {"deleteSmallEdges", &deleteSmallEdges_},
      {"splitEdges", &splitEdges_},
      {"deleteInnerEdges", &deleteInnerEdges_},
      {"collectEdges", &collectEdges_},
  };
  for (std::size_t i = 0; i < tokens.size();) {
    const std::string& word = tokens[i];
    double value = 0;
    std::size_t used = 0;
    if (word.size() <= 51 && word.find('=') == std::string::npos && i + 1 < tokens.size()) {
      const std::string& next = tokens[i + 1];
      if (next == "=" && i + 2 < tokens.size() && number(tokens[i + 2], value))
        used = 3;
      else if (next.size() > 1 && next[0] == '=' && number(next.substr(1), value))
        used = 2;
    }
    if (!used) {
      ++i;
      continue;
    }
    i += used;
    for (const Tolerance& t : tolerances)
      if (word == t.key) *t.value = value;
    for (const Switch& s : switches)
      if (word == s.key) *s.value = value != 0;
    if (word == "algorithm")
      algorithm_ = (value > -2147483648.0 && value < 2147483648.0) ? static_cast<int>(value) : -1;
  }
}

void HullPolygons::clearPolygons() {
  polygons_.clear();
  readParameter();
}

t3DVector HullPolygons::determinePolygonsPlaneNormal(const std::vector<Ring>& rings) const {
  if (rings.empty()) throw "HullPolygons: neither a normal nor polygons are given!";
  std::vector<t3DPoint> points;
  for (const Ring& r : rings) {
    if (r.size() <= 2) continue;
    const t3DVector d = sub(r.front(), r.back());
    if (dot(d, d) > epsClosed_) continue;
    points.insert(points.end(), r.begin(), r.end());
  }
  if (points.size() <= 2) throw "Invalid Polygon Points, can not calculating Plane Normal!";
  double longest = 0;
  t3DVector l{0, 0, 0}, candidate{0, 0, 0};
  bool found = false;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = 0; j < points.size(); ++j) {
      if (i == j) continue;
      const t3DVector d = sub(points[i], points[j]);
      const double len = length(d);
      if (len > longest) {
        if (found) {
          const t3DVector c = cross(d, l);
          if (length(c) > 0.001) candidate = c;
        }
        l = d;
        longest = len;
        found = true;
      }
    }
  return normalised(candidate);
}

void HullPolygons::addPolygons(const std::vector<std::vector<t3DPoint>>& rings,
                               const t3DVector* normal) {
  normal_ = normal ? *normal : determinePolygonsPlaneNormal(rings);
  if (rings.empty()) return;
  std::vector<Ring> work(rings.begin(), rings.end());
  for (const auto& p : polygons_) work.emplace_back(p.begin(), p.end());
  if (algorithm_ == 0) {
    std::vector<t3DLineSection> edges = createOuterEdges(work);
    if (collectEdges_) {
      polygons_ = collectEdges(std::move(edges));
    } else {
      polygons_.clear();
      for (const t3DLineSection& e : edges) polygons_.push_back({e.p1, e.p2});
    }
  } else if (algorithm_ == 1) {
    polygons_ = computeGPC(work);
  }
}

std::vector<t3DPolygon> HullPolygons::getHullPolygons() const {
  std::vector<t3DPolygon> out;
  for (const auto& p : polygons_) {
    t3DPolygon rec{static_cast<int>(p.size()), nullptr};
    if (!p.empty()) {
      rec.points = static_cast<t3DPoint*>(
          MemAllocF2(p.size() * sizeof(t3DPoint), "HullPolygons.cxx", __LINE__));
      if (!rec.points) {
        rec.numOfPoints = 0;
      } else {
        std::copy(p.begin(), p.end(), rec.points);
      }
    }
    out.push_back(rec);
  }
  return out;
}

bool HullPolygons::identical(const t3DPoint& a, const t3DPoint& b) const {
  return std::fabs(a.x - b.x) <= epsIdenticalEdges_ && std::fabs(a.y - b.y) <= epsIdenticalEdges_ &&
         std::fabs(a.z - b.z) <= epsIdenticalEdges_;
}

std::vector<t3DLineSection> HullPolygons::createEdgeList(const std::vector<Ring>& rings) const {
  std::vector<t3DLineSection> edges;
  for (const Ring& r : rings)
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
      if (!identical(r[i], r[i + 1])) edges.push_back({r[i], r[i + 1]});
  return edges;
}

std::vector<t3DLineSection> HullPolygons::createOuterEdges(const std::vector<Ring>& rings) const {
  std::vector<t3DLineSection> edges = createEdgeList(rings);
  // Before splitting, an edge that crosses another ring can have its middle
  // inside that ring and its ends outside: deleting it whole would lose the
  // outer pieces, so with splitting on only the pass after it deletes.
  if (deleteInnerEdges_ && !splitEdges_) deleteInnerEdges(edges, rings);
  if (deleteIdenticalEdges_) deleteIdenticalEdges(edges);
  if (splitEdges_) edges = splitEdges(edges);
  if (deleteSmallEdges_) deleteSmallEdges(edges);
  if (deleteIdenticalEdges_) deleteIdenticalEdges(edges);
  if (deleteInnerEdges_) deleteInnerEdges(edges, rings);
  return edges;
}

void HullPolygons::deleteIdenticalEdges(std::vector<t3DLineSection>& edges) const {
  std::vector<t3DLineSection> kept;
  for (const t3DLineSection& e : edges) {
    bool seen = false;
    for (const t3DLineSection& k : kept)
      if ((identical(e.p1, k.p1) && identical(e.p2, k.p2)) ||
          (identical(e.p1, k.p2) && identical(e.p2, k.p1))) {
        seen = true;
        break;
      }
    if (!seen) kept.push_back(e);
  }
  edges.swap(kept);
}

void HullPolygons::deleteSmallEdges(std::vector<t3DLineSection>& edges) const {
  edges.erase(std::remove_if(edges.begin(), edges.end(),
                             [&](const t3DLineSection& e) {
                               const t3DVector d = sub(e.p2, e.p1);
                               return dot(d, d) < epsSmallEdges_;
                             }),
              edges.end());
}

void HullPolygons::deleteInnerEdges(std::vector<t3DLineSection>& edges,
                                    const std::vector<Ring>& rings) const {
  std::vector<t3DLineSection> kept;
  for (const t3DLineSection& e : edges) {
    const t3DPoint m = scale(add(e.p1, e.p2), 0.5);
    const t3DVector v = normalised(cross(sub(e.p1, e.p2), normal_));
    const t3DPoint a = add(m, scale(v, epsInnerEdge_));
    const t3DPoint b = sub(m, scale(v, epsInnerEdge_));
    if (pointInPolygonsTest(a, rings, v) == INSIDE && pointInPolygonsTest(b, rings, v) == INSIDE)
      continue;
    kept.push_back(e);
  }
  edges.swap(kept);
}

HullPolygons::tPointTestResult HullPolygons::pointInPolygonTest(const t3DPoint& p, const Ring& ring,
                                                                const t3DVector& v) const {
  const t3DPoint far = add(p, scale(v, 100000));
  int crossings = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    double s = 0, t = 0;
    if (lineLineIntersection(p, far, ring[i], ring[i + 1], epsPointInPolygonTest_, s, t) && s > 0 &&
        t >= 0 && t <= 1)
      ++crossings;
  }
  return crossings % 2 ? INSIDE : OUTSIDE;
}

HullPolygons::tPointTestResult HullPolygons::pointInPolygonsTest(const t3DPoint& p,
                                                                 const std::vector<Ring>& rings,
                                                                 const t3DVector& v) const {
  for (const Ring& r : rings)
    if (pointInPolygonTest(p, r, v) == INSIDE) return INSIDE;
  return OUTSIDE;
}

bool HullPolygons::boundingBoxTest(double a1, double a2, double b1, double b2) const {
  const double lo = std::min(a1, a2), hi = std::max(a1, a2);
  if (b1 > hi + epsBoundingBoxTest_ && b2 > hi + epsBoundingBoxTest_) return false;
  if (b1 < lo - epsBoundingBoxTest_ && b2 < lo - epsBoundingBoxTest_) return false;
  return true;
}

bool HullPolygons::lineLineIntersection(const t3DPoint& p1, const t3DPoint& p2, const t3DPoint& p3,
                                        const t3DPoint& p4, double tolerance, double& s,
                                        double& t) const {
  if (!boundingBoxTest(p1.x, p2.x, p3.x, p4.x) || !boundingBoxTest(p1.y, p2.y, p3.y, p4.y) ||
      !boundingBoxTest(p1.z, p2.z, p3.z, p4.z))
    return false;
  const t3DVector d1 = sub(p2, p1), d2 = sub(p4, p3), w = sub(p1, p3);
  const double a = dot(d1, d1), b = dot(d1, d2), c = dot(d2, d2), d = dot(d1, w), e = dot(d2, w);
  const double den = a * c - b * b;
  if (!(den > 1e-14 * a * c)) return false;  // parallel (or degenerate)
  s = (b * e - c * d) / den;
  t = (a * e - b * d) / den;
  const t3DVector gap = sub(add(p1, scale(d1, s)), add(p3, scale(d2, t)));
  return length(gap) <= tolerance;
}

std::vector<t3DLineSection> HullPolygons::splitEdges(
    const std::vector<t3DLineSection>& edges) const {
  std::vector<t3DLineSection> out;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const t3DLineSection& p = edges[i];
    std::vector<double> cuts;
    for (std::size_t j = 0; j < edges.size(); ++j) {
      if (i == j) continue;
      double s = 0, t = 0;
      if (lineLineIntersection(p.p1, p.p2, edges[j].p1, edges[j].p2, epsSplitEdges_, s, t) &&
          s > 0 && s < 1 && t >= -epsSplitEdges_ && t <= 1 + epsSplitEdges_)
        cuts.push_back(s);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const t3DVector d = sub(p.p2, p.p1);
    t3DPoint from = p.p1;
    for (double s : cuts) {
      const t3DPoint to = add(p.p1, scale(d, s));
      out.push_back({from, to});
      from = to;
    }
    out.push_back({from, p.p2});
  }
  return out;
}

std::list<std::list<t3DPoint>> HullPolygons::collectEdges(std::vector<t3DLineSection> edges) const {
  std::list<std::list<t3DPoint>> result;
  std::list<t3DLineSection> rest(edges.begin(), edges.end());
  auto near = [&](const t3DPoint& a, const t3DPoint& b) {
    const t3DVector d = sub(a, b);
    return dot(d, d) < epsCollectEdges_;
  };
  // Takes the first edge touching `at` out of the rest; its other end in next.
  auto take = [&](const t3DPoint& at, t3DPoint& next) {
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      if (near(it->p1, at)) {
        next = it->p2;
      } else if (near(it->p2, at)) {
        next = it->p1;
      } else {
        continue;
      }
      rest.erase(it);
      return true;
    }
    return false;
  };
  while (!rest.empty()) {
    const t3DLineSection first = rest.front();
    rest.pop_front();
    std::list<t3DPoint> polygon{first.p1, first.p2};
    t3DPoint next{};
    for (t3DPoint at = first.p2; take(at, next); at = next) polygon.push_back(next);
    for (t3DPoint at = first.p1; take(at, next); at = next) polygon.push_front(next);
    result.push_back(std::move(polygon));
  }
  return result;
}

bool HullPolygons::polygonValid(const std::list<t3DPoint>& polygon) const {
  if (polygon.size() < 3) return false;
  for (auto a = polygon.begin(), b = std::next(a); b != polygon.end(); ++a, ++b)
    if (length(sub(*a, *b)) > epsIdenticalPoints_) return true;
  return false;
}

std::list<std::list<t3DPoint>> HullPolygons::computeGPC(const std::vector<Ring>& rings) const {
  std::list<std::list<t3DPoint>> out;
  if (rings.empty() || rings.front().empty()) return out;
  const PlaneFrame frame = frameOf(rings.front().front(), normal_);
  ClipperLib::Path box;
  if (boundingBox_.size() > 2) box = toPath(boundingBox_, frame);
  const bool writeInput = std::getenv("KORVEL_WRITE_INPUT_POLYGONS") != nullptr;
  ClipperLib::Paths result;
  // Without the per-ring debug files the union is taken in one pass: every
  // ring turned to one orientation, so that under the non-zero rule the
  // region is that of the ring-by-ring union, at n log n instead of n².
  ClipperLib::Paths batch;
  for (const Ring& r : rings) {
    if (!writeInput) {
      ClipperLib::Paths piece{toPath(r, frame)};
      if (!box.empty()) {
        ClipperLib::Clipper c;
        c.AddPaths(piece, ClipperLib::ptSubject, true);
        c.AddPath(box, ClipperLib::ptClip, true);
        ClipperLib::Paths clipped;
        c.Execute(ClipperLib::ctIntersection, clipped, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
        piece.swap(clipped);
      }
      for (ClipperLib::Path& p : piece) {
        if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
        batch.push_back(std::move(p));
      }
      continue;
    }
    ClipperLib::Paths piece{toPath(r, frame)};
    if (!box.empty()) {
      ClipperLib::Clipper c;
      c.AddPaths(piece, ClipperLib::ptSubject, true);
      c.AddPath(box, ClipperLib::ptClip, true);
      ClipperLib::Paths clipped;
      c.Execute(ClipperLib::ctIntersection, clipped, ClipperLib::pftNonZero,
                ClipperLib::pftNonZero);
      piece.swap(clipped);
    }
    if (writeInput) {
      writeDebugPolygon("cur_gpc_polygon", result);
      std::cout << "Hullpolygons 'cur_gpc_polygon' written.\n";
      writeDebugPolygon("new_gpc_polygon", piece);
      std::cout << "Hullpolygons 'new_gpc_polygon' written.\n";
    }
    ClipperLib::Clipper c;
    c.AddPaths(result, ClipperLib::ptSubject, true);
    c.AddPaths(piece, ClipperLib::ptClip, true);
    ClipperLib::Paths merged;
    c.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    result.swap(merged);
  }
  if (!writeInput) {
    ClipperLib::Clipper c;
    c.AddPaths(batch, ClipperLib::ptSubject, true);
    c.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
  if (const char* name = std::getenv("KORVEL_WRITE_HULLPOLYGONS")) {
    writeDebugPolygon("res_gpc_polygon", result);
    std::cout << "Hullpolygons '" << name << "' written.\n";
  }
  for (const ClipperLib::Path& path : result) {
    std::list<t3DPoint> polygon;
    double lastX = 0, lastY = 0;
    for (const ClipperLib::IntPoint& q : path) {
      const double x = static_cast<double>(q.X) / kScale, y = static_cast<double>(q.Y) / kScale;
      if (!polygon.empty() && std::hypot(x - lastX, y - lastY) < epsIdenticalPoints_) continue;
      polygon.push_back(frame.from({x, y, 0}));
      lastX = x;
      lastY = y;
    }
    if (polygonValid(polygon)) {
      polygon.push_back(polygon.front());
      out.push_back(std::move(polygon));
    }
  }
  return out;
}
