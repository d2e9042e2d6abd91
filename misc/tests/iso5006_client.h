// A small client of the ISO 5006 kernel for the tests, the benchmark and the
// fuzz target: triangle lists in the tracked allocator's memory (so that the
// simulation input frees them), boxes and flat mirrors, a configuration
// from text, and a standard scene: a machine looking along +Y with its seat
// index point at the origin on a ground plane at z = 0.
#ifndef KORVEL_MISC_TESTS_ISO5006_CLIENT_H
#define KORVEL_MISC_TESTS_ISO5006_CLIENT_H

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "geomkvs/objfile.h"
#include "misc/iso5006/Iso5006ConfigParam.h"
#include "misc/iso5006/Iso5006SimulParams.h"

namespace iso5006_client {

// A triangle list of the given points and corner indices; every vertex
// normal is `normal` (or the triangle's own when it is zero).
inline t3DTriangleList MakeList(const std::vector<t3DPoint>& points,
                                const std::vector<int>& corners, t3DVector normal = {0, 0, 0}) {
  t3DTriangleList l = {};
  const int nt = static_cast<int>(corners.size() / 3);
  l.numOfPoints = static_cast<int>(points.size());
  l.listOfPoints = static_cast<t3DPoint*>(
      MemAlloc0F2(sizeof(t3DPoint) * (points.empty() ? 1 : points.size()), __FILE__, __LINE__));
  for (std::size_t i = 0; i < points.size(); ++i) l.listOfPoints[i] = points[i];
  l.numOfTriangles = nt;
  l.numOfNormals = nt;
  l.listOfTriangles = static_cast<t3DTriangle*>(
      MemAlloc0F2(sizeof(t3DTriangle) * (nt > 0 ? nt : 1), __FILE__, __LINE__));
  l.listOfNormals = static_cast<t3DVector*>(
      MemAlloc0F2(sizeof(t3DVector) * (nt > 0 ? nt : 1), __FILE__, __LINE__));
  for (int t = 0; t < nt; ++t) {
    const t3DPoint& a = points[corners[3 * t]];
    const t3DPoint& b = points[corners[3 * t + 1]];
    const t3DPoint& c = points[corners[3 * t + 2]];
    t3DVector n = normal;
    if (n.x == 0 && n.y == 0 && n.z == 0) {
      const t3DVector u = {b.x - a.x, b.y - a.y, b.z - a.z}, v = {c.x - a.x, c.y - a.y, c.z - a.z};
      n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    }
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0) n = {n.x / len, n.y / len, n.z / len};
    l.listOfNormals[t] = n;
    for (int k = 0; k < 3; ++k) {
      l.listOfTriangles[t].vertices[k] = &l.listOfPoints[corners[3 * t + k]];
      l.listOfTriangles[t].normals[k] = &l.listOfNormals[t];
    }
  }
  return l;
}

