// Text: writing UTF-8 text on the canvas with the font and text settings of the drawing state,
// and measuring it.
//
// The face is the font-table slot that SetTextStyle chose, looked up through Fontconfig by its
// family name (the four default faces find their metric-compatible stand-ins, Liberation Mono,
// Sans and Serif, where installed). The weight, italic and underline come from the font word; a
// face without a bold or italic style is emboldened or slanted. The character cell height is
// SetTextStyle's size in pixels (0 gives 16 pixels); the face is scaled so that its Windows
// ascent plus descent fills the cell. Text turns by the direction, counterclockwise about its
// reference point. Characters the face lacks are drawn from Fontconfig's fallback faces; bytes
// that are not UTF-8 are drawn as U+FFFD; text beyond its first 16 MiB is ignored. Glyphs are
// written in the pen colour as a plain copy whatever the write mode: blended by coverage in true
// colour, and in palette mode only where they cover at least half a pixel, so the page holds
// nothing but the pen's entry. In opaque background mode (write mode + 16) the text's cell is first
// filled with the back colour. Coordinates are viewport-relative; drawing clips like every drawing
// and goes into the window too when the draw page is on show. Status: 0; -1 and nothing done
// without a canvas; -7 for a null text; -5 when no face at all can be loaded for the slot.
#pragma once

#include <lumivex/lumivex.h>

// ---------------------------------------------------------------------------------------------
// Text.

// Draws the text at the current position, placed there by SetTextJustify's alignment, and moves
// the current position as the text's alignment says: left-aligned text to the end of its
// advance, right-aligned text to its start; centred text leaves it.
void DrawText(const char* text);

// Draws the text with its reference point at (x, y), placed by SetTextJustify's alignment:
// horizontally the left, centre or right of the text's advance; vertically the top or bottom of
// the character cell, or the baseline. The current position stays.
void DrawTextAt(int16_t x, int16_t y, const char* text);

// The text's extent in pixels along its direction with the current settings: the advance of its
// glyphs (kerned, shaped) plus SetTextSpacing's extra pixels after every character (combining
// marks are not characters of their own) and break pixels after every space, as DrawText
// moves by. 0 for an empty text, and with -1, -5 or -7; lengths beyond 32767 pixels give 32767.
int16_t TextWidth(const char* text);

// The text's extent across its direction: the character cell height, whatever the text holds.
// 0 with -1 or -7.
int16_t TextHeight(const char* text);
