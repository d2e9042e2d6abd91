// SAT text files: saving and restoring entity lists in the public SAT text
// layout (versions 7.0 and 16.0 written; 7.0 and later read), and the record
// calls with which every class writes and reads its own data.
//
// A record is its class's identifier chain, the entity part ("$attrib -1"),
// the data of each class from the root down, and "#".  The record calls work
// on the record being written or read; the read calls raise an error
// (`sys_error`) on text they cannot take, which fails the restore.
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
