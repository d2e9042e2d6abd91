// Writes the contact contour data of the seated manikin
// (korvel_sitzt/tambercontour/) from the installation's standard bodies,
// through the kernel's flat interface and the geometry store:
//   model/KTCont_man.bd, KTCont_woman.bd, KTCont_child.bd  the medium bodies'
//       body dimensions;
//   model/KTCont.pos  the seated posture: every joint at its optimal angles
//       of the "auto" posture model (the model's driving optimum);
//   geometry/KTCONT.SAT  point objects "KT_CONT_POINT<n>" on the skin of the
//       standard Man in that posture, grouped by the nine coordinate systems
//       that carry them inside "KTC_CONTACT_CONTOUR";
//   data/ktcont_cgrids.txt  the grids of those points: the main back and
//       pelvis grid (one row per lateral position, from the upper back down
//       round the buttocks to under the hip joints), the two thigh side
//       grids and a free grid across the base of the neck;
//   data/ktcont_trimmparams.txt  the trim curve of the main surface;
//   data/ktcont_joints.txt  the spine joints the posture check adds up;
//   data/ktcont_scalef_man.txt, ktcont_scalef_woman.txt  per coordinate
//       system and local axis, two pairs of skin points of the body that
//       span its skin along that axis at two levels.
// Contour points are the outermost skin points along rays that come from
// outside the body towards its back, buttocks and thighs.
//
// Usage: korvel_contact_contour --runtime DIR
// Exit 0 on success, 2 on a usage error, 1 on any other failure.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"
#include "tools/installation.h"

namespace fs = std::filesystem;

