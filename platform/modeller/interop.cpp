#include "platform/modeller/interop.h"

#include <BRep_Tool.hxx>
#include <IGESBasic_Name.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESGeom_Point.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_GTool.hxx>
#include <Interface_GeneralModule.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <NCollection_DataMap.hxx>
#include <Quantity_Color.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HSequenceOfExtendedString.hxx>
#include <TColStd_HSequenceOfHAsciiString.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Pnt.hxx>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/file_detail.h"
#include "base/sanitizer.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/check.h"
#include "platform/modeller/kinds.h"

#if KORVEL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The data exchange's document application.  Open CASCADE makes it on the
// first call, with its presentation driver table, and keeps both until the
// process ends (the table in a cycle that is never broken): the leak checker
// of a sanitizer build is told not to count what that first call makes.
const Handle(XCAFApp_Application) & DocumentApplication() {
  static const Handle(XCAFApp_Application) application = [] {
#if KORVEL_ASAN
    __lsan::ScopedDisabler processWide;
#endif
    return XCAFApp_Application::GetApplication();
  }();
  return application;
}

// Closes a document of the data exchange.  Closing does not forget the
// attributes one by one, and the nodes of the layer graph hold handles to
// each other both ways (a layer to its shapes, each shape to its layers), so
// every import or export with layers would lose them.  The layers are
// forgotten first: each node then unlinks itself and goes with the document.
void CloseDocument(Handle(TDocStd_Document) & doc) {
  if (doc.IsNull()) return;
  Handle(XCAFDoc_LayerTool) layers = XCAFDoc_DocumentTool::LayerTool(doc->Main());
  TDF_LabelSequence labels;
  layers->GetLayerLabels(labels);
  for (Standard_Integer k = 1; k <= labels.Length(); ++k) layers->RemoveLayer(labels.Value(k));
  DocumentApplication()->Close(doc);
}

SPAXProgressReport_fct g_progress = nullptr;

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The IGES controller with its parameters, set up once per process and kept
// until it ends (not counted by a sanitizer build's leak checker either).
void InitIges() {
  static bool done = false;
  if (!done) {
#if KORVEL_ASAN
    __lsan::ScopedDisabler processWide;
#endif
    IGESControl_Controller::Init();
    done = true;
  }
}

// Open CASCADE's IGES parser takes the fixed form on trust and reads out of
// its line buffer on some damaged files: a file is handed to it only when
// every line has the form's 80 columns (a carriage return before the line
// feed aside), column 73 names its section, and the sections Start, Global,
// Directory entry (two lines each), Parameter data and Terminate come in
// that order.  An empty string when the file has that form, else why not.
std::string IgesFormProblem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "the file cannot be opened";
  const std::string order = "SGDPT";
  std::size_t section = 0, directory = 0;
  long number = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() && in.peek() == std::ifstream::traits_type::eof()) break;
    if (line.size() != 80)
      return "line " + std::to_string(number) + " has " + std::to_string(line.size()) +
             " columns, not 80";
    const std::size_t at = order.find(line[72]);
    if (at == std::string::npos || at < section)
      return "line " + std::to_string(number) + " has no section letter in column 73 " +
             "or one out of order";
    section = at;
    if (line[72] == 'D') ++directory;
  }
  if (number == 0) return "the file is empty";
  if (directory % 2 != 0) return "a directory entry has one line, not two";
  return std::string();
}

// The progress indicator the reader reports to: each change of position
// goes to the progress function, whose stop flag is the user break.
class ProgressBridge : public Message_ProgressIndicator {
 public:
  explicit ProgressBridge(SPAXProgressReport_fct fct) : fct_(fct) {}
  bool Stopped() const { return stop_ != 0; }
  Standard_Boolean UserBreak() override { return stop_ != 0; }

 protected:
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {
    if (fct_ != nullptr && stop_ == 0) fct_(GetPosition(), &stop_);
  }

 private:
  SPAXProgressReport_fct fct_;
  int stop_ = 0;
};

bool ApplyOptions(const SPAIOptions& options) {
  bool all = true;
  for (const auto& [name, value] : options.Values())
    if (!Interface_Static::SetCVal(name.c_str(), value.c_str())) all = false;
  return all;
}

