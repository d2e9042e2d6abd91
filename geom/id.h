// The store's record of one geometry object (`ID`), its counted handle
// (`ID_ptr`) and the object kinds.
//
// A record binds one modeller entity to the store's identifier, name, kind,
// layer, material and display and label settings.  Every setting that must
// survive a SAT file is mirrored as a named attribute on the entity, so that
// a saved entity carries them and a loaded one can be adopted back into a
// record.  Identifiers come from one process-wide counter that never repeats.
#ifndef KORVEL_GEOM_ID_H
#define KORVEL_GEOM_ID_H

#include <cstdint>
#include <ostream>
#include <string>

#include "base/ColorMaterial.h"
#include "platform/modeller/kinds.h"

// Kinds of store objects (passed as an int).
enum KORVELTypes {
  KORVEL_NONE = 0,
  KORVEL_WIRE = 1,
  KORVEL_POINT = 2,
  KORVEL_LINE = 3,
  KORVEL_LINE_SEGMENT = 4,
  KORVEL_POLYGON = 5,
  KORVEL_CIRCLE = 6,
  KORVEL_PLANE_NO_ENTITY = 7,
  KORVEL_PLANE = 8,
  KORVEL_POLYNOMIAL_CURVE = 9,
  KORVEL_POLYNOMIAL_SURFACE = 10,
  KORVEL_BSPLINE_CURVE = 11,
  KORVEL_BSPLINE_SURFACE = 12,
  KORVEL_CONS = 13,
  KORVEL_FACE = 14,
  KORVEL_TRIANGLE_MESH = 15,
  KORVEL_SPHERE = 16,
  KORVEL_GROUP = 17,
};

// The geometry function interface's type code of a kind (0 for none), and
// the way back (20306 gives the plane of kind 8; unknown codes give 0).
long KindToInterfaceCode(int kind);
int InterfaceCodeToKind(long code);
// The prefix of the kind's generated names ("XXX" outside 1 to 17).
const char* KindNamePrefix(int kind);

// 1 when the text is not null, not empty and all of it 7-bit graphic
// characters (33 to 126); 0 otherwise.
extern "C" int ValidGeoObjName(const char* text);

class ID {
 public:
  // A new object with a new empty entity of the kind (none for kinds 7, 9
  // and 10), a generated name, "Name" and "Layer" and the kind's default
  // material on the entity.
  ID(KORVELTypes type, int layer = 0);
  // The same with the given name.
  ID(KORVELTypes type, const std::string& name, int layer);
  // A modeller copy of the source with the given name (generated when
  // empty); a null source or a group gives a record without entity and name.
  ID(ENTITY* source, KORVELTypes type, const std::string& name, int layer);
  // Adopts the entity itself, reading back the mirrored settings; with
  // `generate_name` it gets a new generated name.
  ID(ENTITY* entity, KORVELTypes type, bool generate_name);
  ~ID();
  ID(const ID&) = delete;
  ID& operator=(const ID&) = delete;

  std::uint32_t Identifier() const { return identifier_; }
  ENTITY* Entity() const { return entity_; }
  const std::string& Name() const { return name_; }
  KORVELTypes Type() const { return type_; }
  int Layer() const { return layer_; }
  bool ShowFlag() const { return showFlag_; }
  // A drawing aid held only to be shown (a highlight): never saved or
  // exported.
  bool Transient() const { return transient_; }
  void SetTransient(bool transient) { transient_ = transient; }
  const tKorvelMaterial& Material() const { return material_; }
  const std::string& LabelText() const { return labelText_; }
  const std::string& LabelFontFamily() const { return labelFontFamily_; }
  int LabelVisibility() const { return labelVisibility_; }
  std::uint32_t LabelFontSize() const { return labelFontSize_; }
  int RefCount() const { return refCount_; }
  int RenderQuality() const { return renderQuality_; }
  int NumIsoLinesU() const { return numIsoLinesU_; }
  int NumIsoLinesV() const { return numIsoLinesV_; }
  float HighLightSize() const { return highLightSize_; }

