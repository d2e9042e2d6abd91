// The translators: files of other CAD systems into entity lists.  IGES is
// read by Open CASCADE's document reader (names, colours and levels on) and
// carried over with the bridge; each translated entity gets the IGES name
// as "ATTRIB_XACIS_NAME", the level as "ATTRIB_XACIS_LAYER" and the colour
// as an ATTRIB_RGB (on the translated roots and on the faces and edges the
// file names, levels or colours itself); a file whose loading reports
// failing entities is read without names (Open CASCADE's name transfer is
// not safe on them).  A free face arrives as a sheet
// body of that one face.  Other document types have no translator.
//
// Options are files of our own format: one "name = value" line per
// parameter of the reader, "#" starting a comment, blank lines passed over.
// The string option "iges_dbt_file" (api_set_str_option) names a file of
// the same format that is applied before the converter's own options.
//
// The functions (translators): `SPAIConverter`, `SPAIDocument`,
// `SPAIAcisDocument`, `SPAIOptions`, `SPAIFile`, `SPAIResult`,
// `SPAXProgressReport_fct`: IGES through Open CASCADE's document reader
// (`IGESCAFControl_Reader`, names, colours and layers on) and the bridge; per
// translated root and per sub-shape label the IGES name as
// `ATTRIB_XACIS_NAME`, the level as `ATTRIB_XACIS_LAYER`, the colour as
// `ATTRIB_RGB`; a free face arrives as a one-face sheet body; progress through
// a `Message_ProgressIndicator` whose show calls the progress function with
// the fraction and whose user break is its stop flag; the reader's check
// messages go to the log (`Message_PrinterOStream`) and not to the console.
// Option files are our own format: one `name = value` line per
// `Interface_Static` parameter, `#` comments; complete success means every
// line parsed and named a known parameter with an acceptable value; the string
// option "iges_dbt_file" (`api_set_str_option`) names a file of the same
// format applied first. The other translator attributes (`ATTRIB_XACIS_ID`,
// `_SHOW`, ...) are not made. CATIA V4 files have no public format: there is
// no translator for them (`Convert` answers 3).
#ifndef KORVEL_PLATFORM_MODELLER_INTEROP_H
#define KORVEL_PLATFORM_MODELLER_INTEROP_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/modeller/entity.h"

// A file named by its path, optionally with a stream the caller opened.
class SPAIFile {
 public:
  explicit SPAIFile(const char* path) : path_(path != nullptr ? path : "") {}
  SPAIFile(FILE* stream, const char* path) : path_(path != nullptr ? path : ""), stream_(stream) {}
  const std::string& GetPath() const { return path_; }
  FILE* GetStream() const { return stream_; }

 private:
  std::string path_;
  FILE* stream_ = nullptr;
};

// The result of a translator step: a return code (0 success, 1 the file
// could not be read, 2 parts of the input were refused, 3 no translator,
// 4 stopped by the progress function) and a number (the count of refused
// items, or the first refused line of an option file).
class SPAIResult {
 public:
  SPAIResult(int code = 0, int number = 0) : code_(code), number_(number) {}
  bool IsCompleteSuccess() const { return code_ == 0; }
  bool IsFailure() const { return code_ == 1 || code_ == 3 || code_ == 4; }
  int GetReturnCode() const { return code_; }
  int GetNumber() const { return number_; }
  // Keeps the first unsuccessful result.
  SPAIResult& operator&=(const SPAIResult& other) {
    if (code_ == 0) *this = other;
    return *this;
  }

 private:
  int code_;
  int number_;
};

