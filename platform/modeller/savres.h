// SAT text files: saving and restoring entity lists in the public SAT text
// layout (versions 7.0 and 16.0 written; 7.0 and later read), and the record
// calls with which every class writes and reads its own data.
//
// A record is its class's identifier chain, the entity part ("$attrib -1"),
// the data of each class from the root down, and "#".  The record calls work
// on the record being written or read; the read calls raise an error
// (`sys_error`) on text they cannot take, which fails the restore.
//
// The functions (SAT text): `api_save_entity_list`, `api_restore_entity_list`
// (and `_text` forms on strings), `api_save_version`, `api_get_version_tag`,
// `api_set_file_info`, `api_get_file_info` (`FileInfo`: product, units); the
// record calls of derived classes: `save_begin`, `save_end`, `write_id_level`,
// `write_int`, `write_long`, `write_real`, `write_string`, `write_logical`,
// `write_position`, `write_vector`, `write_interval`, `write_ptr`, their
// `read_` forms, `check_count`.
//
// SAT layout:
//
// Versions written: 7.0 (`api_save_version(7, 0)`) and 16.0, the current one
// (also what `-1, -1` asks for); the header's first number is 700 or 1600.
// Files from version 7.0 on are read (record numbers "-n" of later versions
// and "End-of-ASM-data" are accepted).
//
// - Header: "version 0 top-level-count 0", then the counted strings product,
//   modeller version ("ACIS 7.0 NT" / "ACIS 16.0 NT") and date, then "units
//   9.9999999999999995e-07 1e-10".
// - Records: the class's identifier chain, the entity part ("$attrib -1"),
//   each class's data from the root down, "#".  Pointers "$n" (record number,
//   -1 none), strings "@n text", subtypes "{ ... }" and "ref n" (the n-th
//   subtype of the file).  The file ends with "End-of-ACIS-data".  The listed
//   entities are the first records, in list order; the rest follow in the
//   order they are first referred to.
// - Reals are written with 17 significant digits, so a restore gives back the
//   same doubles.
// - B-spline subtypes: "exactcur full", "exactsur full", "exp_par_cur full",
//   followed by "nubs"/"nurbs", degree(s), "open"/"periodic", the knots with
//   their multiplicities as Open CASCADE keeps them (distinct knot, count),
//   the poles (and weights) and a fit tolerance.  A parameter-space curve
//   carries its surface as a subtype, written once and referred to with "ref
//   n" where it is shared.
//
// Record names:
//
// - `BODY` … `WIRE`: "body", "lump", "shell", "subshell", "face", "loop",
//   "coedge", "tcoedge-coedge", "edge", "vertex", "wire", "transform"
// - geometry: "point", "straight-curve", "ellipse-curve", "intcurve-curve",
//   "pcurve", "plane-surface", "spline-surface", "sphere-surface",
//   "cone-surface" (base ellipse: centre, normal, major axis, ratio, its
//   range; sine and cosine of the half angle, the scale along the axis,
//   "forward"/"reversed", the four bounds), "torus-surface" (centre, normal,
//   major and minor radius, the parameters' start direction,
//   "forward_v"/"reverse_v", the four bounds)
// - generic attributes: "integer_attrib-name_attrib-gen-attrib",
//   "real_attrib-…", "string_attrib-…", "position_attrib-…",
//   "vector_attrib-name_attrib-gen-attrib"; owner actions as words ("keep
//   keep_kept ignore copy") before the name
// - older named attributes: "named_int-named_attrib-attrib",
//   "named_logical-…", "named_pos-…", "named_real-…", "named_string-…",
//   "named_vec-named_attrib-attrib"
// - colour: "rgb_color-st-attrib"
// - group: "spagroup": member count, then the members
// - group membership: "spacollection-attrib": the group
// - the store's own classes (geom/): "trianglemesh-tm", "triangle-tm",
//   "korvel_material-tm-attrib", "namedlayers-tm"
//
// Records of unknown kinds are restored as opaque entities (an unknown
// "…-attrib" as an attribute, "…-curve" as a curve, "…-surface" as a surface)
// so that pointers to them resolve; their own words are kept and written back,
// their pointers are not kept ("$-1").
//
// Restores refuse:
//
// Every refusal returns its error number, keeps nothing of the file and leaves
// the caller's list unchanged:
//
// - a successor chain (coedges, loops, faces, wires, lumps, shells, subshells)
//   that neither ends nor returns to its start; an attribute chain that does
//   not end: `SAT_OPEN_CHAIN`
// - a pointer to a record of the wrong kind in a typed slot; an attribute on
//   another entity's chain: `SAT_WRONG_KIND`
// - a count that the rest of its record cannot hold (nothing is allocated from
//   a count alone): `SAT_BAD_COUNT`
// - a subtype reference to nothing: `SAT_BAD_SUBTYPE`
// - a pointer past the last record: `SAT_BAD_POINTER`
// - a part owned by two entities (a triangle in two meshes): `SAT_SHARED_PART`
// - a header whose count of top-level entities exceeds the records:
//   `SAT_TOP_COUNT`; one whose count takes in an attribute of another entity
//   (the attributes follow the top-level records they belong to):
//   `SAT_TOP_LEVEL_PART` (the geometry store refuses other parts with it)
// - text that is not a SAT record (also a bare word with a NUL byte, and a
//   real that is infinite or NaN, such as 1e999); a file without its end:
//   `SAT_READ_ERROR`, `SAT_NO_END`
// - versions before 7.0: `BAD_VERSION`
//
// Groups and membership attributes that disagree are completed from each
// other.  Records that the top-level entities do not reach are not kept.
#ifndef KORVEL_PLATFORM_MODELLER_SAVRES_H
#define KORVEL_PLATFORM_MODELLER_SAVRES_H

