// Reading an animated GIF back for the tests: every frame as the whole picture a viewer shows
// after it (the frames drawn one over another), with its delay and where it was stored.
#pragma once

#include <gif_lib.h>

#include <string>
#include <vector>

#include "support/program_runner.h"

namespace lumivex::testing {

struct GifFrame {
  Picture picture;                               // the whole screen after this frame
  int delay = -1;                                // centiseconds
  int left = 0, top = 0, width = 0, height = 0;  // the rectangle stored
  bool local_colours = false;
};

// False when the file is not a readable GIF.
inline bool ReadGif(const std::string& path, std::vector<GifFrame>* frames) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return false;
  }
  Picture screen;
  screen.width = gif->SWidth;
  screen.height = gif->SHeight;
  screen.pixels.assign(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height), 0);
  bool ok = true;
  for (int i = 0; i < gif->ImageCount && ok; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GifFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    frame.local_colours = image.ImageDesc.ColorMap != nullptr;
    const ColorMapObject* map =
        image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
    if (map == nullptr || frame.left + frame.width > screen.width ||
        frame.top + frame.height > screen.height) {
      ok = false;
      break;
    }
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = image.RasterBits[y * frame.width + x];
        if (index >= map->ColorCount) {
          ok = false;
          break;
        }
        const GifColorType c = map->Colors[index];
        screen.pixels[static_cast<size_t>(frame.top + y) * static_cast<size_t>(screen.width) +
                      static_cast<size_t>(frame.left + x)] = static_cast<uint32_t>(c.Red) |
                                                             (static_cast<uint32_t>(c.Green) << 8) |
                                                             (static_cast<uint32_t>(c.Blue) << 16);
      }
    }
    frame.picture = screen;
    frames->push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace lumivex::testing
