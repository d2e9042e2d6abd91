#include "geom/id.h"

#include <map>
#include <vector>

#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "geom/geom_manager.h"
#include "geom/korvel_material_attrib.h"
#include "geom/modeller_services.h"
#include "geom/trianglemesh.h"
#include "geomkvs/DefaultColors.h"

namespace {

struct KindRow {
  const char* prefix;
  long code;
};
// Indexed by kind 1 to 17.
const KindRow kKinds[] = {
    {"MDI", 0},
    {"PNT", GT_POINT},
    {"LIN", GT_LINE},
    {"SEG", GT_LINE_SEGMENT},
    {"PLG", GT_POLYLINE},
    {"CIR", GT_CIRCLE},
    {"PLN", GT_PLANE},
    {"PLN", GT_PLANE},
    {"CRV", GT_POLYNOMIAL_CURVE},
    {"SRF", GT_POLYNOMIAL_SURFACE},
    {"BCR", GT_BSPLINE_CURVE},
    {"BSF", GT_BSPLINE_SURFACE},
    {"CON", GT_CONS},
    {"FAC", GT_FACE},
    {"TRM", GT_TRIANGLE_LIST},
    {"SPH", GT_SPHERE},
    {"GRP", GT_GROUP},
};

// The process-wide record counter; never reset, never decremented.
std::uint32_t g_lastIdentifier = 0;

// One counter per name prefix, each starting at 1.
std::map<std::string, long>& NameCounters() {
  static std::map<std::string, long> counters;
  return counters;
}

// Attribute actions of the mirror attributes, and of replaced vectors.
void AddInt(ENTITY* e, const char* name, long v) {
  CheckAcisOutcome(api_add_generic_named_attribute(e, name, v));
}
void AddReal(ENTITY* e, const char* name, double v) {
  CheckAcisOutcome(api_add_generic_named_attribute(e, name, v));
}
void AddString(ENTITY* e, const char* name, const std::string& v) {
  CheckAcisOutcome(api_add_generic_named_attribute(e, name, v.c_str()));
}
void PutVector(ENTITY* e, const char* name, const SPAvector& v) {
  const bool exists = FindNamedAttrib<ATTRIB_GEN_VECTOR>(e, name) != nullptr;
  CheckAcisOutcome(api_add_generic_named_attribute(e, name, v, SplitKeep, MergeKeepKept,
                                                   exists ? TransApply : TransIgnore, CopyCopy));
}
void RemoveNamed(ENTITY* e, const char* name) {
  CheckAcisOutcome(api_remove_generic_named_attribute(e, name));
}

ENTITY* NewEntityOfKind(KORVELTypes type) {
  switch (type) {
    case KORVEL_WIRE:
      return new WIRE();
    case KORVEL_POINT:
      return new APOINT();
    case KORVEL_LINE:
      return new STRAIGHT();
    case KORVEL_LINE_SEGMENT:
    case KORVEL_CIRCLE:
      return new EDGE();
    case KORVEL_POLYGON:
      return new LOOP();
    case KORVEL_PLANE:
      return new PLANE();
    case KORVEL_BSPLINE_CURVE:
      return new INTCURVE();
    case KORVEL_BSPLINE_SURFACE:
      return new SPLINE();
    case KORVEL_CONS:
      return new COEDGE();
    case KORVEL_FACE:
      return new FACE();
    case KORVEL_TRIANGLE_MESH:
      return new TRIANGLEMESH();
    case KORVEL_SPHERE:
      return new SPHERE();
    case KORVEL_GROUP:
      return new SPAGROUP();
    default:
      return nullptr;
  }
}

tKorvelMaterial DefaultMaterial(int kind) {
  tKorvelMaterial m{0, 0, 0, 0, 0, 0, 0};
  CM_GetKorvelMaterial(DefCol_GetDefaultColorMaterial(static_cast<int>(KindToInterfaceCode(kind))),
                       &m);
  return m;
}

// The one colour material that conversions of modeller colours reuse.
ColorMaterial* g_rgbMaterial = nullptr;

}  // namespace