// The name the file gives the label's entity.  An entity named by its label
// with the default subscript 0 arrives as "LABEL(0)": that is the label
// alone (another subscript tells instances of one label apart and stays).
std::string LabelName(const TDF_Label& label) {
  Handle(TDataStd_Name) name;
  if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name)) return std::string();
  std::string text = TCollection_AsciiString(name->Get()).ToCString();
  const std::string zero = "(0)";
  if (text.size() > zero.size() && text.compare(text.size() - zero.size(), zero.size(), zero) == 0)
    text.erase(text.size() - zero.size());
  return text;
}

// The first layer name that is an integer (IGES levels arrive as their
// numbers).
bool LayerNumber(const Handle(TColStd_HSequenceOfExtendedString) & layers, long& layer) {
  if (layers.IsNull()) return false;
  for (int i = 1; i <= layers->Length(); ++i) {
    const std::string text = TCollection_AsciiString(layers->Value(i)).ToCString();
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno == 0 && end != text.c_str() && Trim(end).empty()) {
      layer = v;
      return true;
    }
  }
  return false;
}

void SetName(ENTITY* e, const std::string& name) {
  if (name.empty()) return;
  api_remove_generic_named_attribute(e, "ATTRIB_XACIS_NAME");
  api_add_generic_named_attribute(e, "ATTRIB_XACIS_NAME", name.c_str());
}

void SetLayer(ENTITY* e, long layer) {
  api_remove_generic_named_attribute(e, "ATTRIB_XACIS_LAYER");
  api_add_generic_named_attribute(e, "ATTRIB_XACIS_LAYER", layer);
}

void SetColor(ENTITY* e, const Quantity_Color& c) {
  if (auto* old = find_leaf_attrib(e, ATTRIB_RGB::type_number())) {
    old->unhook();
    old->lose();
  }
  new ATTRIB_RGB(e, rgb_color{c.Red(), c.Green(), c.Blue()});
}

bool FindColor(const Handle(XCAFDoc_ColorTool) & tool, const TDF_Label& label, Quantity_Color& c) {
  return tool->GetColor(label, XCAFDoc_ColorSurf, c) ||
         tool->GetColor(label, XCAFDoc_ColorCurv, c) || tool->GetColor(label, XCAFDoc_ColorGen, c);
}

// The entities of the document's free shapes with their names, levels and
// colours.
SPAIResult TakeDocument(const Handle(TDocStd_Document) & doc, ENTITY_LIST& out) {
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  Handle(XCAFDoc_LayerTool) layers = XCAFDoc_DocumentTool::LayerTool(doc->Main());
  TDF_LabelSequence free;
  shapes->GetFreeShapes(free);
  int refused = 0;
  for (int i = 1; i <= free.Length(); ++i) {
    const TDF_Label& label = free.Value(i);
    const TopoDS_Shape shape = shapes->GetShape(label);
    if (shape.IsNull()) continue;
    ENTITY* entity = nullptr;
    occt_entity_map map;
    if (!entity_of_occt(shape, entity, &map).ok() || entity == nullptr) {
      ++refused;
      continue;
    }
    // A free face arrives as a sheet body of that face, as the translators
    // deliver surfaces: the file's name, level and colour are the body's.
    if (auto* face = dynamic_cast<FACE*>(entity)) {
      BODY* body = nullptr;
      if (api_mk_by_faces(nullptr, 1, &face, body).ok() && body != nullptr) entity = body;
    }
    SetName(entity, LabelName(label));
    long layer = 0;
    if (LayerNumber(layers->GetLayers(label), layer)) SetLayer(entity, layer);
    Quantity_Color color;
    if (FindColor(colors, label, color)) SetColor(entity, color);
    // Sub-shapes the file names, levels or colours on their own: found
    // through the label's sub-shape labels (a search per sub-shape would
    // scan the whole document each time).
    TDF_LabelSequence subLabels;
    shapes->GetSubShapes(label, subLabels);
    if (subLabels.IsEmpty()) {
      out.add(entity);
      continue;
    }
    NCollection_DataMap<TopoDS_Shape, TDF_Label, TopTools_ShapeMapHasher> byShape;
    for (int k = 1; k <= subLabels.Length(); ++k)
      byShape.Bind(shapes->GetShape(subLabels.Value(k)), subLabels.Value(k));
    for (const auto& [sub, e] : map.bindings()) {
      if (e == entity || sub.IsSame(shape)) continue;
      const TDF_Label* subLabel = byShape.Seek(sub);
      if (subLabel == nullptr) continue;
      SetName(e, LabelName(*subLabel));
      if (LayerNumber(layers->GetLayers(*subLabel), layer)) SetLayer(e, layer);
      if (FindColor(colors, *subLabel, color)) SetColor(e, color);
    }
    out.add(entity);
  }
  return refused == 0 ? SPAIResult() : SPAIResult(2, refused);
}

