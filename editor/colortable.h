// The colour table: 8-bit 3-3-2 colour codes (red in bits 7-5, green in 4-2,
// blue in 1-0) mapped to pixel values of the display's default colormap.
#ifndef VELD_COLORTABLE_H
#define VELD_COLORTABLE_H

#include <X11/Xlib.h>

constexpr int kColorCodes = 256;

// Code of a colour given as 8-bit components.
constexpr int rgb332(unsigned red, unsigned green, unsigned blue) {
    return int((red & 0xE0) | ((green & 0xE0) >> 3) | ((blue & 0xFF) >> 6));
}

// Entry code of table; any int is taken modulo 256, never read outside.
inline unsigned char color256(const unsigned char (&table)[kColorCodes], int code) {
    return table[code & 0xFF];
}

// Fills table (256 entries) from the default colormap of screen 0: each code
// gets the lowest pixel whose colour rounds to it. Missing colours are
// allocated unless another editor runs on the display; what is still missing
// takes a neighbour's pixel (see scanRGB8space). Returns 0, or -1 with the
// table all zero when the screen's pixel values do not fit in a byte (depth
// over 8); nothing is queried or allocated then.
int make256table(Display *display, unsigned char *table);

// A neighbouring code whose used flag is 1, tried in the order blue - 1,
// blue + 1, green - 1, green + 1, red - 1, red + 1; 0 when there is none.
int scanRGB8space(int code, int *used);

// 1 when a top-level window of the display (its client window, under a window
// manager) belongs to a program started as "veldeditor", else 0.
int findVeldeditor(Display *display);

// 1 when the first word of the window's WM_COMMAND is exactly "veldeditor",
// else 0 (also for a window that does not exist or no longer exists).
int print_client_properties(Display *display, Window window);

#endif
