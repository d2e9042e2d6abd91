// Workspace pictures and Inventor scenes.
#include <Magick++.h>
#include <cassert>

#include "app/geometry/ivexport.h"

#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/dumpws.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "base/baseutils.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/memory.h"
#include "geom/kgs.h"
#include "graphic/kdsworkst.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

// Saves a workspace as a picture or as Inventor scene text. KV_ExportWspImage is the entry for
// both: it numbers the file name when the counter is on, then either encodes the window image,
// darkened for print if asked, or writes the manikin and the geometry as scenes. Scene text is
// gathered in a Text object and added behind the file's present content by Append, so both scenes
// may share one file. KV_SetIvMaterials has to run before a manikin export that is to carry
// colours, because the material tables, like the file counter, live in the shared state g.
extern char** environ;

namespace {

constexpr long kFailed = 46;

// Indexed by the format number. Entry 15 supplies the ending of the scene files; pictures take
// their format from the extension in the file name instead.
const char* const kExtensions[23] = {"bmp", "eps", "gif", "jpg", "pcx", "pdf", "pgm", "pnm",
                                     "ppm", "ps",  "ps",  "tga", "tif", "ppm", "xwd", "iv",
                                     "   ", "xpm", "xbm", "sun", "sgi", "psd", "pic"};

struct Material {
  float colours[16];  // ambient, diffuse, specular, emissive, each RGBA
  float transparency;
  float shininess;
};

// Kept between calls. A negative counter means that file names are not numbered. The values in map
// index materials, so the two are always cleared and refilled together.
struct State {
  long counter = -1;
  std::vector<Material> materials;
  std::vector<long> map;  // colour index to material number
} g;

// Text in the C locale, whatever the program's locale is.
class Text {
 public:
  // Scene files need a point as decimal sign, which %f would not give under, say, a German locale.
  // If the C locale cannot be made, c_ is null and Format works in the current one.
  Text() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {}
  ~Text() {
    if (c_) freelocale(c_);
  }
  // A copy would free the same locale object twice.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  void Put(const char* s) { out_ += s; }
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // uselocale switches the calling thread only; the old locale is put back before the text is
    // stored, so other output is unaffected.
    locale_t old = c_ ? uselocale(c_) : static_cast<locale_t>(0);
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (c_) uselocale(old);
    // vsnprintf returns the length it wanted, not what it wrote. The limit keeps the append within
    // the buffer: a text of 600 characters is cut to 511.
    if (n > 0)
      out_.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
  }
  const std::string& str() const { return out_; }

 private:
  locale_t c_;
  std::string out_;
};

// Writes `text` after what the file holds already: a copy with the text
// appended beside it, renamed into place.
bool Append(const std::string& path, const std::string& text) {
  // A file that cannot be opened counts as empty, so the first export creates it. Exporting again
  // to the same name makes the file grow instead of replacing it.
  std::string old;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) old.append(buffer, n);
    std::fclose(in);
  }
  const std::string whole = old + text;
  return file_detail::WriteBeside(path, whole.data(), whole.size()) == 0;
}

// Opens the Separator that encloses the whole scene. It stays open here, so each export has to end
// its text with the closing brace.
void Head(Text& t, const char* description) {
  t.Put("#Inventor V2.0 ascii\n\n");
  t.Put("Separator {\n  Info {\n");
  t.Put("    string \"");
  t.Put("Object Name: KORVEL\n");
  t.Put("Object Creator: KORVEL User\n");
  t.Put(description);
  t.Put("\n\"\n  }\n");
}

