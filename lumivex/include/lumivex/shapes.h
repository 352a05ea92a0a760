// Shapes: rectangles, polylines, filled polygons, filled ellipses and pie slices, and flood fills.
//
// They draw like the line and arc operations and FillBar. Points are viewport-relative. Outlines
// use the pen (colour, line style, thickness, write mode) and are drawn as DrawLine and DrawArc
// draw their lines and arcs; interiors use the brush (fill style and colour, hatches and the 8 x 8
// pattern lined up with device (0, 0)) and are written as plain copies whatever the write mode,
// like FillBar's. An interior meets its outline without a gap and, with a one-pixel pen, without
// overlap. Fill style 9 draws outlines only; fill style 0 fills with the back colour. Everything
// is clipped like any drawing and goes into the window too when the draw page is on show. None
// of these operations uses or moves the current position. Status -1 when no canvas is open.
#pragma once

#include <lumivex/lumivex.h>

// The outline of the rectangle with these opposite corners (in either order): the four lines
// between the corners, as DrawLine draws them, with every pixel written once, the corners too
// (which tells under exclusive-or: the rectangle drawn twice is gone); being closed, it has no
// end pixel. A rectangle one pixel wide or high is the line between its corners with both ends.
// With line style 5 each side starts the line pattern afresh at its first corner.
void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The open line through count points, given as count (x, y) pairs: DrawLine from each point to
// the next, the points where two lines meet written once, and the last point added as DrawLine
// adds its end point. Two points draw what DrawLine draws; a wider pen draws the union of the
// lines' round-ended bands, every pixel once. -7 for a null array with a nonzero count.
void DrawPolyline(uint16_t count, const int16_t* points);

// The closed polygon through count points, given as count (x, y) pairs: its interior filled with
// the brush by the even-odd rule (a pixel is inside when its centre is; self-intersecting
// polygons follow the rule), then its outline drawn as DrawRectangle draws one, closed and every
// pixel once. Fewer than three points fill nothing and draw the outline, the line between the
// first and last point. -7 for a null array with a nonzero count.
void FillPolygon(uint16_t count, const int16_t* points);

// An ellipse around (x, y): the pixels inside its outline filled with the brush, and the outline
// drawn with the pen as DrawArc(x, y, 0, 360, x_radius, y_radius) draws it, aspect ratio
// included. -7, drawing nothing, when a non-neutral aspect ratio has a zero term.
void FillEllipse(int16_t x, int16_t y, uint16_t x_radius, uint16_t y_radius);

// A pie slice of the ellipse around (x, y), counterclockwise from the start to the end angle
// (degrees): its interior filled with the brush, its outline drawn with the pen, every pixel once:
// the arc as DrawArc draws it with the same arguments, and the two radii from the centre to where
// the arc's rays meet the ellipse, as lines with both ends (with line style 5, pattern lines from
// the centre). Equal angles, or angles a whole turn apart, give the whole ellipse and one radius.
// -7, drawing nothing, when a non-neutral aspect ratio has a zero term.
void FillSector(int16_t x, int16_t y, uint16_t start, uint16_t end, uint16_t x_radius,
                uint16_t y_radius);

// Fills with the brush, from (x, y) outward, every pixel 4-connected to it that does not have the
// border colour, within the clip (the viewport when it clips, else the page). The border is
// compared as a colour value: the palette entry (the colour value modulo the entry count) in
// palette mode, the RGB value in true colour. A start outside the clip or on a border pixel fills
// nothing, and so does fill style 9. The region is found before the brush could change it, so a
// brush whose own pixels have the border colour fills the same region.
void FloodFill(int16_t x, int16_t y, Colour border);
