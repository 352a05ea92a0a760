// key_echo: writes every key code the program reads, one a line, and "-" each time the key queue
// is empty; "m X Y B" (the mouse's place and buttons) when `m` is read. Ends on the close
// button (0 then 107), closing its canvas. Used by the web tests, natively and in a page.
#include <lumivex/lumivex.h>
#include <lumivex/mouse.h>

#include <cstdio>

int main() {
  int16_t driver = 9, mode = 4;
  OpenCanvas(driver, mode, "KEY ECHO");
  if (!CanvasIsOpen()) return 1;
  SetPenColour(ColourFromRGB(255, 220, 0));
  DrawCircle(320, 240, 100);
  int previous = -1;
  for (;;) {
    if (!KeyWaiting()) {
      std::printf("-\n");
      std::fflush(stdout);
    }
    const int key = NextKey();
    std::printf("%d\n", key);
    if (key == 'm') std::printf("m %d %d %d\n", MouseX(), MouseY(), MouseButtons());
    std::fflush(stdout);
    if (previous == 0 && key == 107) break;
    previous = key;
  }
  CloseCanvas();
  return 0;
}