// The axis-parallel box between lo and hi (twelve triangles).
inline t3DTriangleList Box(t3DPoint lo, t3DPoint hi) {
  std::vector<t3DPoint> p;
  for (int i = 0; i < 8; ++i)
    p.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
  return MakeList(p, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
}

// A flat quadrilateral mirror of two triangles with the given corners (in
// order round it) and one normal for all vertices.
inline t3DTriangleList Quad(const t3DPoint (&c)[4], t3DVector normal) {
  return MakeList({c[0], c[1], c[2], c[3]}, {0, 1, 2, 0, 2, 3}, normal);
}

// The shipped defaults plus the given standard lines and vehicle section
// (SKID_STEER_LOADER), prepared for that vehicle type.
inline Iso5006ConfigParam Config(const std::string& dir, const std::string& standard = "",
                                 const std::string& vehicle = "", bool prepare = true) {
  const std::string text =
      "KORVEL_ISO_5006_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 9\n"
      "SECTION \"ISO_5006_STANDARD\"\n"
      "MINIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP = 32.5\n"
      "MAXIMAL_DISTANCE_OF_LAMP_TO_CENTER_FPCP = 202.5\n"
      "HEIGHT_OF_LAMP_CENTER_FPCP_ABOVE_SEAT_INDEX_POINT_SIP = 680\n"
      "HORIZONTAL_DISTANCE_OF_LAMP_CENTER_FPCP_TO_SEAT_INDEX_POINT_SIP = 20\n"
      "RADIUS_OF_TEST_CIRCLE_VTC = 12000\nCHORD_LENGTH_OF_SECTOR_A = 9500\n"
      "ANGLE_FOR_THE_SECTORS_D_AND_E = 45\nDISTANCE_OF_LIMIT_RB_TO_VEHICLE = 1000\n"
      "HEIGHT_OF_VERTICAL_TESTOBJECT = 1500\n" +
      standard + "ENDSECTION\nSECTION \"SKID_STEER_LOADER\"\n" + vehicle + "ENDSECTION\n";
  const std::string path = dir + "/client.cfg";
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  Iso5006ConfigParam all;
  all.readParameters(path);
  std::remove(path.c_str());
  if (!prepare) return all;
  return all.prepareForSimulation(Iso5006ConfigParam::SKID_STEER_LOADER);
}

// The standard input: SIP at the origin, forward +Y, ground at 0, vehicle
// edges 2000 in front and behind and 1200 to the sides, the given sectors
// active with lamps 202.5 / 202.5, the boundary active when `boundary`.
inline void StandardInput(Iso5006SimulParams& s, double accuracy,
                          const std::vector<ISO_5006::VTCSector>& sectors, bool boundary) {
  s.longitudinalAxis = ISO_5006::POS_Y_AXIS;
  s.seatIndexPoint = {0, 0, 0};
  s.groundLevelPoint = {0, 0, 0};
  s.vehicleEdgeFront = {0, 2000, 0};
  s.vehicleEdgeBack = {0, -2000, 0};
  s.vehicleEdgeLeft = {-1200, 0, 0};
  s.vehicleEdgeRight = {1200, 0, 0};
  s.vehicleWidth = 2400;
  s.accuracyVTC = accuracy;
  s.accuracyRB = accuracy;
  for (ISO_5006::VTCSector sec : sectors) {
    Iso5006SimulParams::TSectorDist d;
    d.active = true;
    d.distLeftLamp.setValueMM(202.5);
    d.distRightLamp.setValueMM(202.5);
    s.sectorDistances[sec] = d;
  }
  s.limitRBDistances.active = boundary;
  s.limitRBDistances.distLeftLamp.setValueMM(202.5);
  s.limitRBDistances.distRightLamp.setValueMM(202.5);
}

// Reads a simulation file and an OBJ scene whose group names are the
// geometry names: the parts (vehicleGeometry) and mirrors take the triangle
// lists of their names, the named points (seat index point, vehicle edges,
// ground level, references) the single vertex of theirs.  Cameras stay
// without a Camera object.  False with a message for an unreadable file or
// a name the scene lacks.
inline bool LoadScene(const std::string& simulationFile, const std::string& objFile,
                      Iso5006SimulParams& input, std::string& error) {
  if (!input.readParameters(simulationFile, error)) return false;
  tObjObjects list = {};
  const tObjReadOptions options = {nullptr, 0, 0, 1, 1, 0, 1.0};
  const int code = ReadObjFile(objFile.c_str(), &list, &options, nullptr, 0);
  if (code != 0) {
    error = "cannot read " + objFile + " (" + std::to_string(code) + ")";
    return false;
  }
  auto find = [&list](const std::string& name) -> kvs_geometry_object* {
    for (int i = 0; i < list.numObjects; ++i)
      if (list.objects[i].name && name == list.objects[i].name) return &list.objects[i];
    return nullptr;
  };
  // Takes the triangle list of the object over (the list no longer owns it).
  auto take = [&](const std::string& name, t3DTriangleList& out) {
    kvs_geometry_object* o = find(name);
    if (!o || o->type != GT_TRIANGLE_LIST) return false;
    out = o->data.triangleList;
    o->data.triangleList = t3DTriangleList{};
    return true;
  };
  auto point = [&](const std::string& name, t3DPoint& out) {
    if (name.empty()) return true;
    kvs_geometry_object* o = find(name);
    if (!o) return false;
    if (o->type == GT_POINT) {
      out = o->data.point;
      return true;
    }
    if (o->type == GT_TRIANGLE_LIST && o->data.triangleList.numOfPoints == 1) {
      out = o->data.triangleList.listOfPoints[0];
      return true;
    }
    return false;
  };
  bool ok = true;
  auto fail = [&](const std::string& text) {
    error += (error.empty() ? "" : "; ") + text;
    ok = false;
  };
  for (const std::string& name : input.vehicleGeometry) {
    t3DTriangleList l = {};
    if (take(name, l)) {
      input.parts[name].push_back(l);
    } else {
      fail("no triangles named " + name);
    }
  }
  for (auto& m : input.mirrors)
    if (!take(m.name, m.triangles)) {
      fail("no mirror named " + m.name);
    }
  const std::pair<const std::string*, t3DPoint*> points[] = {
      {&input.seatIndexPointName, &input.seatIndexPoint},
      {&input.vehicleEdgeFrontName, &input.vehicleEdgeFront},
      {&input.vehicleEdgeBackName, &input.vehicleEdgeBack},
      {&input.vehicleEdgeLeftName, &input.vehicleEdgeLeft},
      {&input.vehicleEdgeRightName, &input.vehicleEdgeRight},
      {&input.groundLevelName, &input.groundLevelPoint},
      {&input.hhReferenceName, &input.hhReferencePoint},
      {&input.rrReferenceName, &input.rrReferencePoint}};
  for (const auto& p : points)
    if (!point(*p.first, *p.second)) {
      fail("no point named " + *p.first);
    }
  DeInitObjObjects(&list);
  return ok;
}

}  // namespace iso5006_client

#endif  // KORVEL_MISC_TESTS_ISO5006_CLIENT_H