// The layer's translator attributes of an entity on the document's label.
void LabelAttributes(const ENTITY* e, const TDF_Label& label,
                     const Handle(XCAFDoc_ColorTool) & colors,
                     const Handle(XCAFDoc_LayerTool) & layers, bool surface) {
  ATTRIB_GEN_NAME* a = nullptr;
  if (api_find_named_attribute(e, "ATTRIB_XACIS_NAME", a).ok() && a != nullptr)
    if (auto* s = dynamic_cast<ATTRIB_GEN_STRING*>(a))
      TDataStd_Name::Set(label, TCollection_ExtendedString(s->string_value().c_str(), true));
  a = nullptr;
  if (api_find_named_attribute(e, "ATTRIB_XACIS_LAYER", a).ok() && a != nullptr)
    if (auto* i = dynamic_cast<ATTRIB_GEN_INTEGER*>(a))
      layers->SetLayer(label, TCollection_ExtendedString(std::to_string(i->value()).c_str()));
  if (auto* rgb = dynamic_cast<ATTRIB_RGB*>(find_leaf_attrib(e, ATTRIB_RGB::type_number()))) {
    const Quantity_Color c(rgb->color().red, rgb->color().green, rgb->color().blue,
                           Quantity_TOC_RGB);
    colors->SetColor(label, c, surface ? XCAFDoc_ColorSurf : XCAFDoc_ColorCurv);
  }
}

const std::string* FindOption(const SPAIOptions& options, const char* name) {
  const std::string* found = nullptr;
  for (const auto& [n, v] : options.Values())
    if (n == name) found = &v;
  return found;
}

bool WriterOwnOption(const std::string& name) {
  using namespace SPAIOptionName;
  for (const char* own : {StartSection, AuthorName, OrganizationName, SendingSystemName,
                          ReceivingSystemName, MaxLineWeightGradations, MaxLineWeightWidth})
    if (name == own) return true;
  return false;
}

Handle(TCollection_HAsciiString) Text(const std::string& s) {
  return new TCollection_HAsciiString(s.c_str());
}

