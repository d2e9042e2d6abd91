// INI files: sections in brackets and key=value lines.
//
// The private-profile functions read and write them with these rules:
// - section and key names are compared without case; surrounding blanks of
//   names and values are ignored; a value enclosed in a pair of matching
//   double or single quotes loses them;
// - lines starting with ";" are comments; a line in a section without "="
//   is neither a key nor a value: reading it gives the default, listing the
//   section's keys leaves it out, and rewriting the file keeps it;
// - the first section of a name counts, and in it the first key of a name;
// - a missing file or section reads as empty: the default is returned;
// - lines may end in LF or CRLF; the writer writes LF and replaces the file
//   through a temporary file beside it, so a failed write leaves it intact;
// - file names are used as given (relative to the working directory).
#ifndef KORVEL_BASE_PROFILE_H
#define KORVEL_BASE_PROFILE_H

extern "C" {

// Copies the value of key in section (or def, trailing blanks removed, when
// missing; null def counts as "") into buf, cut to size - 1 characters, and
// returns the number of characters copied.  With key null: the section's key
// names; with section null: the file's section names; both as zero-terminated
// names followed by one more zero, and size - 2 is returned when cut.
unsigned GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                                 unsigned size, const char* file);
// Sets key=value in section, creating section and file as needed.  A null
// value removes the key, a null key removes the whole section.  Returns
// non-zero on success, 0 when the file cannot be written, section or file is
// null, or a name or value contains a line break.
int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file);

// The value read as a long (leading number, as strtol), or def when the key
// is missing or empty.
long GetPrivateProfileLong(const char* section, const char* key, long def, const char* file);
// The value scanned as a double, or def when missing, empty or not a number.
double GetPrivateProfileDouble(const char* section, const char* key, double def, const char* file);
// Write "%ld" / "%lg"; the writer's result (non-zero on success).
int WritePrivateProfileLong(const char* section, const char* key, long value, const char* file);
int WritePrivateProfileDouble(const char* section, const char* key, double value, const char* file);

}  // extern "C"

#endif  // KORVEL_BASE_PROFILE_H
