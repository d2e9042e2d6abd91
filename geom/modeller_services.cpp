/*
 * Hands the modeller a product string and unit scale for saved files and prints an error number
 * through the modeller's message lookups; the options hook and the debug printer are stubs that
 * ignore their argument.
 */
#include "geom/modeller_services.h"

#include <cstdio>

#include "platform/modeller/entity.h"
#include "platform/modeller/savres.h"

void setAcisFileInfo() {
  char product[64];
  std::snprintf(product, sizeof product, "Korvel V%d.%d.%d", 3, 9, 17);
  FileInfo info;
  info.product_id = product;
  info.units = 1.0;
  api_set_file_info(FileIdent | FileUnits, info);
}

int readAcisOptions(const char*) { return 1; }

void printAcisErrorMessage(long error_number) {
  const auto err = static_cast<err_mess_type>(error_number);
  std::printf("  Acis-Errornumber %ld\n", error_number);
  std::printf("    mnemonic name: %s\n", find_err_ident(err));
  std::printf("    message:       %s\n", find_err_mess(err));
  std::printf("    module:        %s\n", find_err_module(err));
}

void printAcisErrorMessageDeb(long) {}