long KindToInterfaceCode(int kind) { return kind >= 1 && kind <= 17 ? kKinds[kind - 1].code : 0; }

int InterfaceCodeToKind(long code) {
  if (code == GT_PLANE) return KORVEL_PLANE;
  for (int k = 1; k <= 17; ++k)
    if (code != 0 && kKinds[k - 1].code == code) return k;
  return 0;
}

const char* KindNamePrefix(int kind) {
  return kind >= 1 && kind <= 17 ? kKinds[kind - 1].prefix : "XXX";
}

int ValidGeoObjName(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  for (const char* c = text; *c != '\0'; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u < 33 || u > 126) return 0;
  }
  return 1;
}

outcome CheckAcisOutcome(const outcome& result) {
  if (!result.ok()) printAcisErrorMessageDeb(result.error_number());
  return result;
}

bool EntityName(const ENTITY* e, std::string& name) {
  const ATTRIB_GEN_STRING* a = FindNamedAttrib<ATTRIB_GEN_STRING>(e, "Name");
  if (a == nullptr) return false;
  name = a->string_value();
  return true;
}

void DisposeEntity(ENTITY* e) {
  if (e == nullptr) return;
  if (is_kind<EDGE>(e) || is_kind<WIRE>(e)) {
    // A wire takes its chain of wires with their coedges and edges along.
    CheckAcisOutcome(api_del_entity(e));
  } else if (auto* face = dynamic_cast<FACE*>(e)) {
    LOOP* loop = face->loop();
    face->set_loop(nullptr);
    while (loop != nullptr) {
      LOOP* next = loop->next();
      loop->lose();
      loop = next;
    }
    face->lose();
  } else {
    e->lose();
  }
}

// ---------------------------------------------------------------- construction

void ID::Init() { identifier_ = ++g_lastIdentifier; }

void ID::GenerateName() {
  const std::string prefix = KindNamePrefix(type_);
  long& counter = NameCounters().emplace(prefix, 1).first->second;
  while (true) {
    const std::string candidate = prefix + std::to_string(counter);
    ++counter;
    if (!GEOMETRY_MANAGER::NameInUse(candidate)) {
      name_ = candidate;
      return;
    }
  }
}

void ID::AddNameAndLayer() {
  if (entity_ == nullptr) return;
  AddString(entity_, "Name", name_);
  AddInt(entity_, "Layer", layer_);
}

void ID::ApplyDefaultMaterial() {
  material_ = DefaultMaterial(type_);
  WriteMaterial(entity_);
}

void ID::MakeEmpty(const std::string* name) {
  Init();
  entity_ = NewEntityOfKind(type_);
  if (name != nullptr)
    name_ = *name;
  else
    GenerateName();
  AddNameAndLayer();
  ApplyDefaultMaterial();
  if (entity_ != nullptr && (type_ == KORVEL_BSPLINE_CURVE || type_ == KORVEL_BSPLINE_SURFACE))
    entity_->add();
}

ID::ID(KORVELTypes type, int layer) : type_(type), layer_(layer) { MakeEmpty(nullptr); }

ID::ID(KORVELTypes type, const std::string& name, int layer) : type_(type), layer_(layer) {
  MakeEmpty(&name);
}

ID::ID(ENTITY* source, KORVELTypes type, const std::string& name, int layer)
    : type_(type), layer_(layer) {
  Init();
  if (source == nullptr || type == KORVEL_GROUP) return;
  ENTITY* copy = nullptr;
  if (!CheckAcisOutcome(api_copy_entity(source, copy)).ok()) return;
  entity_ = copy;
  if (name.empty())
    GenerateName();
  else
    name_ = name;
  if (FindNamedAttrib<ATTRIB_GEN_STRING>(entity_, "Name") != nullptr)
    AddString(entity_, "Name", name_);
  if (type == KORVEL_BSPLINE_CURVE) entity_->add();
}

