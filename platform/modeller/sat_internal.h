// Inside the modeller: the subtypes of SAT records ("{ ... }", "ref n").
#ifndef KORVEL_PLATFORM_MODELLER_SAT_INTERNAL_H
#define KORVEL_PLATFORM_MODELLER_SAT_INTERNAL_H

#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>

#include <string>

// Writing: the number of a subtype written before under `key`, or -1.
int sat_subtype_written(const void* key);
// Writes "{" and numbers the subtype under `key`.
void sat_subtype_begin(const void* key);
void sat_subtype_end();
// Writes "ref n".
void sat_subtype_ref(int number);

// Reading: true for "{" (the subtype's number in `number`), false for
// "ref n" (the number referred to); anything else is an error.
bool sat_read_subtype_begin(int& number);
void sat_read_subtype_end();
// The object restored as subtype `number` (null until it is complete).
Handle(Standard_Transient) sat_subtype_object(int number);
void sat_set_subtype_object(int number, const Handle(Standard_Transient) & object);

// The next word of the record as it stands; false at the record's end.
bool sat_read_raw(std::string& text, bool& is_string);

#endif  // KORVEL_PLATFORM_MODELLER_SAT_INTERNAL_H
