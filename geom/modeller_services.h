// Small services of the geometry library around the modeller: the file
// information written into SAT files, the options file hook, and the printers
// of modeller error numbers.
#ifndef KORVEL_GEOM_MODELLER_SERVICES_H
#define KORVEL_GEOM_MODELLER_SERVICES_H

// Sets the product identification ("Korvel V3.9.17") and units 1.0 of SAT
// files written afterwards.
void setAcisFileInfo();
// The store's options file hook: reads nothing and returns 1.
int readAcisOptions(const char* file_name);
// Prints the number, identifier, message and module of a modeller error to
// standard output.
void printAcisErrorMessage(long error_number);
// The debug printer of modeller errors: prints nothing.
void printAcisErrorMessageDeb(long error_number);

#endif  // KORVEL_GEOM_MODELLER_SERVICES_H
