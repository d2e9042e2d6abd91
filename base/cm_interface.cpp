#include "base/cm_interface.h"

#include <new>
#include <set>
#include <vector>

namespace {

enum ResultCode { kOk = 0, kNoMem = 1, kNullArg = 2, kBadHandle = 3 };

// The registry: five sets of handle addresses.  A handle is only ever looked
// up by its value, so a stale or foreign pointer is refused untouched.
struct Registry {
  std::set<const void*> modifiable;
  std::set<const void*> registered;  // CM_SetValidObject and constant colours
  std::set<const void*> oldGui;
  std::set<const void*> oldSatColors;
  std::set<const void*> oldSatMaterials;
};

Registry& Reg() {
  static Registry* r = new Registry();  // process lifetime; never destroyed
  return *r;
}

bool IsModifiable(const void* h) { return h && Reg().modifiable.count(h) != 0; }

bool IsReadable(const void* h) {
  if (!h) return false;
  const Registry& r = Reg();
  return r.modifiable.count(h) || r.registered.count(h) || r.oldGui.count(h) ||
         r.oldSatColors.count(h) || r.oldSatMaterials.count(h);
}

ColorMaterial WhiteMaterial() { return ColorMaterial(RGBADef(1.0f, 1.0f, 1.0f, 1.0f)); }

ColorMaterialList& OldGuiList() {
  static ColorMaterialList* list = new ColorMaterialList(ColorMaterialList::IndexList);
  return *list;
}

// Fills every empty old GUI slot with white and registers it.
ColorMaterialList& FilledOldGuiList() {
  ColorMaterialList& list = OldGuiList();
  if (list.empty()) {
    for (int i = 0; i < 64; ++i) {
      list.add(i, WhiteMaterial());
      Reg().oldGui.insert(list.find(i));
    }
  }
  return list;
}

struct Rgb {
  float r, g, b;
};

const Rgb kSatColors[48] = {
    {0, 0, 0.28f},
    {1, 1, 0.85f},
    {0, 0, 0.3f},
    {1, 1, 0.8f},
    {0, 0.5f, 0.1f},
    {1, 0.83f, 0.54f},
    {1, 1, 0},
    {0.68f, 0.68f, 0.68f},
    {0.71f, 1, 0.87f},
    {1, 0, 0},
    {1, 0.5f, 0.5f},
    {0.5f, 0.8f, 0.71f},
    {1, 1, 0.7f},
    {1, 0.08f, 0.73f},
    {0.16f, 0.9f, 0.28f},
    {1, 0.39f, 0},
    {0, 0, 0},
    {0.996094f, 0.996094f, 0.996094f},
    {0.996094f, 0.199219f, 0.300781f},
    {0.101562f, 0.996094f, 0.300781f},
    {0, 0.398438f, 0.996094f},
    {0.996094f, 0.996094f, 0.300781f},
    {0.996094f, 0.449219f, 0.996094f},
    {0.101562f, 0.898438f, 0.945312f},
    {0.300781f, 0.300781f, 0.300781f},
    {0.546875f, 0.546875f, 0.546875f},
    {0.597656f, 0, 0.050781f},
    {0, 0.699219f, 0.449219f},
    {0, 0, 0.546875f},
    {0.746094f, 0.648438f, 0.449219f},
    {0.699219f, 0, 0.597656f},
    {0, 0.597656f, 0.699219f},
    {0.078431f, 0.078431f, 0.078431f},
    {0.235294f, 0.235294f, 0.235294f},
    {0.470588f, 0.470588f, 0.470588f},
    {0.784314f, 0.784314f, 0.784314f},
    {0.862745f, 0.078431f, 0.078431f},
    {0.862745f, 0.235294f, 0.235294f},
    {0.862745f, 0.470588f, 0.470588f},
    {0.862745f, 0.784314f, 0.784314f},
    {0.078431f, 0.862745f, 0.078431f},
    {0.546875f, 0.862745f, 0.235294f},
    {0.597656f, 0.862745f, 0.470588f},
    {0, 0.862745f, 0.784314f},
    {0.078431f, 0.078431f, 0.862745f},
    {0.235294f, 0.235294f, 0.862745f},
    {0.470588f, 0.470588f, 0.862745f},
    {0.784314f, 0.784314f, 0.862745f},
};

// Ambient, diffuse, specular of the first sixteen old saturation materials.
const Rgb kSatMaterials[16][3] = {
    {{0, 0, 0}, {0.01f, 0.01f, 0.01f}, {0.5f, 0.5f, 0.5f}},
    {{0.25f, 0.20725f, 0.20725f}, {1, 0.829f, 0.829f}, {0.296648f, 0.296648f, 0.296648f}},
    {{0.1745f, 0.01175f, 0.01175f},
     {0.61424f, 0.04136f, 0.04136f},
     {0.727811f, 0.626959f, 0.626959f}},
    {{0.0215f, 0.1745f, 0.0215f}, {0.07568f, 0.61424f, 0.07568f}, {0.633f, 0.727811f, 0.633f}},
    {{0.1f, 0.1f, 0.9f}, {0.2f, 0.2f, 0.8f}, {0.9f, 0.9f, 0.98f}},
    {{0.24725f, 0.1995f, 0.0745f},
     {0.75164f, 0.60648f, 0.22648f},
     {0.628281f, 0.555802f, 0.366065f}},
    {{0.9f, 0.3f, 0.8f}, {0.9f, 0.25f, 0.9f}, {0.9f, 0.9f, 0.98f}},
    {{0.1f, 0.18725f, 0.1745f}, {0.396f, 0.74151f, 0.69102f}, {0.297254f, 0.30829f, 0.306678f}},
    {{0.05375f, 0.05f, 0.06625f}, {0.18275f, 0.17f, 0.22525f}, {0.332741f, 0.328634f, 0.346435f}},
    {{0.19225f, 0.19225f, 0.19225f},
     {0.50754f, 0.50754f, 0.50754f},
     {0.508273f, 0.508273f, 0.508273f}},
    {{0, 0, 0}, {0.5f, 0, 0}, {0.7f, 0.6f, 0.6f}},
    {{0, 0, 0}, {0.1f, 0.35f, 0.1f}, {0.45f, 0.55f, 0.45f}},
    {{0.05f, 0.05f, 0.5f}, {0.1f, 0.1f, 0.8f}, {0.9f, 0.9f, 0.98f}},
    {{0.329412f, 0.223529f, 0.027451f},
     {0.780392f, 0.568627f, 0.113725f},
     {0.992157f, 0.941176f, 0.807843f}},
    {{0.6f, 0.05f, 0.5f}, {0.9f, 0.1f, 0.8f}, {0.9f, 0.9f, 0.98f}},
    {{0, 0.1f, 0.06f}, {0, 0.509804f, 0.509804f}, {0.501961f, 0.501961f, 0.501961f}},
};

RGBADef Opaque(const Rgb& c) { return RGBADef(c.r, c.g, c.b, 1.0f); }

ColorMaterialList& OldSatColorList() {
  static ColorMaterialList* list = [] {
    auto* l = new ColorMaterialList(ColorMaterialList::IndexList);
    for (int i = 0; i < 48; ++i) {
      l->add(i, ColorMaterial(Opaque(kSatColors[i])));
      Reg().oldSatColors.insert(l->find(i));
    }
    return l;
  }();
  return *list;
}

ColorMaterialList& OldSatMaterialList() {
  static ColorMaterialList* list = [] {
    auto* l = new ColorMaterialList(ColorMaterialList::IndexList);
    const RGBADef black(0, 0, 0, 1);
    for (int i = 0; i < 32; ++i) {
      const Rgb* m = kSatMaterials[i % 16];
      l->add(i, ColorMaterial(Opaque(m[0]), Opaque(m[1]), Opaque(m[2]), black, false));
    }
    const float levels[4] = {0.078431f, 0.235294f, 0.470588f, 0.784314f};
    const float full = 0.862745f;
    const Rgb ambient = {0.01f, 0.01f, 0.01f};
    const Rgb specular = {0.501961f, 0.501961f, 0.501961f};
    for (int group = 0; group < 4; ++group) {
      for (int k = 0; k < 4; ++k) {
        const float v = levels[k];
        Rgb d = {v, v, v};  // group 0: grey
        if (group == 1) d.r = full;
        if (group == 2) d.g = full;
        if (group == 3) d.b = full;
        l->add(32 + 4 * group + k,
               ColorMaterial(Opaque(ambient), Opaque(d), Opaque(specular), black, false));
      }
    }
    for (int i = 0; i < 48; ++i) Reg().oldSatMaterials.insert(l->find(i));
    return l;
  }();
  return *list;
}

const std::vector<ColorMaterial>& ConstColors() {
  static std::vector<ColorMaterial>* colors = [] {
    const Rgb table[10] = {{1, 1, 1},
                           {0, 0, 0},
                           {1, 0, 0},
                           {0, 1, 0},
                           {0, 0, 1},
                           {1, 1, 0},
                           {0, 1, 1},
                           {1, 0, 1},
                           {0.75f, 0.75f, 0.75f},
                           {0.25f, 0.25f, 0.25f}};
    auto* v = new std::vector<ColorMaterial>();
    v->reserve(10);
    for (const Rgb& c : table) v->emplace_back(Opaque(c));
    for (const ColorMaterial& m : *v) Reg().registered.insert(&m);
    return v;
  }();
  return *colors;
}

int CreateInto(const ColorMaterial& value, ColorMaterial** h) {
  ColorMaterial* m = new (std::nothrow) ColorMaterial(value);
  if (!m) return kNoMem;
  Reg().modifiable.insert(m);
  *h = m;
  return kOk;
}

}  // namespace