// The source's entities into an IGES file.
SPAIResult WriteIges(SPAIAcisDocument& source, const std::string& path, const SPAIOptions& options,
                     bool logging, const std::string& log) {
  InitIges();
  SPAIOptions statics;
  for (const auto& [n, v] : options.Values())
    if (!WriterOwnOption(n)) statics.Add(n, v);
  SPAIResult result;
  if (!ApplyOptions(statics)) result &= SPAIResult(2, 0);

  const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
  struct Printers {
    const Handle(Message_Messenger) & m;
    Message_SequenceOfPrinters saved;
    ~Printers() { m->ChangePrinters() = saved; }
  } printers{messenger, messenger->Printers()};
  messenger->ChangePrinters().Clear();
  if (logging) messenger->AddPrinter(new Message_PrinterOStream(log.c_str(), true, Message_Info));

  Handle(TDocStd_Document) doc;
  DocumentApplication()->NewDocument("MDTV-XCAF", doc);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  Handle(XCAFDoc_LayerTool) layers = XCAFDoc_DocumentTool::LayerTool(doc->Main());
  int refused = 0, written = 0;
  // Free points and their names: the writer names curves and surfaces from
  // their labels, points are named below.
  std::vector<std::pair<TopoDS_Shape, std::string>> points;
  const ENTITY_LIST& list = source.Entities();
  for (ENTITY* e = list.first(); e != nullptr; e = list.next()) {
    TopoDS_Shape shape;
    occt_entity_map map;
    bool made = false;
    try {
      made = occt_shape_of(e, shape, &map).ok() && !shape.IsNull();
    } catch (...) {
      made = false;
    }
    if (!made) {
      ++refused;
      continue;
    }
    const TDF_Label label = shapes->AddShape(shape, false);
    if (shape.ShapeType() == TopAbs_VERTEX) {
      ATTRIB_GEN_NAME* a = nullptr;
      if (api_find_named_attribute(e, "ATTRIB_XACIS_NAME", a).ok() && a != nullptr)
        if (auto* text = dynamic_cast<ATTRIB_GEN_STRING*>(a))
          if (!text->string_value().empty()) points.emplace_back(shape, text->string_value());
    }
    const bool surface = shape.ShapeType() <= TopAbs_FACE;
    LabelAttributes(e, label, colors, layers, surface);
    // A sheet body's name is also its face's.
    if (auto* body = dynamic_cast<BODY*>(e)) {
      for (const auto& [sub, se] : map.bindings())
        if (se != e && dynamic_cast<FACE*>(se) != nullptr) {
          ATTRIB_GEN_NAME* a = nullptr;
          if (api_find_named_attribute(se, "ATTRIB_XACIS_NAME", a).ok() && a != nullptr) {
            const TDF_Label subLabel = shapes->AddSubShape(label, sub);
            if (!subLabel.IsNull()) LabelAttributes(se, subLabel, colors, layers, true);
          }
        }
      (void)body;
    }
    ++written;
  }
  IGESCAFControl_Writer writer;
  writer.SetNameMode(true);
  writer.SetColorMode(true);
  writer.SetLayerMode(true);
  if (!writer.Transfer(doc)) result &= SPAIResult(2, refused);
  // A point's entity gets its name as a curve's has it: the label (its
  // first eight characters) and a name property with the whole name.  The
  // writer keeps no link from a free vertex to its point entity: the
  // unnamed point entities are matched by position, in order.
  Handle(IGESData_IGESModel) written_model = writer.Model();
  std::vector<Handle(IGESGeom_Point)> unnamed;
  for (int i = 1; !written_model.IsNull() && i <= written_model->NbEntities(); ++i) {
    Handle(IGESGeom_Point) p = Handle(IGESGeom_Point)::DownCast(written_model->Entity(i));
    if (!p.IsNull() && !p->HasShortLabel() && p->NbProperties() == 0) unnamed.push_back(p);
  }
  for (const auto& [shape, name] : points) {
    const gp_Pnt at = BRep_Tool::Pnt(TopoDS::Vertex(shape));
    for (Handle(IGESGeom_Point) & p : unnamed) {
      if (p.IsNull() || p->Value().Distance(at) > 1e-9) continue;
      p->SetLabel(new TCollection_HAsciiString(name.substr(0, 8).c_str()));
      Handle(IGESBasic_Name) property = new IGESBasic_Name;
      property->Init(1, new TCollection_HAsciiString(name.c_str()));
      p->AddProperty(property);
      writer.AddEntity(property);
      p.Nullify();
      break;
    }
  }
  Handle(IGESData_IGESModel) model = writer.Model();
  IGESData_GlobalSection gs = model->GlobalSection();
  using namespace SPAIOptionName;
  if (const std::string* v = FindOption(options, SendingSystemName)) gs.SetSystemId(Text(*v));
  if (const std::string* v = FindOption(options, ReceivingSystemName)) gs.SetReceiveName(Text(*v));
  if (const std::string* v = FindOption(options, AuthorName)) gs.SetAuthorName(Text(*v));
  if (const std::string* v = FindOption(options, OrganizationName)) gs.SetCompanyName(Text(*v));
  if (const std::string* v = FindOption(options, MaxLineWeightGradations))
    gs.SetLineWeightGrad(std::atoi(v->c_str()));
  if (const std::string* v = FindOption(options, MaxLineWeightWidth))
    gs.SetMaxLineWeight(std::atof(v->c_str()));
  if (source.GetUnit() == 4) {
    gs.SetUnitFlag(2);
    gs.SetUnitName(Text("MM"));
  }
  model->SetGlobalSection(gs);
  if (const std::string* v = FindOption(options, StartSection)) {
    Handle(TColStd_HSequenceOfHAsciiString) lines = new TColStd_HSequenceOfHAsciiString;
    std::size_t at = 0;
    while (at < v->size()) {
      std::size_t nl = v->find('\n', at);
      if (nl == std::string::npos) nl = v->size();
      lines->Append(Text(v->substr(at, nl - at)));
      at = nl + 1;
    }
    model->SetStartSection(lines, false);
  }
  // The file is written beside its name and renamed into place when whole:
  // the earlier file stays as it was when the writing fails.
  std::ostringstream text;
  bool ok = writer.Write(text) == Standard_True;
  CloseDocument(doc);
  if (ok) {
    const std::string bytes = text.str();
    if (const int error = file_detail::WriteBeside(path, bytes.data(), bytes.size())) {
      std::printf("\n%s cannot be written: %s\n", path.c_str(),
                  file_detail::WriteFailure(path, error).c_str());
      ok = false;
    }
  }
  if (!ok) return SPAIResult(1, 0);
  if (refused > 0) result &= SPAIResult(2, refused);
  if (written == 0) result &= SPAIResult(2, 0);
  return result;
}

}  // namespace

