// Images and pictures: rectangles of the draw page copied into memory and put back, and PNG files.
//
// An image is what GetImage writes: an ImageHeader, then the rows, top row first, each row width
// pixels without padding. On a palette canvas a pixel is one byte, the page's palette entry; in
// true colour it is four bytes, the RGB colour value (red in the low byte) in the machine's byte
// order. Coordinates are viewport-relative; a rectangle's corners may come in either order and
// are both included. Reading ignores the clip, and pixels outside the page read as 0. Status -1
// when no canvas is open.
#pragma once

#include <lumivex/lumivex.h>

// The largest width and height of an image or a picture file, in pixels.
inline constexpr int32_t kMaxImageSide = 16384;

// The first eight bytes of every image.
struct ImageHeader {
  uint16_t width;           // pixels, 1..kMaxImageSide
  uint16_t height;          // rows, 1..kMaxImageSide
  uint8_t bytes_per_pixel;  // 1: palette entries, 4: RGB values
  uint8_t reserved[3];      // 0
};

// The bytes GetImage writes for the rectangle with these corners: sizeof(ImageHeader) + width *
// height * bytes per pixel. 0 with -7 when a side is longer than kMaxImageSide.
uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Copies the rectangle with these corners from the draw page into image, which must hold
// ImageSize(x1, y1, x2, y2) bytes. -7, writing nothing, for a null image or a side longer than
// kMaxImageSide.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* image);

// Draws an image (as GetImage writes one: the header, then all the rows it announces) with its
// top-left corner at (x, y), each pixel combined with the page by the raster operation `mode`,
// 0..15 as for SetWriteMode (0 copy, 1 exclusive-or, 2 or, 3 and, ..., 15 nothing), clipped. An
// image taken in the other colour mode is converted: palette entries to RGB through the default
// palette on a true-colour canvas, RGB values to the nearest palette entry on a palette canvas.
// Exclusive-or twice restores the picture exactly. -7, drawing nothing, for a null image, a header
// with a side of 0 or longer than kMaxImageSide, a pixel size other than 1 or 4 or reserved bytes
// not 0, or a mode outside 0..15.
void PutImage(int16_t x, int16_t y, const void* image, int16_t mode);

// Saves the rectangle with these corners of the draw page as a PNG file: indexed, with the draw
// page's colour table, on a palette canvas; RGB in true colour. The file is written under a
// temporary name beside it and renamed into place, so a failure leaves neither a half-written
// picture nor a changed old one. -7 for a null path or a side longer than kMaxImageSide; -11 when
// the file cannot be written.
void SavePicture(const char* path, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Draws a PNG file with its top-left corner at (x, y), clipped, as plain copies whatever the
// write mode. Palette, grey, RGB and RGBA files of any bit depth are read with their
// transparency. In true colour each pixel is blended over the page by its alpha; on a palette
// canvas a pixel at least half opaque takes the palette entry nearest to its colour (a palette
// file's colour that matches the canvas's entry of the same number keeps that entry), the others
// leave the page as it is. -7 for a null path; -11, drawing nothing, for a file that cannot be
// read, is no PNG, is corrupt or cut short, has a side longer than kMaxImageSide, or holds more
// data than its size calls for.
void LoadPicture(const char* path, int16_t x, int16_t y);