extern "C" {

int CM_CreateFromRGB(float r, float g, float b, ColorMaterial** h) {
  return CM_CreateFromRGBA(r, g, b, 1.0f, h);
}

int CM_CreateFromRGBA(float r, float g, float b, float a, ColorMaterial** h) {
  if (!h) return kNullArg;
  return CreateInto(ColorMaterial(RGBADef(r, g, b, a)), h);
}

int CM_CreateFromFullMaterial(const tFullMaterial* src, ColorMaterial** h) {
  if (!src || !h) return kNullArg;
  return CreateInto(ColorMaterial(*src, false), h);
}

int CM_CreateFromKorvelMaterial(const tKorvelMaterial* src, ColorMaterial** h) {
  if (!src || !h) return kNullArg;
  return CreateInto(ColorMaterial(*src, false), h);
}

int CM_CreateFromCM(const ColorMaterial* src, ColorMaterial** h) {
  if (!h) return kNullArg;
  if (!IsReadable(src)) return kBadHandle;
  return CreateInto(*src, h);
}

int CM_Destroy(ColorMaterial** h) {
  if (!h) return kNullArg;
  if (!IsModifiable(*h)) return kBadHandle;
  Reg().modifiable.erase(*h);
  delete *h;
  *h = nullptr;
  return kOk;
}

int CM_Copy(const ColorMaterial* src, ColorMaterial* target) {
  if (!IsReadable(src) || !IsModifiable(target)) return kBadHandle;
  *target = *src;
  return kOk;
}

int CM_SetValidObject(const ColorMaterial* m) {
  Registry& r = Reg();
  if (m && !r.registered.count(m) && !r.oldGui.count(m) && !r.oldSatColors.count(m) &&
      !r.oldSatMaterials.count(m))
    r.registered.insert(m);
  return kOk;
}

int CM_SetTextureFilename(ColorMaterial* h, const char* filename) {
  if (!IsModifiable(h)) return kBadHandle;
  h->getTextureParam().setTextureFilename(filename ? filename : "");
  return kOk;
}

int CM_SetInvisibilityFlag(ColorMaterial* h, int flag) {
  if (!IsModifiable(h)) return kBadHandle;
  h->setInvisibleFlag(flag != 0);
  return kOk;
}

int CM_GetRGB(const ColorMaterial* h, float* r, float* g, float* b) {
  if (!h) return kBadHandle;
  if (!r || !g || !b) return kNullArg;
  if (!IsReadable(h)) return kBadHandle;
  h->getRGBAValues().getValues(*r, *g, *b);
  return kOk;
}

int CM_GetRGBA(const ColorMaterial* h, float* r, float* g, float* b, float* a) {
  if (!h) return kBadHandle;
  if (!r || !g || !b || !a) return kNullArg;
  if (!IsReadable(h)) return kBadHandle;
  h->getRGBAValues().getValues(*r, *g, *b, *a);
  return kOk;
}

int CM_GetFullMaterial(const ColorMaterial* h, tFullMaterial* out) {
  if (!out) return kNullArg;
  if (!IsReadable(h)) return kBadHandle;
  h->getValues(*out);
  return kOk;
}

int CM_GetKorvelMaterial(const ColorMaterial* h, tKorvelMaterial* out) {
  if (!out) return kNullArg;
  if (!IsReadable(h)) return kBadHandle;
  h->getValues(*out);
  return kOk;
}

int CM_IsInvisible(const ColorMaterial* h) {
  if (!IsReadable(h)) return 1;
  if (h->isInvisibleFlag()) return 1;
  tFullMaterial f;
  h->getValues(f);
  return (f.ambient[3] == 0 && f.diffuse[3] == 0 && f.specular[3] == 0 && f.emission[3] == 0) ? 1
                                                                                              : 0;
}

int CM_IsTransparent(const ColorMaterial* h) {
  if (!IsReadable(h)) return 0;
  tFullMaterial f;
  h->getValues(f);
  return (f.ambient[3] != 1 || f.diffuse[3] != 1 || f.specular[3] != 1 || f.emission[3] != 1) ? 1
                                                                                              : 0;
}

const char* CM_GetTextureFilename(const ColorMaterial* h) {
  if (!IsReadable(h)) return nullptr;
  const std::string& name = h->getTextureParam().filename;
  return name.empty() ? nullptr : name.c_str();
}

int CM_IsEqual(const ColorMaterial* a, const ColorMaterial* b) {
  if (!IsReadable(a) || !IsReadable(b)) return 0;
  return *a == *b ? 1 : 0;
}

const ColorMaterial* CM_GetColor(tColorEnum color) {
  const std::vector<ColorMaterial>& c = ConstColors();
  const int i = static_cast<int>(color);
  if (i < 0 || i >= static_cast<int>(c.size())) return nullptr;
  return &c[i];
}

const ColorMaterial* CM_GetConstColor(tColorEnum color) { return CM_GetColor(color); }

const ColorMaterial* CM_GetOldGuiColor(int index) {
  if (index < 0 || index > 63) return nullptr;
  return FilledOldGuiList().find(index);
}

void CM_SetOldGuiColor(int index, const ColorMaterial* h) {
  if (!IsReadable(h)) return;
  const ColorMaterial copy(*h);  // h may be the slot itself
  ColorMaterialList& list = FilledOldGuiList();
  if (index >= 0 && index <= 63) list.replace(index, copy);
}

const ColorMaterial* CM_GetClosestOldGuiColor(float r, float g, float b) {
  return FilledOldGuiList().findClosestRGBA(ColorMaterial(RGBADef(r, g, b, 1.0f)));
}

const ColorMaterial* CM_GetOldSatColor(int index) {
  if (index < 0 || index > 47) return nullptr;
  return OldSatColorList().find(index);
}

const ColorMaterial* CM_GetOldSatMaterial(int index) {
  if (index < 0 || index > 47) return nullptr;
  return OldSatMaterialList().find(index);
}

int CMU_CopyFromRGB(float r, float g, float b, ColorMaterial* target) {
  if (!IsModifiable(target)) return kBadHandle;
  *target = ColorMaterial(RGBADef(r, g, b, 1.0f));
  return kOk;
}

int CMU_CopyFromFullMaterial(const tFullMaterial* src, ColorMaterial* target) {
  if (!src) return kNullArg;
  if (!IsModifiable(target)) return kBadHandle;
  *target = ColorMaterial(*src, false);
  return kOk;
}

int CMU_CopyFromKorvelMaterial(const tKorvelMaterial* src, ColorMaterial* target) {
  if (!src) return kNullArg;
  if (!IsModifiable(target)) return kBadHandle;
  *target = ColorMaterial(*src, false);
  return kOk;
}

int CMU_ColorCM(const ColorMaterial* src, ColorMaterial** target) {
  if (!target) return kNullArg;  // the address must be given; refuse rather than crash
  if (src && *target) return CM_Copy(src, *target);
  if (src) return CM_CreateFromCM(src, target);
  if (*target) return CM_Destroy(target);
  return kOk;
}

int CMU_ColorRGB(float r, float g, float b, ColorMaterial** target) {
  if (!target) return kNullArg;
  if (*target) return CMU_CopyFromRGB(r, g, b, *target);
  return CM_CreateFromRGB(r, g, b, target);
}

int CMU_ColorFullMaterial(const tFullMaterial* src, ColorMaterial** target) {
  if (!target) return kNullArg;
  if (*target) return CMU_CopyFromFullMaterial(src, *target);
  return CM_CreateFromFullMaterial(src, target);
}

int CMU_ColorKorvelMaterial(const tKorvelMaterial* src, ColorMaterial** target) {
  if (!target) return kNullArg;
  if (*target) return CMU_CopyFromKorvelMaterial(src, *target);
  return CM_CreateFromKorvelMaterial(src, target);
}

const ColorMaterial* CMU_GetConstCM(const ColorMaterial* h) { return h; }

const ColorMaterial* const* CMU_GetConstCMPtr(ColorMaterial* const* h) { return h; }

}  // extern "C"

const ColorMaterialList& CM_GetOldGuiColors() { return FilledOldGuiList(); }
const ColorMaterialList& CM_GetOldSatColors() { return OldSatColorList(); }
const ColorMaterialList& CM_GetOldSatMaterials() { return OldSatMaterialList(); }