SPAIAcisDocument::SPAIAcisDocument(const ENTITY_LIST* entities) : SPAIDocument("", "acis") {
  if (entities != nullptr) entities_ = *entities;
  detached_ = true;
}

SPAIResult SPAIOptions::Load(const SPAIFile& file) {
  std::ifstream in(file.GetPath());
  if (!in) return SPAIResult(1, 0);
  InitIges();
  std::string line;
  int number = 0, firstBad = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    const std::string name = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
    bool good = !name.empty() && Interface_Static::IsPresent(name.c_str());
    if (good) {
      Handle(Interface_Static) param = Interface_Static::Static(name.c_str());
      good = param->Satisfies(new TCollection_HAsciiString(value.c_str()));
    }
    if (good)
      Add(name, value);
    else if (firstBad == 0)
      firstBad = number;
  }
  return firstBad == 0 ? SPAIResult() : SPAIResult(2, firstBad);
}

SPAIAcisDocument::~SPAIAcisDocument() {
  if (!detached_) api_del_entity_list(entities_);
}

void SPAXSetProgressReport(SPAXProgressReport_fct fct) { g_progress = fct; }
SPAXProgressReport_fct SPAXGetProgressReport() { return g_progress; }

SPAIResult SPAIConverter::SetOptions(const SPAIOptions& options) {
  options_ = options;
  return SPAIResult();
}

SPAIResult SPAIConverter::SetProgressCallback(SPAXProgressReport_fct fct) {
  progress_ = fct;
  return SPAIResult();
}

SPAIResult SPAIConverter::StartLog(const SPAIFile& log) {
  if (log.GetPath().empty()) return SPAIResult(1, 0);
  if (log.GetStream() != nullptr) std::fflush(log.GetStream());
  log_ = log.GetPath();
  logging_ = true;
  return SPAIResult();
}

SPAIResult SPAIConverter::StopLog() {
  logging_ = false;
  return SPAIResult();
}

