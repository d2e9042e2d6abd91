// The manikin logo window "W_KV_ManikinLogo": the picture the manikin
// display draws on the manikin, its scale and offset, and whether it is
// shown.  Results: 0 or the number of the message shown.  GUI thread only.
//
// The manikin logo "W_KV_ManikinLogo" (main window: Manikin): picture, scale
// and offset for the manikin display; a bare name is looked for in the home
// directory; only raster pictures (PNG, JPEG, TIFF, GIF, BMP, SGI by their
// signature) are read, by their own coder, within 16,384 pixels a side and 256
// MB.
#ifndef KORVEL_APP_VEHICLE_MANLOGO_H
#define KORVEL_APP_VEHICLE_MANLOGO_H

extern "C" {

// Applies the window's values.  A bare file name is looked for in the home
// directory; only raster pictures (PNG, JPEG, TIFF, GIF, BMP, SGI) within
// 16,384 pixels a side are read (573 otherwise).
int KV_SetLogoParameter(void);
// Shows the display's logo record in the window (216 when it cannot be
// read).
int KV_GetLogoParameter(void);
// The file selection for the picture (217 when it cannot open).
int KV_SelectLogoName(void);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_MANLOGO_H