  // Setters store the field, then rewrite the mirror attribute.  On a record
  // without entity they keep the field alone.
  void SetName(const std::string& name);
  void SetLayer(int layer);
  void SetShowFlag(bool show);
  void SetRenderQuality(int quality);
  void SetNumIsoLinesU(int n);
  void SetNumIsoLinesV(int n);
  void SetHighLightSize(float size);
  bool HasRenderQuality() const;
  bool HasHighLightSize() const;
  bool HasIsoLines() const;
  void SetMaterial(const tKorvelMaterial& material);
  void SetLabelText(const std::string& text);
  void SetLabelFontFamily(const std::string& family);
  void SetLabelPosition(const SPAposition& p);
  void SetLabelColor(double r, double g, double b);
  void SetLabelVisibility(int visible);
  void SetLabelFontSize(std::uint32_t size);
  SPAposition GetLabelPosition() const { return labelPosition_; }
  // False with 0, 0, 0 while no colour is set.
  bool GetLabelColor(double& r, double& g, double& b) const;
  void RemoveLabel();
  std::string GetIndividualName() const;
  void SetIndividualName(const std::string& name);
  void RemoveIndividualName();
  // Gives the object new geometry, carrying its settings over; a group
  // member stays in its group.
  void ReplaceEntity(ENTITY* entity);
  void Print(std::ostream& out) const;

 private:
  friend class ID_ptr;
  void Init();
  // Constructors 1 and 2: a new empty entity, named as given or generated.
  void MakeEmpty(const std::string* name);
  void GenerateName();
  void AddNameAndLayer();
  void ApplyDefaultMaterial();
  void AdoptMaterial();
  void WriteMaterial(ENTITY* e) const;
  void WriteLabel(ENTITY* e) const;

  std::uint32_t identifier_;
  ENTITY* entity_ = nullptr;
  std::string name_;
  KORVELTypes type_;
  int layer_ = 0;
  bool showFlag_ = true;
  bool transient_ = false;
  tKorvelMaterial material_{0, 0, 0, 0, 0, 0, 0};
  std::string labelText_;
  std::string labelFontFamily_;
  SPAposition labelPosition_;
  int labelVisibility_ = 1;
  std::uint32_t labelFontSize_ = 0;
  double labelColor_[3] = {-1.0, -1.0, -1.0};
  int refCount_ = 0;
  int renderQuality_ = 2;
  int numIsoLinesU_ = 3;
  int numIsoLinesV_ = 3;
  float highLightSize_ = 26.0f;
};

// A counted handle on a record: the record lives while a handle holds it.
// Handles compare and order by the records' identifiers.
class ID_ptr {
 public:
  ID_ptr() = default;
  ID_ptr(ID* record);
  ID_ptr(const ID_ptr& other);
  ID_ptr(ID_ptr&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }
  // A new record of the kind on layer 0.
  explicit ID_ptr(KORVELTypes type);
  ~ID_ptr();
  ID_ptr& operator=(const ID_ptr& other);
  ID_ptr& operator=(ID_ptr&& other) noexcept;

  ID* operator->() const { return record_; }
  ID& operator*() const { return *record_; }
  ID* get() const { return record_; }
  explicit operator bool() const { return record_ != nullptr; }
  // Releases the record (destroyed with its last handle).
  void release();

  bool operator==(const ID_ptr& o) const { return Key() == o.Key(); }
  bool operator!=(const ID_ptr& o) const { return Key() != o.Key(); }
  bool operator<(const ID_ptr& o) const { return Key() < o.Key(); }
  bool operator==(const ID* r) const { return Key() == (r ? r->identifier_ : 0); }

 private:
  std::uint32_t Key() const { return record_ ? record_->identifier_ : 0; }
  ID* record_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const ID_ptr& p);

// The one place the store inspects a modeller outcome: an error number goes
// to the debug printer; the outcome is returned.
outcome CheckAcisOutcome(const outcome& result);

// Disposal of an entity that leaves the store: an EDGE or a WIRE with its
// lower topology, a FACE after its loops, anything else lost.
void DisposeEntity(ENTITY* e);

// The first generic attribute of the name and kind on the entity, or null.
template <class T>
T* FindNamedAttrib(const ENTITY* e, const char* name) {
  if (e == nullptr) return nullptr;
  for (ATTRIB* a = e->attrib(); a != nullptr; a = a->next()) {
    auto* t = dynamic_cast<T*>(a);
    if (t != nullptr && std::string(t->name()) == name) return t;
  }
  return nullptr;
}

// The value of the entity's first "Name" string attribute; false when absent.
bool EntityName(const ENTITY* e, std::string& name);

#endif  // KORVEL_GEOM_ID_H