ID::ID(ENTITY* entity, KORVELTypes type, bool generate_name) : type_(type) {
  Init();
  entity_ = entity;
  if (entity_ == nullptr) return;
  if (is_kind<SPLINE>(entity_) || type == KORVEL_BSPLINE_CURVE) entity_->add();
  if (generate_name) {
    GenerateName();
    AddString(entity_, "Name", name_);
  } else if (!EntityName(entity_, name_)) {
    // Nothing of the object's own was saved with it.
    material_ = DefaultMaterial(type_);
    return;
  }
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "Layer"))
    layer_ = static_cast<int>(a->value());
  else
    AddInt(entity_, "Layer", 0);
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "Show"))
    showFlag_ = a->value() != 0;
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "RenderQuality"))
    renderQuality_ = static_cast<int>(a->value());
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "NumIsoLinesU"))
    numIsoLinesU_ = static_cast<int>(a->value());
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "NumIsoLinesV"))
    numIsoLinesV_ = static_cast<int>(a->value());
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_REAL>(entity_, "HighLightSize"))
    highLightSize_ = static_cast<float>(a->value());
  AdoptMaterial();
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_STRING>(entity_, "LabelText"))
    labelText_ = a->string_value();
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_VECTOR>(entity_, "LabelPosition"))
    labelPosition_ = SPAposition(a->value().x(), a->value().y(), a->value().z());
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "LabelVisibility"))
    labelVisibility_ = static_cast<int>(a->value());
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "LabelFontSize"))
    labelFontSize_ = static_cast<std::uint32_t>(a->value());
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_STRING>(entity_, "LabelFontFamily"))
    labelFontFamily_ = a->string_value();
  if (const auto* a = FindNamedAttrib<ATTRIB_GEN_VECTOR>(entity_, "LabelColor")) {
    labelColor_[0] = a->value().x();
    labelColor_[1] = a->value().y();
    labelColor_[2] = a->value().z();
  }
}

void ID::AdoptMaterial() {
  if (const auto* ci = FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "ColorIndex")) {
    const long v = ci->value();
    const ColorMaterial* colour = nullptr;
    if (v >= 1 && v <= 15)
      colour = CM_GetOldSatColor(static_cast<int>(v));
    else if (v >= 16)
      colour = v - 16 <= 1000 ? CM_GetOldGuiColor(static_cast<int>(v - 16)) : nullptr;
    tKorvelMaterial m{0, 0, 0, 0, 0, 0, 0};
    material_ =
        colour != nullptr && CM_GetKorvelMaterial(colour, &m) == 0 ? m : DefaultMaterial(type_);
    WriteMaterial(entity_);
    RemoveNamed(entity_, "ColorIndex");
    return;
  }
  if (const auto* km = dynamic_cast<const ATTRIB_KORVEL_MATERIAL*>(
          find_leaf_attrib(entity_, ATTRIB_KORVEL_MATERIAL::type_number()))) {
    material_ = km->material();
    return;
  }
  if (const auto* rgb =
          dynamic_cast<const ATTRIB_RGB*>(find_leaf_attrib(entity_, ATTRIB_RGB::type_number()))) {
    const rgb_color& c = rgb->color();
    tKorvelMaterial m{0, 0, 0, 0, 0, 0, 0};
    if (CMU_ColorRGB(static_cast<float>(c.red), static_cast<float>(c.green),
                     static_cast<float>(c.blue), &g_rgbMaterial) == 0 &&
        CM_GetKorvelMaterial(g_rgbMaterial, &m) == 0) {
      material_ = m;
      return;
    }
  }
  ApplyDefaultMaterial();
}

ID::~ID() {
  if (entity_ != nullptr) {
    if (find_leaf_attrib(entity_, ATTRIB_SPACOLLECTION::type_number()) != nullptr)
      GEOMETRY_MANAGER::LeaveOwnGroup(entity_);
    // A group entity goes too, so that it is not lost to memory; its
    // remaining members leave it.
    DisposeEntity(entity_);
  }
  entity_ = nullptr;
}