namespace {

void Check(long result, const std::string& what) {
  if (result != 0) throw std::runtime_error(what + " failed: " + std::to_string(result));
}

struct V {
  double x = 0, y = 0, z = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Unit(V a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? (1.0 / l) * a : a;
}
V FromP(const t3DPoint& p) { return {p.x, p.y, p.z}; }

long Create(const char* name, long gender) {
  tManDefinition definition{gender, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = gender == GENDER_CHILD ? AGE_CHILD : AGE_ALL;
  params.nation = NATION_USA;
  params.childAge = 72;
  params.accelerationYear = 2012;
  long id = 0;
  Check(KVS_CreateManikin(name, &definition, &params, &id), std::string("creating ") + name);
  return id;
}

// Every joint at its optimal angles of the manikin's posture model.
void DrivingOptimum(long man) {
  Check(KVS_SetPostureModel(man, PM_CAR), "choosing the posture model");
  tListObject list{};
  Check(KVS_GetJointAngleList(man, &list.joints), "reading the joint angles");
  for (int i = 0; i < list.joints.count; ++i) {
    t3DAngle optimal{}, base{};
    if (KVS_GetOptimalAngles(man, list.joints.ids[i], &optimal, &base) == KVSERR_OK)
      for (int k = 0; k < 3; ++k) list.joints.angles[i][k] = optimal[k];
  }
  const long r = KVS_SetJointAngles(man, &list.joints, 0, nullptr);
  DestroyListObjectCont(&list, LT_JOINTS);
  Check(r, "setting the optimal angles");
}

V Joint(long man, const char* name) {
  long id = -1;
  t3DPoint p{};
  Check(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), std::string("finding ") + name);
  Check(KVS_GetBodyPointCoords(man, id, &p), std::string("reading ") + name);
  return FromP(p);
}

struct SkinPoint {
  std::string name, element;
  V world;
};

std::vector<SkinPoint> SkinPoints(long man) {
  tListObject list{};
  Check(KVS_GetSkinPoints(man, &list.idPoints), "listing the skin points");
  std::vector<SkinPoint> out;
  for (int i = 0; i < list.idPoints.count; ++i) {
    char* name = nullptr;
    if (KVS_MapId2Name(man, MPM_SKINPOINT, list.idPoints.ids[i], OF_GENERIC, &name) != KVSERR_OK ||
        !name)
      continue;
    SkinPoint p;
    p.name = name;
    kvsFreeString(&name);
    p.element = p.name.substr(0, p.name.find('_'));
    p.world = FromP(list.idPoints.points[i]);
    out.push_back(p);
  }
  DestroyListObjectCont(&list, LT_POINTS_AND_IDS);
  if (out.empty()) throw std::runtime_error("the manikin has no skin points");
  return out;
}

struct Frame {
  V o, x, y, z;
  V Local(V w) const {
    const V d = w - o;
    return {Dot(d, x), Dot(d, y), Dot(d, z)};
  }
};

Frame ElementFrame(long man, const char* element) {
  long id = -1;
  Check(KVS_MapName2Id(man, MPM_ELEMENT, element, &id), std::string("finding ") + element);
  t3DPoint o{}, x{}, y{}, z{};
  Check(KVS_GetElementCoordSys(man, id, &o, &x, &y, &z), std::string("frame of ") + element);
  return {FromP(o), FromP(x), FromP(y), FromP(z)};
}

double Comp(V v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// ---------------------------------------------------------------- the contour

struct Position {
  bool defined = false;
  int number = 0;  // n of "KT_CONT_POINT<n>"
};
struct Grid {
  std::string name;
  int kind = 0;
  std::vector<std::vector<Position>> rows;
};

const char* const kGroups[9][2] = {
    {"UHW", "KTC_THORAX1"}, {"OBW", "KTC_THORAX2"}, {"BEC", "KTC_PELVIS"},
    {"OSR", "KTC_RTHIGH"},  {"OSL", "KTC_LTHIGH"},  {"VL1", "KTC_LUMBAR1"},
    {"VL2", "KTC_LUMBAR2"}, {"VL3", "KTC_LUMBAR3"}, {"VL4", "KTC_LUMBAR4"}};

struct Contour {
  std::vector<V> points;              // by number - 1
  std::vector<int> group;             // index into kGroups
  std::map<std::string, int> bySkin;  // a skin point found twice is one contour point
  std::vector<Grid> grids;

  Position Add(const SkinPoint* p, int g) {
    Position pos;
    if (!p) return pos;
    pos.defined = true;
    // A skin point met twice would fold the surface: the second is left out.
    if (bySkin.count(p->name)) {
      pos.defined = false;
      return pos;
    }
    points.push_back(p->world);
    group.push_back(g);
    pos.number = static_cast<int>(points.size());
    bySkin[p->name] = pos.number;
    return pos;
  }
};

// The skin's cross sections ("<element>_<k>"), each with its points.
struct Section {
  std::string element;
  std::vector<const SkinPoint*> points;
  V centre;
};

std::vector<Section> Sections(const std::vector<SkinPoint>& skin,
                              const std::vector<std::string>& elements) {
  std::map<std::string, std::size_t> index;
  std::vector<Section> out;
  for (const SkinPoint& p : skin) {
    if (std::find(elements.begin(), elements.end(), p.element) == elements.end()) continue;
    const std::string name = p.name.substr(0, p.name.rfind('_'));
    auto it = index.find(name);
    if (it == index.end()) {
      it = index.emplace(name, out.size()).first;
      out.push_back(Section{p.element, {}, {}});
    }
    out[it->second].points.push_back(&p);
  }
  for (Section& s : out) {
    for (const SkinPoint* p : s.points) s.centre = s.centre + p->world;
    s.centre = (1.0 / static_cast<double>(s.points.size())) * s.centre;
  }
  return out;
}

// The section's points facing `outward` (within 80 degrees of it about the
// section's centre) in the order of their angle towards `side`: the k-th
// from the middle one (k negative towards -side); null when there is none.
const SkinPoint* Pick(const Section& s, V outward, V side, int k) {
  std::vector<std::pair<double, const SkinPoint*>> facing;
  for (const SkinPoint* p : s.points) {
    const V d = p->world - s.centre;
    const double a = std::atan2(Dot(d, side), Dot(d, outward)) * 180.0 / 3.14159265358979323846;
    if (std::fabs(a) < 80) facing.push_back({a, p});
  }
  if (facing.empty()) return nullptr;
  std::sort(facing.begin(), facing.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  std::size_t middle = 0;
  for (std::size_t i = 1; i < facing.size(); ++i)
    if (std::fabs(facing[i].first) < std::fabs(facing[middle].first)) middle = i;
  const long i = static_cast<long>(middle) + k;
  if (i < 0 || i >= static_cast<long>(facing.size())) return nullptr;
  return facing[static_cast<std::size_t>(i)].second;
}

Contour BuildContour(long man, const std::vector<SkinPoint>& skin) {
  Contour c;
  const V hr = Joint(man, "GHUR"), hl = Joint(man, "GHUL");
  const V hip = 0.5 * (hr + hl);
  const V s1 = Joint(man, "GLK"), t12 = Joint(man, "GBL"), c7 = Joint(man, "GHB");
  const V knee = 0.5 * (Joint(man, "GKNR") + Joint(man, "GKNL"));
  const V up{0, 0, 1};
  V fwd = knee - hip;
  fwd.z = 0;
  fwd = Unit(fwd);
  const V side = Unit(V{-fwd.y, fwd.x, 0});  // towards the manikin's left
  const V trunk = Unit(c7 - s1);
  V back = Unit(Dot(trunk, fwd) * trunk - fwd);  // across the trunk, backwards
  const double spine = Dot(t12 - s1, trunk);
  const double chest = Dot(c7 - s1, trunk);

  // The group of a back point: the lumbar system by its level between S1 and
  // T12 (the top fifth goes with VL1), the pelvis below, the thorax above.
  auto backGroup = [&](V p) {
    const double t = Dot(p - s1, trunk) / spine;
    if (t < 0) return 2;
    if (t >= 1) return 1;
    return 8 - std::min(3, static_cast<int>(t * 5.0));
  };

  // The trunk's sections from the shoulders down to the pelvis, the thighs'
  // from the hip forwards.
  std::vector<Section> trunkSections = Sections(skin, {"BEC", "ULW", "OLW", "UBW", "OBW"});
  std::vector<Section> kept;
  for (const Section& s : trunkSections) {
    const double level = Dot(s.centre - s1, trunk);
    if (level <= 0.92 * chest) kept.push_back(s);
  }
  std::sort(kept.begin(), kept.end(), [&](const Section& a, const Section& b) {
    return Dot(a.centre - s1, trunk) > Dot(b.centre - s1, trunk);
  });
  std::vector<Section> thigh[2];
  for (int k = 0; k < 2; ++k) {
    thigh[k] = Sections(skin, {k == 0 ? "OSR" : "OSL"});
    std::sort(thigh[k].begin(), thigh[k].end(), [&](const Section& a, const Section& b) {
      return Dot(a.centre - hip, fwd) < Dot(b.centre - hip, fwd);
    });
  }
  const V down = -1.0 * up;

  // Rows of the main grid from the right side round the back to the left.
  Grid main;
  main.name = "KTC_MAIN_BACK_PELVIS";
  main.kind = 1;
  for (int a = -3; a <= 3; ++a) {
    std::vector<Position> row;
    for (const Section& s : kept) {
      const SkinPoint* p = Pick(s, back, side, a);
      row.push_back(c.Add(p, p ? backGroup(p->world) : 2));
    }
    main.rows.push_back(row);
  }
  c.grids.push_back(main);

  // The thighs: rows across the underside of the thigh, forwards from the
  // hip; the stitching puts the first row at the main rows' last points
  // (right: main rows 1 to 3, left: 7 to 5).
  for (int k = 0; k < 2; ++k) {
    Grid g;
    g.name = k == 0 ? "KTC_RIGHT_THIGH" : "KTC_LEFT_THIGH";
    g.kind = k == 0 ? 2 : 3;  // joined to the main rows from the first / from the last
    for (const Section& s : thigh[k]) {
      std::vector<Position> row;
      for (int j = 0; j < 3; ++j) {
        const int a = k == 0 ? j - 1 : 1 - j;
        row.push_back(c.Add(Pick(s, down, side, a), 3 + k));
      }
      g.rows.push_back(row);
    }
    c.grids.push_back(g);
  }

  // Across the upper back and the base of the neck, above the main grid.
  Grid neck;
  neck.name = "KTC_UPPER_BACK";
  neck.kind = 0;
  std::vector<Section> upper = Sections(skin, {"OBW", "UHW"});
  std::sort(upper.begin(), upper.end(), [&](const Section& a, const Section& b) {
    return Dot(a.centre - s1, trunk) > Dot(b.centre - s1, trunk);
  });
  for (const Section& s : upper) {
    const double level = Dot(s.centre - s1, trunk);
    if (level <= 0.92 * chest || level > 1.15 * chest) continue;
    std::vector<Position> row;
    for (int a = -2; a <= 2; ++a) {
      const SkinPoint* p = Pick(s, back, side, a);
      row.push_back(c.Add(p, s.element == "UHW" ? 0 : 1));
    }
    neck.rows.push_back(row);
  }
  c.grids.push_back(neck);
  return c;
}

unsigned long MakeObject(long type, const std::string& name, unsigned long group) {
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  Check(
      KGS_CreateGeoObjectEntry(type, name.c_str(), 0, group, 0, &changed, &local, &global, &unique),
      "creating " + name);
  kvsFreeString(&unique);
  if (changed) throw std::runtime_error("the name " + name + " is taken");
  return global;
}

void WriteGeometry(const Contour& c, const fs::path& path) {
  const unsigned long root = MakeObject(GT_GROUP, "KTC_CONTACT_CONTOUR", 0);
  unsigned long groups[9];
  for (int g = 0; g < 9; ++g) groups[g] = MakeObject(GT_GROUP, kGroups[g][1], root);
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    const unsigned long id =
        MakeObject(GT_POINT, "KT_CONT_POINT" + std::to_string(i + 1), groups[c.group[i]]);
    kvs_geometry_object r{};
    r.type = GT_POINT;
    r.data.point = {c.points[i].x, c.points[i].y, c.points[i].z};
    Check(KGS_SetData(id, &r), "placing a contour point");
  }
  long ids[1] = {static_cast<long>(root)};
  tIDList list{1, ids};
  Check(KGS_SaveObjectsToFile(path.c_str(), &list, -1, -1), "writing " + path.string());
}

std::string Grids(const Contour& c) {
  std::string s =
      "* Grids of the contact contour: number of grids; per grid its name, its\n"
      "* kind (1 main, 2 side joined in row order, 3 side joined in reverse\n"
      "* order, else free) and its number of rows; per row the number of\n"
      "* positions and the point names (UNDEF: no point).\n";
  s += std::to_string(c.grids.size()) + "\n";
  for (const Grid& g : c.grids) {
    s += g.name + "\n" + std::to_string(g.kind) + "\n" + std::to_string(g.rows.size()) + "\n";
    for (const auto& row : g.rows) {
      s += std::to_string(row.size());
      for (const Position& p : row)
        s += p.defined ? " KT_CONT_POINT" + std::to_string(p.number) : std::string(" UNDEF");
      s += "\n";
    }
  }
  return s;
}

// The outline of the main surface with rounded corners, inside its
// parameter square.
std::string TrimParams() {
  const double pts[][2] = {{0.02, 0.10}, {0.02, 0.90}, {0.10, 0.98}, {0.90, 0.98}, {0.98, 0.90},
                           {0.98, 0.10}, {0.90, 0.02}, {0.10, 0.02}, {0.02, 0.10}};
  const int n = sizeof pts / sizeof pts[0];
  std::string s = "nrConses = 1\nnrParams = " + std::to_string(n) + "\n";
  char line[64];
  for (const auto& p : pts) {
    std::snprintf(line, sizeof line, "%.2f %.2f\n", p[0], p[1]);
    s += line;
  }
  return s;
}

// Per system and axis two pairs of skin points spanning the measuring
// element's skin along the axis: in its upper and lower half along the axis
// of its largest extent (both the whole extent for that axis itself).
std::string ScaleFactors(long man, const std::vector<SkinPoint>& skin) {
  struct Entry {
    const char* name;
    const char* element;  // the measuring element
  } entries[] = {{"UHW", "UHW"}, {"OBW", "OBW"}, {"BEC", "BEC"}, {"OSR", "OSR"}, {"OSL", "OSL"},
                 {"T12", "OLW"}, {"VL1", "OLW"}, {"VL2", "OLW"}, {"VL3", "ULW"}, {"VL4", "ULW"}};
  std::string s =
      "* Scale factors of the contact contour: number of entries; per entry its\n"
      "* name, the flags of the x, y and z axes and per flagged axis [the measuring\n"
      "* element], the points A1, A2, B1, B2 and the interpolation axis (1 x, 2 y, 3 z).\n";
  s += std::to_string(sizeof entries / sizeof entries[0]) + "\n";
  for (const Entry& e : entries) {
    const bool isElement = std::strcmp(e.name, e.element) == 0;
    const Frame f = ElementFrame(man, e.element);
    std::vector<std::pair<std::string, V>> local;
    for (const SkinPoint& p : skin)
      if (p.element == e.element) local.push_back({p.name, f.Local(p.world)});
    if (local.size() < 4)
      throw std::runtime_error(std::string("too few skin points on ") + e.element);
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = hi[a] = Comp(local[0].second, a);
      for (const auto& p : local) {
        lo[a] = std::min(lo[a], Comp(p.second, a));
        hi[a] = std::max(hi[a], Comp(p.second, a));
      }
    }
    int b = 0;
    for (int a = 1; a < 3; ++a)
      if (hi[a] - lo[a] > hi[b] - lo[b]) b = a;
    const double middle = 0.5 * (lo[b] + hi[b]);
    s += std::string(e.name) + "\n1 1 1\n";
    for (int a = 0; a < 3; ++a) {
      if (!isElement) s += std::string(e.element) + "\n";
      for (int half = 0; half < 2; ++half) {
        const std::pair<std::string, V>*mx = nullptr, *mn = nullptr;
        for (const auto& p : local) {
          const double l = Comp(p.second, b);
          if (a != b && (half == 0 ? l < middle : l >= middle)) continue;
          if (!mx || Comp(p.second, a) > Comp(mx->second, a)) mx = &p;
          if (!mn || Comp(p.second, a) < Comp(mn->second, a)) mn = &p;
        }
        if (!mx || !mn)
          throw std::runtime_error(std::string("no measuring points on ") + e.element);
        s += mx->first + "\n" + mn->first + "\n";
      }
      s += std::to_string(b + 1) + "\n";
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  return korvel_tools::RunOnInstallation(
      argc, argv, "korvel_contact_contour", [](const fs::path& runtime) {
        const fs::path out = runtime / "korvel_sitzt" / "tambercontour";
        for (const char* d : {"data", "geometry", "model"}) fs::create_directories(out / d);
        korvel_tools::PrivateDir temp("korvel-contact-contour");
        korvel_tools::UseRunCipher();
        Check(KVS_Init(), "opening the kernel");
        Check(KGS_Init(), "opening the geometry store");
        const long man = Create("Man", GENDER_MAN);
        const long woman = Create("Woman", GENDER_WOMAN);
        const long child = Create("Child", GENDER_CHILD);
        korvel_tools::SaveDataSetPlain(man, temp.path(), out / "model/KTCont_man.bd", DST_BODYMEAS);
        korvel_tools::SaveDataSetPlain(woman, temp.path(), out / "model/KTCont_woman.bd",
                                       DST_BODYMEAS);
        korvel_tools::SaveDataSetPlain(child, temp.path(), out / "model/KTCont_child.bd",
                                       DST_BODYMEAS);
        DrivingOptimum(man);
        korvel_tools::SaveDataSetPlain(man, temp.path(), out / "model/KTCont.pos", DST_POSTURE);
        Check(KVS_LoadDataSet(woman, (out / "model/KTCont.pos").c_str(), DST_POSTURE),
              "seating the Woman");
        const std::vector<SkinPoint> manSkin = SkinPoints(man);
        const Contour contour = BuildContour(man, manSkin);
        WriteGeometry(contour, out / "geometry/KTCONT.SAT");
        korvel_tools::WriteText(out / "data/ktcont_cgrids.txt", Grids(contour));
        korvel_tools::WriteText(out / "data/ktcont_trimmparams.txt", TrimParams());
        korvel_tools::WriteText(out / "data/ktcont_joints.txt",
                                "* Joints whose angles the contour's posture check adds up.\n"
                                "4\nGLK\nGLL\nGBL\nGBB\n");
        korvel_tools::WriteText(out / "data/ktcont_scalef_man.txt", ScaleFactors(man, manSkin));
        korvel_tools::WriteText(out / "data/ktcont_scalef_woman.txt",
                                ScaleFactors(woman, SkinPoints(woman)));
        KGS_End();
        Check(KVS_End(), "closing the kernel");
      });
}
