// Helpers of the OBJ tests: an object list released at scope end, reading a
// text through ReadObjFile, and a one-line description of a list.
#ifndef KORVEL_GEOMKVS_TESTS_OBJ_TEST_UTIL_H
#define KORVEL_GEOMKVS_TESTS_OBJ_TEST_UTIL_H

#include <sys/stat.h>

#include <charconv>
#include <string>

#include "geomkvs/objfile.h"
#include "testsupport/scoped_env.h"

namespace obj_test {

// An object list that is handed back with DeInitObjObjects at scope end.
struct List {
  tObjObjects list{0, nullptr, nullptr};
  List() = default;
  List(const List&) = delete;
  List& operator=(const List&) = delete;
  ~List() { DeInitObjObjects(&list); }
  const kvs_geometry_object& obj(int i) const { return list.objects[i]; }
  const tObjMaterial& mat(int i) const { return list.materials[i]; }
};

// Every switch on, vertex scaling 1.
inline tObjReadOptions AllOn() { return tObjReadOptions{nullptr, 0, 1, 1, 0, 1, 1.0}; }

inline std::string Num(double v) {
  char b[32];
  return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}

// A list in one line, objects separated by " | ": kind ("p", "s", "l",
// "t"), name, "@material" when it has one, then the x coordinates of its
// points; a triangle list gives each triangle's corner x coordinates in
// parentheses, followed by "n" and the normals' x and "u" and the texture
// coordinates' u where the triangle has them.  Test files put vertex i at
// (i, 0, 0), so x reads as the file's index.
inline std::string Describe(const tObjObjects& list) {
  std::string s;
  for (int i = 0; i < list.numObjects; ++i) {
    const kvs_geometry_object& o = list.objects[i];
    if (i) s += " | ";
    s += o.type == GT_POINT           ? "p"
         : o.type == GT_LINE_SEGMENT  ? "s"
         : o.type == GT_POLYLINE      ? "l"
         : o.type == GT_TRIANGLE_LIST ? "t"
                                      : "?";
    s += std::string(":") + (o.name ? o.name : "(null)");
    if (list.materials[i].name) s += std::string("@") + list.materials[i].name;
    s += ":";
    if (o.type == GT_POINT) s += Num(o.data.point.x);
    if (o.type == GT_LINE_SEGMENT) s += Num(o.data.line.p1.x) + "," + Num(o.data.line.p2.x);
    if (o.type == GT_POLYLINE)
      for (int k = 0; k < o.data.polyline.numOfPoints; ++k)
        s += (k ? "," : "") + Num(o.data.polyline.points[k].x);
    if (o.type == GT_TRIANGLE_LIST) {
      const t3DTriangleList& t = o.data.triangleList;
      for (int k = 0; k < t.numOfTriangles; ++k) {
        const t3DTriangle& tri = t.listOfTriangles[k];
        s += "(";
        for (int c = 0; c < 3; ++c) s += (c ? " " : "") + Num(tri.vertices[c]->x);
        if (tri.normals[0]) {
          s += " n";
          for (int c = 0; c < 3; ++c) s += (c ? " " : "") + Num(tri.normals[c]->x);
        }
        if (tri.texCoords[0]) {
          s += " u";
          for (int c = 0; c < 3; ++c) s += (c ? " " : "") + Num(tri.texCoords[c][0]);
        }
        s += ")";
      }
    }
  }
  return s;
}

// Vertices 1 .. n at (i, 0, 0).
inline std::string Vertices(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "v " + std::to_string(i) + " 0 0\n";
  return s;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace obj_test

#endif  // KORVEL_GEOMKVS_TESTS_OBJ_TEST_UTIL_H