// Starts the viewer with the file as its one argument; not waited for.
bool StartViewer(const char* viewer, const std::string& file) {
  // No viewer is no failure, so callers may pass an empty name.
  if (!viewer || !*viewer) return true;
  // Writable copies, because argv takes non-const pointers; they need to last only until the spawn
  // call returns. True means that the program was started, not that it could show the file.
  std::string program = viewer, argument = file;
  char* argv[3] = {&program[0], &argument[0], nullptr};
  pid_t pid = 0;
  return posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

// The name with "_n" appended to its base name, environment references
// expanded.
std::string Numbered(const std::string& name, long n) {
  FlnComponents c{};
  // For example shot.png with 4 becomes shot_4.png. A name that cannot be split gets the number at
  // its very end.
  if (FlnSplit(name.c_str(), &c) != 0) return name + "_" + std::to_string(n);
  std::string base = std::string(c.fnc_name) + "_" + std::to_string(n);
  // The name field also needs room for the terminating zero. A base name that would not fit is
  // left as it was, without number or expansion, which keeps the strcpy below within bounds.
  if (base.size() >= sizeof c.fnc_name) return name;
  std::strcpy(c.fnc_name, base.c_str());
  char out[1024];
  if (FlnBuild(&c, nullptr, out, sizeof out) != 0) return name;
  FlnEvaluatePath(out, sizeof out);
  return out;
}

// Encodes the picture in the format of the name's extension and writes it
// beside the file, renamed into place.
bool WritePicture(Magick::Image& image, const std::string& path) {
  const std::size_t slash = path.find_last_of('/'), dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: /out.d/shot has no extension and is refused.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string format = path.substr(dot + 1);
  for (char& ch : format) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Magick::Blob blob;
  // Warning derives from Exception in Magick++, so it must be caught first. A mere warning does
  // not end the export; the length test below then decides whether there is a picture.
  try {
    image.magick(format);
    image.write(&blob);
  } catch (const Magick::Warning&) {
  } catch (const Magick::Exception&) {
    return false;
  }
  if (blob.length() == 0) return false;
  return file_detail::WriteBeside(path, blob.data(), blob.length()) == 0;
}

}  // namespace

extern "C" {

void KV_ExportPrintOptimizePixel(unsigned char* rgb) {
  // Only light pixels change: one channel below 100 leaves the whole pixel alone, and so does pure
  // white, which keeps a white background white.
  if (rgb[0] < 100 || rgb[1] < 100 || rgb[2] < 100) return;
  if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) return;
  for (int c = 0; c < 3; ++c) {
    const double v = rgb[c];
    // The darkening starts at nothing for 100 and grows with the value: 200 becomes 174 and 254
    // becomes 203. The channels are treated separately, so the hue may shift slightly.
    rgb[c] = static_cast<unsigned char>((1.0 - std::sin((v - 100) * 0.0012990774193548387)) * v);
  }
}

void KV_ExportIvNames(const char* name, long n, char* manFile, char* geoFile, int size) {
  const std::string file = name ? name : "";
  const std::string ext = kExtensions[15];
  // A name that ends in .iv, or has at most four characters, is used unchanged for both files, and
  // the two scenes then land in one. Otherwise scene with number 3 gives sceneman_3.iv and
  // scenegeo_3.iv.
  const bool plain =
      (file.size() >= ext.size() + 1 &&
       file.compare(file.size() - ext.size() - 1, std::string::npos, "." + ext) == 0) ||
      file.size() <= ext.size() + 2;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "_%ld.%s", n, ext.c_str());
  const std::string man = plain ? file : file + "man" + suffix;
  const std::string geo = plain ? file : file + "geo" + suffix;
  // Both buffers must hold size bytes; longer names are cut.
  std::snprintf(manFile, static_cast<std::size_t>(size), "%s", man.c_str());
  std::snprintf(geoFile, static_cast<std::size_t>(size), "%s", geo.c_str());
}

long KV_ExportSetWspCounter(long n) {
  // Sets the number of the next exported file; a negative value turns the numbering off.
  g.counter = n;
  return n;
}

long KV_OptimizeForPrintPossible() { return KDS_NoHardwareDithering(); }

long KV_GetMaterialCounter() { return static_cast<long>(g.materials.size()); }

