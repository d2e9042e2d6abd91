// Whole-string access to INI files for the configuration functions and the
// private-profile functions (same rules as described in profile.h).
#ifndef KORVEL_BASE_PROFILE_DETAIL_H
#define KORVEL_BASE_PROFILE_DETAIL_H

#include <string>
#include <vector>

namespace korvel_ini {

// The file's lines without line ends; false when it does not open.
bool ReadLines(const char* file, std::vector<std::string>* lines);
// The value of key in section; false when the file, section or key is missing.
bool Lookup(const char* file, const char* section, const char* key, std::string* value);
// Key names of the first section of that name, in file order.
std::vector<std::string> KeyNames(const char* file, const char* section);
// Section names in file order (repeats included).
std::vector<std::string> SectionNames(const char* file);
// WritePrivateProfileString.
bool Write(const char* file, const char* section, const char* key, const char* value);

}  // namespace korvel_ini

#endif  // KORVEL_BASE_PROFILE_DETAIL_H