#include <cstdio>
#include <string>

#include "platform/modeller/entity.h"

// File information written into the header.
struct FileInfo {
  std::string product_id;
  double units = 1.0;
  // The modeller version text of the header (read only).
  std::string acis_version;
  // The date of the header (read only).
  std::string date;
};
enum { FileIdent = 1, FileUnits = 2 };
outcome api_set_file_info(unsigned mask, const FileInfo& info);
// The information set last, or that of the file restored last.
outcome api_get_file_info(FileInfo& info);

// The save version: 7.0 or 16.0 (the current one, also what -1, -1 asks).
outcome api_save_version(int major, int minor);
// The version saved next as major * 100 + minor (700, 1600).
outcome api_get_version_tag(int& tag);

// Writes the entities and everything they refer to; the listed ones are
// the first records, in list order.
outcome api_save_entity_list(FILE* fp, bool text_mode, const ENTITY_LIST& list);
// The same into a string.
outcome api_save_entity_list_text(std::string& text, const ENTITY_LIST& list);
// Reads a SAT text; the listed (top-level) entities are appended to `list`.
// A refused file leaves `list` as it was and keeps nothing of the file.
outcome api_restore_entity_list(FILE* fp, bool text_mode, ENTITY_LIST& list);
outcome api_restore_entity_list_text(const std::string& text, ENTITY_LIST& list);
// Only the header of a SAT text: who wrote it, its units; restores nothing
// and leaves the information of api_get_file_info as it was.  The restore's
// error for text that is no header.
outcome api_read_file_info_text(const std::string& text, FileInfo& info);

// ------------------------------------------------------ record calls: write

void save_begin();
void save_end();
// One element of the record name; the classes call it from the leaf up.
void write_id_level(const char* id, int level);
void write_int(int value);
void write_long(long value);
void write_real(double value);  // 17 significant digits
void write_string(const char* value);
void write_string(const std::string& value);
void write_logical(bool value, const char* false_word, const char* true_word);
void write_position(const SPAposition& p);
void write_vector(const SPAvector& v);
void write_interval(const SPAinterval& i);
// A pointer "$n"; the entity joins the save list when new there.
void write_ptr(const ENTITY* e, ENTITY_LIST& list);
// A bare word (an enumeration value, "{", "}").
void write_word(const char* word);
// The version being written (major * 100 + minor).
int get_save_version();

// ------------------------------------------------------ record calls: read

int read_int();
long read_long();
double read_real();
std::string read_string();
bool read_logical(const char* false_word, const char* true_word);
SPAposition read_position();
SPAvector read_vector();
SPAinterval read_interval();
// A reference to a record (see fix_ref); -1 is none.
ENTITY* read_ptr();
std::string read_word();
// Raises SAT_BAD_COUNT unless the rest of the record can hold `count` items of
// `tokens_each` tokens (so nothing is allocated from a count alone).
void check_count(long count, int tokens_each);
// Whether the record has tokens left.
bool read_more();
// The version of the file being read.
int get_restore_version();

#endif  // KORVEL_PLATFORM_MODELLER_SAVRES_H