// Reader parameters by name, in file order.
class SPAIOptions {
 public:
  // Reads an option file.  Complete success: every line parsed and named a
  // known parameter with an acceptable value; otherwise code 2 with the
  // first refused line's number (the lines that were good are kept).  An
  // unreadable file: code 1, nothing kept.
  SPAIResult Load(const SPAIFile& file);
  void Add(const std::string& name, const std::string& value) { values_.emplace_back(name, value); }
  const std::vector<std::pair<std::string, std::string>>& Values() const { return values_; }
  void Clear() { values_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// A source or target of a conversion: a file of a type ("iges", ...).
class SPAIDocument {
 public:
  SPAIDocument() = default;
  SPAIDocument(const char* path, const char* type)
      : path_(path != nullptr ? path : ""), type_(type != nullptr ? type : "") {}
  virtual ~SPAIDocument() = default;
  const std::string& GetPath() const { return path_; }
  const std::string& GetType() const { return type_; }
  void SetType(const char* type) { type_ = type != nullptr ? type : ""; }

 private:
  std::string path_;
  std::string type_;
};

// The options the IGES writer takes itself (the others are parameters of
// Open CASCADE's translators): the start section (lines separated by line
// feeds), the global section's author (parameter 21), organisation (22),
// sending system (5), receiving system (12), line weight gradations (16)
// and maximum line weight (17).
namespace SPAIOptionName {
constexpr const char* StartSection = "StartSection";
constexpr const char* AuthorName = "AuthorName";
constexpr const char* OrganizationName = "OrganizationName";
constexpr const char* SendingSystemName = "SendingSystemName";
constexpr const char* ReceivingSystemName = "ReceivingSystemName";
constexpr const char* MaxLineWeightGradations = "MaxLineWeightGradations";
constexpr const char* MaxLineWeightWidth = "MaxLineWeightWidth";
}  // namespace SPAIOptionName

// A unit value of a document: 0 not set, 4 millimetres (the IGES unit
// flag 2); others as IGES unit flags plus 2.
typedef int SPAIUnit;

// A target that receives modeller entities, or a source of entities to
// write.  A target's entities stay the document's (deleted with it) until
// they are detached; a source's stay the caller's.
class SPAIAcisDocument : public SPAIDocument {
 public:
  SPAIAcisDocument() = default;
  // A source of the caller's entities (copied list, entities not owned).
  explicit SPAIAcisDocument(const ENTITY_LIST* entities);
  ~SPAIAcisDocument() override;
  SPAIUnit GetUnit() const { return unit_; }
  void SetUnit(SPAIUnit unit) { unit_ = unit; }
  SPAIAcisDocument(const SPAIAcisDocument&) = delete;
  SPAIAcisDocument& operator=(const SPAIAcisDocument&) = delete;
  // The document's list (null when nothing was translated).
  void GetEntities(ENTITY_LIST*& entities) { entities = &entities_; }
  // The entities become the caller's.
  void DetachEntities() { detached_ = true; }
  ENTITY_LIST& Entities() { return entities_; }

 private:
  ENTITY_LIST entities_;
  bool detached_ = false;
  SPAIUnit unit_ = 0;
};

// The progress function of the translators: fraction 0 to 1; setting
// *stop to 1 stops the translation.
typedef void (*SPAXProgressReport_fct)(double fraction, int* stop);

// Installs the process-wide progress function (null removes it); the
// converters use it unless they were given their own.
void SPAXSetProgressReport(SPAXProgressReport_fct fct);
SPAXProgressReport_fct SPAXGetProgressReport();

class SPAIConverter {
 public:
  SPAIResult SetOptions(const SPAIOptions& options);
  SPAIResult SetProgressCallback(SPAXProgressReport_fct fct);
  // The reader's check messages go to the file while the log runs.
  SPAIResult StartLog(const SPAIFile& log);
  SPAIResult StopLog();
  // Translates the source into the target: an IGES file into an
  // SPAIAcisDocument (what was translated before a failure or a stop stays
  // in the target), or an SPAIAcisDocument's entities into an IGES file
  // (names, layers and colours on; code 2 when some entities could not be
  // written, 1 when the file could not be written).
  SPAIResult Convert(const SPAIDocument& source, SPAIDocument& target);

 private:
  SPAIOptions options_;
  SPAXProgressReport_fct progress_ = nullptr;
  std::string log_;
  bool logging_ = false;
};

#endif  // KORVEL_PLATFORM_MODELLER_INTEROP_H