// ---------------------------------------------------------------- setters

void ID::SetName(const std::string& name) {
  name_ = name;
  if (FindNamedAttrib<ATTRIB_GEN_STRING>(entity_, "Name") != nullptr)
    AddString(entity_, "Name", name_);
}

void ID::SetLayer(int layer) {
  layer_ = layer;
  if (FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "Layer") != nullptr)
    AddInt(entity_, "Layer", layer_);
}

void ID::SetShowFlag(bool show) {
  showFlag_ = show;
  if (entity_ == nullptr) return;
  RemoveNamed(entity_, "Show");
  if (!show) AddInt(entity_, "Show", 0);
}

void ID::SetRenderQuality(int quality) {
  renderQuality_ = quality;
  if (entity_ != nullptr) AddInt(entity_, "RenderQuality", quality);
}

void ID::SetNumIsoLinesU(int n) {
  numIsoLinesU_ = n;
  if (entity_ != nullptr) AddInt(entity_, "NumIsoLinesU", n);
}

void ID::SetNumIsoLinesV(int n) {
  numIsoLinesV_ = n;
  if (entity_ != nullptr) AddInt(entity_, "NumIsoLinesV", n);
}

void ID::SetHighLightSize(float size) {
  highLightSize_ = size;
  if (entity_ != nullptr) AddReal(entity_, "HighLightSize", size);
}

bool ID::HasRenderQuality() const {
  return FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "RenderQuality") != nullptr;
}

bool ID::HasHighLightSize() const {
  return FindNamedAttrib<ATTRIB_GEN_REAL>(entity_, "HighLightSize") != nullptr;
}

bool ID::HasIsoLines() const {
  return FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "NumIsoLinesU") != nullptr &&
         FindNamedAttrib<ATTRIB_GEN_INTEGER>(entity_, "NumIsoLinesV") != nullptr;
}

void ID::WriteMaterial(ENTITY* e) const {
  if (e == nullptr) return;
  auto* km = dynamic_cast<ATTRIB_KORVEL_MATERIAL*>(
      find_leaf_attrib(e, ATTRIB_KORVEL_MATERIAL::type_number()));
  if (km != nullptr)
    km->set_material(material_);
  else
    new ATTRIB_KORVEL_MATERIAL(e, material_);
  while (ATTRIB* rgb = find_leaf_attrib(e, ATTRIB_RGB::type_number())) rgb->lose();
}

void ID::SetMaterial(const tKorvelMaterial& material) {
  material_ = material;
  WriteMaterial(entity_);
}

void ID::SetLabelText(const std::string& text) {
  labelText_ = text;
  if (entity_ != nullptr) AddString(entity_, "LabelText", text);
}

void ID::SetLabelFontFamily(const std::string& family) {
  labelFontFamily_ = family;
  if (entity_ != nullptr) AddString(entity_, "LabelFontFamily", family);
}

void ID::SetLabelPosition(const SPAposition& p) {
  labelPosition_ = p;
  if (entity_ != nullptr) PutVector(entity_, "LabelPosition", SPAvector(p.x(), p.y(), p.z()));
}

void ID::SetLabelColor(double r, double g, double b) {
  labelColor_[0] = r;
  labelColor_[1] = g;
  labelColor_[2] = b;
  if (entity_ != nullptr) PutVector(entity_, "LabelColor", SPAvector(r, g, b));
}

void ID::SetLabelVisibility(int visible) {
  labelVisibility_ = visible != 0 ? 1 : 0;
  if (entity_ != nullptr) AddInt(entity_, "LabelVisibility", labelVisibility_);
}

void ID::SetLabelFontSize(std::uint32_t size) {
  labelFontSize_ = size;
  if (entity_ != nullptr) AddInt(entity_, "LabelFontSize", static_cast<long>(size));
}

