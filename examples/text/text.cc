// text: faces, sizes, weights, directions and the alignments around a marked reference point,
// until a key is pressed.
#include <lumivex/lumivex.h>

namespace {

// A small cross at the reference point.
void Mark(int16_t x, int16_t y) {
  SetPenColour(ColourFromRGB(255, 60, 60));
  DrawLine(x - 4, y, x + 4, y);
  DrawLine(x, y - 4, x, y + 4);
}

}  // namespace

int main() {
  int16_t driver = 9, mode = 4;  // true colour, 640 x 480
  OpenCanvas(driver, mode, "Text");
  if (!CanvasIsOpen()) return 1;
  const Colour white = ColourFromRGB(255, 255, 255);

  // The four default faces (slots 0..3), and bold, italic and underlined forms of slot 3.
  const char* names[4] = {"Courier New", "MS Sans Serif", "Times New Roman", "Arial"};
  for (uint16_t slot = 0; slot < 4; ++slot) {
    SetTextStyle(slot, 0, 20);
    SetPenColour(white);
    DrawTextAt(10, static_cast<int16_t>(10 + 24 * slot), names[slot]);
  }
  SetTextStyle(0x0013, 0, 20);  // weight 700
  DrawTextAt(200, 10, "Bold");
  SetTextStyle(0x1003, 0, 20);  // italic
  DrawTextAt(200, 34, "Italic");
  SetTextStyle(0x0103, 0, 20);  // underlined
  DrawTextAt(200, 58, "Underlined");
  SetTextStyle(0x1023, 0, 20);  // weight 1000, italic
  DrawTextAt(200, 82, "Heavier still");

  // Sizes 1..5 (8..40 pixels), and characters from fallback faces.
  SetPenColour(ColourFromRGB(120, 200, 255));
  int16_t x = 10;
  for (uint16_t size = 1; size <= 5; ++size) {
    SetTextStyle(3, 0, size);
    MovePen(x, 150);
    SetTextJustify(0, 2);  // on the baseline
    DrawText("Size ");
    x = static_cast<int16_t>(CurrentDrawingState().current_x);
  }
  SetTextJustify(0, 0);
  SetTextStyle(2, 0, 24);
  DrawTextAt(10, 160,
             "Fractal \xC8\x99i \xC8\x9B \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9"
             "\xCE\xBA\xCE\xAC \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");

  // Directions about one point.
  SetPenColour(ColourFromRGB(255, 220, 0));
  SetTextStyle(3, 0, 16);
  for (uint16_t direction = 0; direction < 360; direction += 45) {
    SetTextStyle(3, direction, 16);
    DrawTextAt(480, 110, "  turning");
  }
  Mark(480, 110);

  // The nine alignments around marked points, the cell filled in opaque mode.
  SetBackColour(ColourFromRGB(40, 40, 90));
  SetWriteMode(16);
  const char* horizontal[3] = {"left", "centre", "right"};
  const char* vertical[3] = {"top", "bottom", "baseline"};
  for (uint16_t h = 0; h < 3; ++h) {
    for (uint16_t v = 0; v < 3; ++v) {
      const int16_t px = static_cast<int16_t>(110 + 210 * h);
      const int16_t py = static_cast<int16_t>(260 + 80 * v);
      SetPenColour(white);
      SetTextStyle(1, 0, 18);
      SetTextJustify(h, v);
      char label[32] = {};
      const char* a = horizontal[h];
      const char* b = vertical[v];
      int n = 0;
      while (*a != '\0')
        label[n++] = *a++;
      label[n++] = ' ';
      while (*b != '\0')
        label[n++] = *b++;
      DrawTextAt(px, py, label);
      Mark(px, py);
    }
  }
  SetWriteMode(0);

  while (!KeyWaiting())
    Pause(15);
  CloseCanvas();
}
