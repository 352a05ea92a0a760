// Feeds arbitrary bytes to the PNG reader as LoadPicture reads a file, drawing what it decodes on
// a headless palette canvas, once at the origin and once hanging over the page's far corner: a
// corrupt, cut short or enormous file must be refused without a crash, a leak or a long run.
#include <lumivex/lumivex.h>

#include <cstdint>
#include <cstdlib>

#include "pictures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("LUMIVEX_BACKEND", "headless", 1);
  setenv("LUMIVEX_SCREEN", "800x600", 1);
  int16_t driver = 3, mode = 4;
  OpenCanvas(driver, mode, "fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumivex::PngSource source;
  source.data = data;
  source.size = size;
  lumivex::LoadPictureFrom(source, -3, -2);
  const int16_t status = CanvasStatus();
  if (status != kStatusOk && status != kStatusBadFile) __builtin_trap();
  lumivex::LoadPictureFrom(source, static_cast<int16_t>(MaxX() - 5),
                           static_cast<int16_t>(MaxY() - 5));
  return 0;
}