SPAIResult SPAIConverter::Convert(const SPAIDocument& source, SPAIDocument& target) {
  // Entities out into an IGES file.
  if (auto* from = dynamic_cast<SPAIAcisDocument*>(const_cast<SPAIDocument*>(&source))) {
    std::string to = target.GetType();
    for (char& c : to) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (to != "iges" && to != "igs") return SPAIResult(3, 0);
    return WriteIges(*from, target.GetPath(), options_, logging_, log_);
  }
  auto* acis = dynamic_cast<SPAIAcisDocument*>(&target);
  if (acis == nullptr) return SPAIResult(3, 0);
  std::string type = source.GetType();
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (type != "iges" && type != "igs") return SPAIResult(3, 0);
  InitIges();
  SPAIResult result;
  // The default option file first, then the converter's own options.
  const char* dbt = get_str_option("iges_dbt_file");
  if (dbt != nullptr && *dbt != '\0') {
    SPAIOptions defaults;
    if (defaults.Load(SPAIFile(dbt)).GetReturnCode() != 1) ApplyOptions(defaults);
  }
  if (!ApplyOptions(options_)) result &= SPAIResult(2, 0);

  // While converting, the reader's messages go to the log alone (not to
  // the console); the messenger's printers are put back afterwards.
  const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
  struct Printers {
    const Handle(Message_Messenger) & m;
    Message_SequenceOfPrinters saved;
    ~Printers() { m->ChangePrinters() = saved; }
  } printers{messenger, messenger->Printers()};
  messenger->ChangePrinters().Clear();
  if (logging_) messenger->AddPrinter(new Message_PrinterOStream(log_.c_str(), true, Message_Info));

  IGESCAFControl_Reader reader;
  // Entities of a damaged file can name each other in a ring that the model
  // does not free: an entity the reader replaced in the model still names
  // the group it belongs to, which names it among its members.  When the
  // reading ends (on every path), every entity the model's entities reach
  // drops its directory references, associativities and properties.
  struct RingBreaker {
    IGESCAFControl_Reader& reader;
    ~RingBreaker() {
      try {
        if (reader.WS().IsNull()) return;
        const Handle(Interface_InterfaceModel) model = reader.WS()->Model();
        if (model.IsNull() || model->GTool().IsNull()) return;
        const Handle(Interface_GTool) tool = model->GTool();
        std::vector<Handle(Standard_Transient)> reached;
        std::unordered_set<const Standard_Transient*> seen;
        for (Standard_Integer i = 1; i <= model->NbEntities(); ++i)
          if (seen.insert(model->Value(i).get()).second) reached.push_back(model->Value(i));
        for (std::size_t k = 0; k < reached.size(); ++k) {
          Handle(Interface_GeneralModule) module;
          Standard_Integer number = 0;
          if (!tool->Select(reached[k], module, number)) continue;
          Interface_EntityIterator shared;
          module->FillShared(model, number, reached[k], shared);
          module->ListImplied(model, number, reached[k], shared);
          for (shared.Start(); shared.More(); shared.Next())
            if (!shared.Value().IsNull() && seen.insert(shared.Value().get()).second)
              reached.push_back(shared.Value());
        }
        for (const Handle(Standard_Transient) & e : reached) {
          Handle(Interface_GeneralModule) module;
          Standard_Integer number = 0;
          if (tool->Select(e, module, number)) module->WhenDeleteCase(number, e, Standard_False);
        }
      } catch (const Standard_Failure&) {
      }
    }
  } breaker{reader};
  reader.SetNameMode(true);
  reader.SetColorMode(true);
  reader.SetLayerMode(true);
  // Open CASCADE throws on some damaged files while loading or transferring
  // them: such a file is one that could not be read, nothing of it is kept.
  Handle(TDocStd_Document) doc;
  Handle(ProgressBridge) progress;
  const std::string problem = IgesFormProblem(source.GetPath());
  if (!problem.empty()) {
    Message::SendFail(TCollection_AsciiString("The file is no IGES file: ") + problem.c_str());
    return SPAIResult(1, 0);
  }
  try {
    if (reader.ReadFile(source.GetPath().c_str()) != IFSelect_RetDone) {
      if (logging_) reader.PrintCheckLoad(false, IFSelect_ItemsByEntity);
      return SPAIResult(1, 0);
    }
    if (logging_) reader.PrintCheckLoad(false, IFSelect_ItemsByEntity);
    // Open CASCADE's name transfer crashes on some damaged directory
    // entries: a file whose load reported failures is read without names.
    if (!reader.WS()->ModelCheckList().IsEmpty(true)) {
      reader.SetNameMode(false);
      Message::SendWarning("The file has faulty entities: names are not read");
      result &= SPAIResult(2, 0);
    }
    DocumentApplication()->NewDocument("MDTV-XCAF", doc);
    progress = new ProgressBridge(progress_ != nullptr ? progress_ : g_progress);
    const bool done = reader.Transfer(doc, progress->Start());
    if (logging_) reader.PrintCheckTransfer(false, IFSelect_ItemsByEntity);
    if (progress->Stopped())
      result = SPAIResult(4, 0);
    else if (!done)
      result &= SPAIResult(2, 0);
  } catch (const Standard_Failure& failure) {
    Message::SendFail(TCollection_AsciiString("The file could not be read: ") +
                      failure.GetMessageString());
    if (!doc.IsNull()) CloseDocument(doc);
    return SPAIResult(1, 0);
  }
  if (!progress->Stopped()) result &= TakeDocument(doc, acis->Entities());
  CloseDocument(doc);
  return result;
}