bool ID::GetLabelColor(double& r, double& g, double& b) const {
  if (labelColor_[0] < 0 && labelColor_[1] < 0 && labelColor_[2] < 0) {
    r = g = b = 0.0;
    return false;
  }
  r = labelColor_[0];
  g = labelColor_[1];
  b = labelColor_[2];
  return true;
}

void ID::RemoveLabel() {
  labelText_.clear();
  labelFontFamily_.clear();
  labelPosition_ = SPAposition();
  labelVisibility_ = 1;
  labelFontSize_ = 0;
  labelColor_[0] = labelColor_[1] = labelColor_[2] = -1.0;
  if (entity_ == nullptr) return;
  for (const char* n : {"LabelText", "LabelPosition", "LabelVisibility", "LabelFontSize",
                        "LabelFontFamily", "LabelColor"})
    RemoveNamed(entity_, n);
}

std::string ID::GetIndividualName() const {
  const auto* a = FindNamedAttrib<ATTRIB_GEN_STRING>(entity_, "IndividualName");
  return a != nullptr ? a->string_value() : std::string();
}

void ID::SetIndividualName(const std::string& name) {
  if (entity_ == nullptr) return;
  if (name.empty()) {
    RemoveIndividualName();
    return;
  }
  if (auto* a = FindNamedAttrib<ATTRIB_GEN_STRING>(entity_, "IndividualName"))
    a->set_value(name);
  else
    AddString(entity_, "IndividualName", name);
}

void ID::RemoveIndividualName() {
  if (entity_ != nullptr) RemoveNamed(entity_, "IndividualName");
}

void ID::WriteLabel(ENTITY* e) const {
  AddString(e, "LabelText", labelText_);
  PutVector(e, "LabelPosition",
            SPAvector(labelPosition_.x(), labelPosition_.y(), labelPosition_.z()));
  AddInt(e, "LabelVisibility", labelVisibility_);
  AddInt(e, "LabelFontSize", static_cast<long>(labelFontSize_));
  AddString(e, "LabelFontFamily", labelFontFamily_);
  PutVector(e, "LabelColor", SPAvector(labelColor_[0], labelColor_[1], labelColor_[2]));
}

void ID::ReplaceEntity(ENTITY* entity) {
  ENTITY* old = entity_;
  ID_ptr group;
  if (old != nullptr && entity != nullptr && old != entity) {
    if (find_leaf_attrib(old, ATTRIB_SPACOLLECTION::type_number()) != nullptr)
      group = GEOMETRY_MANAGER::LeaveOwnGroup(old);
    AddInt(entity, "Layer", layer_);
    AddString(entity, "Name", name_);
    if (FindNamedAttrib<ATTRIB_GEN_STRING>(old, "LabelText") != nullptr) WriteLabel(entity);
    if (const auto* ind = FindNamedAttrib<ATTRIB_GEN_STRING>(old, "IndividualName"))
      AddString(entity, "IndividualName", ind->string_value());
    WriteMaterial(entity);
    const auto* oldGroup = dynamic_cast<const SPAGROUP*>(old);
    // A group's old entity goes only once it is empty: its members stay.
    if (type_ != KORVEL_GROUP || (oldGroup != nullptr && oldGroup->member_count() == 0))
      DisposeEntity(old);
  }
  entity_ = entity;
  if (group && entity_ != nullptr) {
    if (auto* g = dynamic_cast<SPAGROUP*>(group->Entity()))
      CheckAcisOutcome(api_ct_add_to_group(entity_, g));
  }
}

// ---------------------------------------------------------------- print