long KV_SetIvMaterials(long count, const ColorMaterial* const* list) {
  // The old tables go first, so a call with no colours returns 42 and leaves the manikin export
  // without materials.
  g.materials.clear();
  g.map.clear();
  if (count <= 0) return 42;
  long n = 0;
  // Counts the real entries for the size of the material table, while map gets a place for every
  // colour index, empty ones included.
  for (long j = 0; j < count; ++j)
    if (list && list[j]) ++n;
  try {
    g.materials.assign(static_cast<std::size_t>(n), Material{});
    g.map.assign(static_cast<std::size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    // Both tables are emptied, so that the export never sees one filled without the other.
    g.materials.clear();
    g.map.clear();
    return 7;
  }
  long i = 0;
  for (long j = 0; j < count; ++j) {
    tFullMaterial full{};
    // Skipped colours keep map value 0 and so use the first material. With the list A, null, B the
    // map is 0, 0, 1 and two materials are stored.
    if (!list || !list[j] || CM_GetFullMaterial(list[j], &full) != 0) continue;
    Material& m = g.materials[static_cast<std::size_t>(i)];
    const float* parts[4] = {full.ambient, full.diffuse, full.specular, full.emission};
    for (int p = 0; p < 4; ++p)
      for (int c = 0; c < 4; ++c) m.colours[p * 4 + c] = parts[p][c];
    // One minus the mean of the four alpha values: alphas of 1, 1, 1 and 0.6 give a transparency
    // of 0.1.
    m.transparency =
        1.0f - (full.ambient[3] + full.diffuse[3] + full.specular[3] + full.emission[3]) / 4.0f;
    m.shininess = (full.specular[0] + full.specular[1] + full.specular[2]) / 3.0f;
    g.map[static_cast<std::size_t>(j)] = i;
    ++i;
  }
  return 0;
}

long KV_ExportManIv(const char* fileName) {
  if (!fileName) return kFailed;
  long man = 0;
  // Without an active manikin there is nothing to write: the result is 0 and the file is not
  // touched.
  if (KVS_GetActiveManikin(&man) != 0 || man <= 0) return 0;
  tTriangleList* list = nullptr;
  if (KVS_InitTriangleList(man, &list) != 0 || !list) return kFailed;
  Text t;
  Head(t, "Description: KORVEL Manikin Export");
  // Without materials both the Material block here and the materialIndex list at the end are left
  // out; they belong together and must depend on the same test.
  const std::size_t n = g.materials.size();
  if (n > 0) {
    t.Put("  Material {\n");
    const char* blocks[4] = {"    ambientColor [ \n", "    diffuseColor [ \n",
                             "    specularColor [ \n", "    emissiveColor [ \n"};
    for (int b = 0; b < 4; ++b) {
      t.Put(blocks[b]);
      for (std::size_t i = 0; i < n; ++i) {
        // Each colour block takes four floats, of which only red, green and blue are written;
        // block 2, specular, starts at float 8. The alpha values reach the file through the
        // transparency list.
        const float* c = &g.materials[i].colours[b * 4];
        t.Format(i + 1 < n ? "      %f %f %f,\n" : "      %f %f %f", c[0], c[1], c[2]);
      }
      t.Put("  ]\n");
    }
    for (int b = 0; b < 2; ++b) {
      t.Put(b == 0 ? "    shininess [ \n" : "    transparency [ \n");
      for (std::size_t i = 0; i < n; ++i) {
        const float v = b == 0 ? g.materials[i].shininess : g.materials[i].transparency;
        // The last value closes the bracket itself, so no separate line follows as it does for the
        // colours.
        t.Format(i + 1 < n ? "      %f,\n" : "      %f  ]\n", v);
      }
    }
    t.Put("}\n");
    t.Put("  MaterialBinding {\n    value   PER_VERTEX_INDEXED\n  }\n");
  }
  const long count = list->numOfTriangles;
  // Writes three vertices for every triangle, without sharing any, once for the points and once
  // for the normals. Both lists thus have the same order and can use the same indices.
  auto vertices = [&](bool normals) {
    for (long k = 0; k < count; ++k)
      for (int c = 0; c < 3; ++c) {
        const tShadingPointWithNormale* v = list->triangles[k].vertices[c];
        // A missing vertex is written as zeros, not skipped, since a gap would shift the indices
        // of all later triangles.
        const double x = v ? (normals ? v->nx : v->x) : 0, y = v ? (normals ? v->ny : v->y) : 0,
                     z = v ? (normals ? v->nz : v->z) : 0;
        if (c < 2)
          t.Format("      %f %f %f,\n", x, y, z);
        else
          t.Format(k + 1 < count ? "      %f %f %f,\n" : "      %f %f %f\n", x, y, z);
      }
  };
  t.Put("  Coordinate3 {\n    point[ \n");
  vertices(false);
  t.Put("  ]\n}\n");
  t.Put("  Normal {\n    vector [ \n");
  vertices(true);
  t.Put("  ]\n}\n");
  t.Put("  NormalBinding {\n    value   PER_VERTEX_INDEXED\n  }\n");
  auto indices = [&](const char* head, bool material) {
    t.Put(head);
    for (long k = 0; k < count; ++k) {
      // Triangle k owns vertices 3k to 3k+2, so triangle 1 is written as 3, 4, 5, -1, where -1
      // ends the strip.
      long a = 3 * k, b = 3 * k + 1, c = 3 * k + 2;
      if (material) {
        const long index = list->triangles[k].materialIndex;
        // All three corners take the triangle's one material. The index is a colour index and is
        // translated through map; one outside the table falls back to material 0.
        a = b = c = index >= 0 && index < static_cast<long>(g.map.size())
                        ? g.map[static_cast<std::size_t>(index)]
                        : 0;
      }
      t.Format("      %ld, %ld, %ld, -1", a, b, c);
      t.Put(k + 1 == count ? "]\n" : (k % 2 == 0 ? ",\n" : ", "));
    }
    // The loop closes the list behind its last triangle, so an empty list has to be closed here.
    if (count == 0) t.Put("]\n");
  };
  t.Put("  IndexedTriangleStripSet {\n");
  indices("    coordIndex [\n", false);
  indices("    normalIndex [\n", false);
  if (n > 0) indices("    materialIndex [\n", true);
  t.Put("  }\n");
  t.Put("}\n");
  // The text is complete by now, so the list is released before the file is written and a failed
  // write cannot leak it.
  KVS_DeleteTriangleList(&list);
  return Append(fileName, t.str()) ? 0 : kFailed;
}

long KV_ExportGeometryIv(const char* fileName) {
  if (!fileName) return kFailed;
  int env = 0;
  // Without an environment graph the result is 0 and no file is written.
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return 0;
  Text t;
  Head(t, "Description: KORVEL Geometry Export");
  const char* ten = "          ";
  bool failed = false;
  // Relies on the geometry types from GT_POINT to GT_FACE being consecutive numbers. A failure
  // ends the loop, but the types gathered so far are still written below.
  for (long type = GT_POINT; type <= GT_FACE && !failed; ++type) {
    int shown = 0;
    int* graphs = nullptr;
    if (KV_GraphAdminGetAllEnvObjGraphIDs(env, static_cast<int>(type), &shown, &graphs) != 0) {
      failed = true;
      break;
    }
    // Only the number of shown graphs matters, to pass over types with nothing on display; the
    // list itself is not used.
    MemFreeF2(&graphs, __FILE__, __LINE__);
    if (shown == 0) continue;
    tIDList ids{0, nullptr};
    if (KGS_GetLocalIndicesOfType(type, &ids) != 0) {
      failed = true;
      break;
    }
    // Objects only shown (highlights) are no exported geometry.
    long kept = 0;
    // Closes up the list in place; kept never overtakes k, so no identifier is overwritten before
    // it has been read.
    for (long k = 0; k < ids.count; ++k)
      if (!KGS_IsTransient(static_cast<unsigned long>(ids.ids[k]))) ids.ids[kept++] = ids.ids[k];
    ids.count = kept;
    std::vector<kvs_geometry_object> records(static_cast<std::size_t>(ids.count));
    int read = 0;
    // After the loop, read is the number of records loaded. If one cannot be loaded, nothing of
    // this type is written, yet the records are still destroyed below.
    for (; read < ids.count; ++read) {
      records[static_cast<std::size_t>(read)] = kvs_geometry_object{};
      if (KGS_GetData(type, static_cast<unsigned long>(ids.ids[read]),
                      &records[static_cast<std::size_t>(read)]) != 0) {
        failed = true;
        break;
      }
    }
    MemFreeF2(&ids.ids, __FILE__, __LINE__);
    if (!failed) {
      const int n = read;
      if (type == GT_POINT && n > 0) {
        t.Put("    Coordinate3 {\n      point [\n");
        for (int k = 0; k < n; ++k) {
          const t3DPoint& p = records[static_cast<std::size_t>(k)].data.point;
          t.Format("%s %f %f %f", ten, p.x, p.y, p.z);
          t.Put(k + 1 < n ? ",\n" : "\n");
        }
        t.Put("      ]\n    }\n  PointSet {\n  }\n");
      } else if (type == GT_LINE && n > 0) {
        t.Put("    Coordinate3 {\n      point [\n");
        for (int k = 0; k < n; ++k) {
          const CLine& l = records[static_cast<std::size_t>(k)].data.line;
          // p1 is a point and p2 acts as direction, so the line is drawn 10000 times p2 to either
          // side: p1 (1, 2, 3) with p2 (0, 0, 1) runs from (1, 2, 10003) to (1, 2, -9997).
          t.Format("%s %f %f %f,\n%s %f %f %f", ten, l.p1.x + 10000 * l.p2.x,
                   l.p1.y + 10000 * l.p2.y, l.p1.z + 10000 * l.p2.z, ten, l.p1.x - 10000 * l.p2.x,
                   l.p1.y - 10000 * l.p2.y, l.p1.z - 10000 * l.p2.z);
          t.Put(k + 1 < n ? ",\n" : "\n");
        }
        t.Put("      ]\n    }\n  IndexedLineSet {\n    coordIndex [\n");
        // Every line put in two points above, so line k joins points 2k and 2k+1.
        for (long k = 0; k < n; ++k) t.Format("%s %ld, %ld, -1,\n", ten, 2 * k, 2 * k + 1);
        t.Put("    ]\n  }\n");
      } else if (type == GT_POLYLINE && n > 0) {
        // Polylines as a line set of their vertices.
        t.Put("    Coordinate3 {\n      point [\n");
        // The points of all polylines form one list, so the total is needed to tell the very last
        // point, the only one without a comma.
        long total = 0;
        for (int k = 0; k < n; ++k)
          total += records[static_cast<std::size_t>(k)].data.polyline.numOfPoints;
        long written = 0;
        for (int k = 0; k < n; ++k) {
          const tPolyline& p = records[static_cast<std::size_t>(k)].data.polyline;
          for (int v = 0; v < p.numOfPoints; ++v) {
            t.Format("%s %f %f %f", ten, p.points[v].x, p.points[v].y, p.points[v].z);
            t.Put(++written < total ? ",\n" : "\n");
          }
        }
        t.Put("      ]\n    }\n  IndexedLineSet {\n    coordIndex [\n");
        // Runs on across the polylines to match the common point list: with 3 and 2 points the
        // rows are 0, 1, 2, -1 and 3, 4, -1.
        long at = 0;
        for (int k = 0; k < n; ++k) {
          const tPolyline& p = records[static_cast<std::size_t>(k)].data.polyline;
          t.Put(ten);
          for (int v = 0; v < p.numOfPoints; ++v) t.Format(" %ld,", at++);
          t.Put(" -1,\n");
        }
        t.Put("    ]\n  }\n");
      } else {
        // Other types add just an empty line per object, no shape.
        for (int k = 0; k < n; ++k) t.Put("\n");
      }
    }
    // Runs after success and failure alike, as the records loaded before an error own contents
    // too.
    for (kvs_geometry_object& r : records) DestroyGeoObjCont(&r);
  }
  t.Put("}\n");
  if (!Append(fileName, t.str())) return kFailed;
  // A failure while reading is reported even though the scene, closed properly, has been written
  // with what was there.
  return failed ? kFailed : 0;
}

long KV_ExportWspImage(tWspContext* workspace, const tKvExportParams* params) {
  if (!workspace || !params || !params->fileName) return 1;
  std::string file = params->fileName;
  // The number is used up here, whether or not the export succeeds later.
  if (g.counter >= 0) file = Numbered(file, g.counter++);
  if (params->format == 15) {
    char man[1024], geo[1024];
    KV_ExportIvNames(file.c_str(), static_cast<long>(workspace->input.canvas), man, geo,
                     sizeof man);
    // With a shared file name the manikin scene comes first and the geometry is added behind it.
    // The viewer is given the manikin's name.
    KV_ExportManIv(man);
    long rc = KV_ExportGeometryIv(geo);
    if (params->viewer && *params->viewer && !StartViewer(params->viewer, man)) rc = kFailed;
    return rc;
  }
  // Scale and pixel factor that are zero or negative count as 1.
  const double scale = params->scale > 0 ? params->scale : 1.0;
  const double factor = params->pixelFactor > 0 ? params->pixelFactor : 1.0;
  std::unique_ptr<Magick::Image> image =
      GetWspWindowImage(workspace, scale, factor, params->printOptimize ? 1 : 0);
  if (!image) return kFailed;
  if (params->printOptimize) {
    try {
      // Magick++ images share their data, so the image must be made the sole owner before its
      // pixels are written. The true colour type makes the pixels hold the colours themselves
      // instead of palette entries.
      image->modifyImage();
      image->type(Magick::TrueColorType);
      const std::size_t w = image->columns(), h = image->rows();
      Magick::PixelPacket* pixels = image->getPixels(0, 0, w, h);
      // The quantum range depends on how the library was built, so the channels are brought to 0
      // to 255 for the print step and scaled back afterwards.
      const double range = Magick::Color::scaleDoubleToQuantum(1.0);
      for (std::size_t k = 0; pixels && k < w * h; ++k) {
        Magick::PixelPacket& p = pixels[k];
        unsigned char rgb[3] = {static_cast<unsigned char>(std::lround(p.red * 255.0 / range)),
                                static_cast<unsigned char>(std::lround(p.green * 255.0 / range)),
                                static_cast<unsigned char>(std::lround(p.blue * 255.0 / range))};
        KV_ExportPrintOptimizePixel(rgb);
        p.red = Magick::Color::scaleDoubleToQuantum(rgb[0] / 255.0);
        p.green = Magick::Color::scaleDoubleToQuantum(rgb[1] / 255.0);
        p.blue = Magick::Color::scaleDoubleToQuantum(rgb[2] / 255.0);
      }
      // Without this call the changed pixels need not reach the image.
      image->syncPixels();
    } catch (const Magick::Exception&) {
      return kFailed;
    }
  }
  if (!WritePicture(*image, file)) return kFailed;
  // Among the picture formats only 13 opens the viewer. If it cannot be started the result is 46,
  // although the picture is already in place.
  if (params->format == 13 && params->viewer && *params->viewer &&
      !StartViewer(params->viewer, file))
    return kFailed;
  return 0;
}

}  // extern "C"
