// shapes: a house with a roof, a sun and a hatched field; a bird taken with GetImage flies over
// them, moved with PutImage in exclusive-or. The picture is saved as shapes.png, the canvas
// cleared, and the picture loaded back from the file. Any key closes the window.
#include <lumivex/lumivex.h>

#include <cmath>

int main() {
  int16_t driver = 9, mode = 4;  // true colour, 640 x 480
  OpenCanvas(driver, mode, "Shapes");
  if (!CanvasIsOpen()) return 1;
  const Colour sky = ColourFromRGB(150, 200, 255), grass = ColourFromRGB(70, 160, 60);
  const Colour dark_grass = ColourFromRGB(40, 110, 40), wall = ColourFromRGB(240, 220, 170);
  const Colour roof = ColourFromRGB(190, 50, 40), black = ColourFromRGB(0, 0, 0);
  const Colour sun = ColourFromRGB(255, 215, 0), glass = ColourFromRGB(120, 180, 230);

  SetBackColour(sky);
  ClearCanvas();

  // The field: solid grass, then a hatch over it.
  const int16_t field[] = {0, 330, 220, 300, 420, 320, 639, 290, 639, 479, 0, 479};
  SetPenColour(dark_grass);
  SetFillStyle(1, grass);
  FillPolygon(6, field);
  SetFillStyle(5, dark_grass);
  FillPolygon(6, field);

  // The sun, in a ring of zigzag rays.
  SetPenColour(ColourFromRGB(255, 140, 0));
  SetFillStyle(1, sun);
  FillEllipse(540, 80, 40, 40);
  int16_t rays[2 * 33];
  for (int i = 0; i <= 32; ++i) {
    const double angle = i * 3.14159265 / 16, reach = i % 2 == 0 ? 48 : 60;
    rays[2 * i] = static_cast<int16_t>(std::lround(540 + reach * std::cos(angle)));
    rays[2 * i + 1] = static_cast<int16_t>(std::lround(80 - reach * std::sin(angle)));
  }
  DrawPolyline(33, rays);

  // The house: walls drawn as a rectangle and flood-filled, a roof, a door and two windows.
  SetPenColour(black);
  DrawRectangle(120, 230, 320, 370);
  SetFillStyle(1, wall);
  FloodFill(200, 300, black);
  const int16_t roof_points[] = {100, 235, 220, 150, 340, 235};
  SetFillStyle(1, roof);
  FillPolygon(3, roof_points);
  SetFillStyle(1, ColourFromRGB(120, 70, 30));
  FillBar(200, 300, 240, 370);
  DrawRectangle(200, 300, 240, 370);
  SetFillStyle(1, glass);
  for (int16_t x = 140; x <= 260; x = static_cast<int16_t>(x + 120)) {
    FillBar(x, 260, static_cast<int16_t>(x + 40), 290);
    DrawRectangle(x, 260, static_cast<int16_t>(x + 40), 290);
    DrawLine(static_cast<int16_t>(x + 20), 260, static_cast<int16_t>(x + 20), 290);
  }

  // A bird, drawn in the corner on black, taken as an image and cleared away. Exclusive-or with
  // black changes nothing, and its colours are mixed with the sky's so that it shows white with an
  // orange beak over the sky.
  const Colour white_over_sky = 0xFFFFFF ^ sky, grey_over_sky = ColourFromRGB(170, 170, 170) ^ sky;
  const Colour orange_over_sky = ColourFromRGB(255, 150, 0) ^ sky, black_over_sky = sky;
  SetFillStyle(1, black);
  FillBar(0, 0, 39, 19);
  SetPenColour(white_over_sky);
  SetFillStyle(1, white_over_sky);
  FillEllipse(18, 11, 12, 6);
  SetPenColour(grey_over_sky);
  SetFillStyle(1, grey_over_sky);
  FillSector(20, 11, 100, 170, 14, 10);  // the wing, raised
  SetPenColour(orange_over_sky);
  SetFillStyle(1, orange_over_sky);
  const int16_t beak[] = {30, 9, 37, 11, 30, 13};
  FillPolygon(3, beak);
  PlotPixel(26, 9, black_over_sky);
  static uint8_t bird[sizeof(ImageHeader) + 40 * 20 * 4];
  if (ImageSize(0, 0, 39, 19) > sizeof bird) return 1;
  GetImage(0, 0, 39, 19, bird);
  PutImage(0, 0, bird, 0);  // copies it over itself
  SetFillStyle(1, sky);
  FillBar(0, 0, 39, 19);

  // The bird flies: exclusive-or draws it, and the same again erases it.
  int16_t x = 10;
  PutImage(x, 60, bird, 1);
  for (int step = 0; step < 60 && !KeyWaiting(); ++step) {
    Pause(15);
    PutImage(x, 60, bird, 1);
    x = static_cast<int16_t>(x + 5);
    PutImage(x, 60, bird, 1);
  }

  SavePicture("shapes.png", 0, 0, MaxX(), MaxY());
  SetBackColour(black);
  ClearCanvas();
  LoadPicture("shapes.png", 0, 0);
  NextKey();
  CloseCanvas();
}