void ID::Print(std::ostream& out) const {
  out << "\n";
  out << "Name:       " << name_ << "\n";
  out << "Typ:        " << static_cast<int>(type_) << "\n";
  out << "Layer:      " << layer_ << "\n";
  out << "ShowFlag:   " << (showFlag_ ? 1 : 0) << "\n";
  out << "LabelText:      " << labelText_ << "\n";
  out << "LabelPosition\t: " << labelPosition_.x() << " " << labelPosition_.y() << " "
      << labelPosition_.z() << "\n";
  out << "LabelVisible:   " << labelVisibility_ << "\n";
  out << "LabelFontSize:  " << labelFontSize_ << "\n";
  out << "LabelFontFamily: " << labelFontFamily_ << "\n";
  out << "LabelColor :    " << labelColor_[0] << " " << labelColor_[1] << " " << labelColor_[2]
      << "\n";
  out << "RenderQuality:  " << renderQuality_ << "\n";
  out << "NumIsoLines U:  " << numIsoLinesU_ << "\n";
  out << "NumIsoLines V:  " << numIsoLinesV_ << "\n";
  out << "HighLightSize:  " << highLightSize_ << "\n";
  out << "Id:         " << identifier_ << "\n";
  if (type_ == KORVEL_GROUP) {
    const auto* g = dynamic_cast<const SPAGROUP*>(entity_);
    out << "Members:    " << (g != nullptr ? g->member_count() : 0) << "\n";
  } else {
    out << "KorvelMaterial: "
        << "[to do]"
        << "\n";
  }
  out << "RefCount:   " << refCount_ << "\n";
  if (entity_ == nullptr) return;
  for (const ATTRIB* a = entity_->attrib(); a != nullptr; a = a->next()) {
    out << "Attrib:     " << a->type_name() << "  ";
    if (const auto* i = dynamic_cast<const ATTRIB_GEN_INTEGER*>(a)) {
      out << "   " << i->name() << " " << i->value();
    } else if (const auto* s = dynamic_cast<const ATTRIB_GEN_STRING*>(a)) {
      out << s->name() << " " << s->string_value();
    } else if (const auto* r = dynamic_cast<const ATTRIB_GEN_REAL*>(a)) {
      out << r->name() << " " << r->value();
    } else if (const auto* c = dynamic_cast<const ATTRIB_RGB*>(a)) {
      out << c->color().red << " " << c->color().green << " " << c->color().blue;
    } else if (const auto* m = dynamic_cast<const ATTRIB_SPACOLLECTION*>(a)) {
      out << "Gruppeninfo: ";
      const ATTRIB_GEN_STRING* first = nullptr;
      if (m->get_group() != nullptr)
        for (const ATTRIB* b = m->get_group()->attrib(); b != nullptr && first == nullptr;
             b = b->next())
          first = dynamic_cast<const ATTRIB_GEN_STRING*>(b);
      if (first != nullptr) out << first->name() << " " << first->string_value();
    }
    out << "\n";
  }
}

// ---------------------------------------------------------------- handles

ID_ptr::ID_ptr(ID* record) : record_(record) {
  if (record_ != nullptr) ++record_->refCount_;
}

ID_ptr::ID_ptr(const ID_ptr& other) : ID_ptr(other.record_) {}

ID_ptr::ID_ptr(KORVELTypes type) : ID_ptr(new ID(type, 0)) {}

ID_ptr::~ID_ptr() { release(); }

void ID_ptr::release() {
  ID* r = record_;
  record_ = nullptr;
  if (r != nullptr && --r->refCount_ <= 0) delete r;
}

ID_ptr& ID_ptr::operator=(const ID_ptr& other) {
  if (this == &other || record_ == other.record_) return *this;
  ID* keep = other.record_;
  if (keep != nullptr) ++keep->refCount_;
  release();
  record_ = keep;
  return *this;
}

ID_ptr& ID_ptr::operator=(ID_ptr&& other) noexcept {
  if (this == &other) return *this;
  ID* taken = other.record_;
  other.record_ = nullptr;
  release();
  record_ = taken;
  return *this;
}

std::ostream& operator<<(std::ostream& out, const ID_ptr& p) {
  if (p) p->Print(out);
  return out;
}
