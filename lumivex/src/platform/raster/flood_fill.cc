// Flood fills: from a seed pixel outward over the 4-connected pixels that are not the border
// colour, within the clip bounds, filled with the brush.
//
// The region is found on the page a run at a time, a run being a row's pixels between two border
// pixels (or the clip bounds). A run is filled as soon as it is found, marked in a bitmask of
// filled pixels, and the rows above and below it are put on an explicit stack to be scanned for
// the runs that touch it: no recursion. A run pushes the row it was reached from only where it
// reaches beyond the run that led to it, so a region without holes keeps a handful of entries on
// the stack, and every run is pushed from at most three times.
//
// The marks, not the picture, say what is filled, and unfilled pixels keep their colours until
// they are filled, so a brush whose pixels look like unfilled ones, or like the border, neither
// fills forever nor stops early. A run is filled or not as a whole, so the marks are looked at
// once per run. They cost one bit per pixel of the clip bounds, cleared at every fill.
#include <algorithm>
#include <cstring>

#include "platform/raster/brush_writer.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

namespace {

// What a fill does with each run it finds: writes the brush into the page (and the window).
struct RunFiller {
  void* context;
  void (*fill)(void* context, int32_t y, int32_t left, int32_t right);
};

template <typename Pixel>
class FloodRegion {
 public:
  FloodRegion(Bitmap& page, const Rect& clip, uint32_t border, RasterScratch& scratch,
              RunFiller filler)
      : page_(page),
        clip_(clip),
        border_(static_cast<Pixel>(border)),
        words_per_row_((static_cast<size_t>(clip.right - clip.left) + 63) / 64),
        marks_(scratch.marks),
        seeds_(scratch.seeds),
        filler_(filler) {
    marks_.assign(words_per_row_ * static_cast<size_t>(clip.bottom - clip.top), 0);
    seeds_.clear();
  }

  void Fill(int32_t x, int32_t y) {
    const int32_t left = RunStart(y, x), right = RunEnd(y, x);
    FillRun(y, left, right);
    Push(y + 1, left, right, 1);
    Push(y - 1, left, right, -1);
    while (!seeds_.empty()) {
      const FloodSeed seed = seeds_.back();
      seeds_.pop_back();
      Scan(seed);
    }
  }

 private:
  const Pixel* Row(int32_t y) const { return page_.Row<Pixel>(y); }
  uint64_t* Marks(int32_t y) {
    return marks_.data() + static_cast<size_t>(y - clip_.top) * words_per_row_;
  }

  // The first pixel of the run through x.
  int32_t RunStart(int32_t y, int32_t x) const {
    const Pixel* row = Row(y);
    while (x > clip_.left && row[x - 1] != border_)
      --x;
    return x;
  }
  // One past the last pixel of the run through x.
  int32_t RunEnd(int32_t y, int32_t x) const {
    const Pixel* row = Row(y);
    if constexpr (sizeof(Pixel) == 1) {
      const void* found = std::memchr(row + x, border_, static_cast<size_t>(clip_.right - x));
      return found == nullptr ? clip_.right
                              : static_cast<int32_t>(static_cast<const Pixel*>(found) - row);
    } else {
      while (x < clip_.right && row[x] != border_)
        ++x;
      return x;
    }
  }

  bool Marked(int32_t y, int32_t x) {
    const uint32_t i = static_cast<uint32_t>(x - clip_.left);
    return (Marks(y)[i >> 6] >> (i & 63)) & 1;
  }
  // The first unmarked pixel from x on, or limit.
  int32_t NextUnmarked(int32_t y, int32_t x, int32_t limit) {
    const uint64_t* marks = Marks(y);
    uint32_t i = static_cast<uint32_t>(x - clip_.left);
    const uint32_t end = static_cast<uint32_t>(limit - clip_.left);
    while (i < end) {
      const uint64_t free = ~marks[i >> 6] >> (i & 63);
      if (free != 0) {
        i += static_cast<uint32_t>(__builtin_ctzll(free));
        break;
      }
      i = (i | 63) + 1;
    }
    return clip_.left + static_cast<int32_t>(std::min(i, end));
  }
  void Mark(int32_t y, int32_t left, int32_t right) {
    uint64_t* marks = Marks(y);
    uint32_t i = static_cast<uint32_t>(left - clip_.left);
    const uint32_t end = static_cast<uint32_t>(right - clip_.left);
    while (i < end) {
      const uint32_t bit = i & 63;
      const uint32_t count = std::min<uint32_t>(64 - bit, end - i);
      const uint64_t bits = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1) << bit;
      marks[i >> 6] |= bits;
      i += count;
    }
  }

  void FillRun(int32_t y, int32_t left, int32_t right) {
    Mark(y, left, right);
    filler_.fill(filler_.context, y, left, right);
  }

  void Push(int32_t y, int32_t left, int32_t right, int32_t direction) {
    if (y < clip_.top || y >= clip_.bottom || left >= right) return;
    seeds_.push_back(FloodSeed{y, left, right, direction});
  }

  // Fills the unfilled runs that meet pixels left..right-1 of the seed's row.
  void Scan(const FloodSeed& seed) {
    const int32_t y = seed.y;
    const Pixel* row = Row(y);
    int32_t x = seed.left;
    while (x < seed.right) {
      if (Marked(y, x)) {
        x = NextUnmarked(y, x, seed.right);
        continue;
      }
      if (row[x] == border_) {
        ++x;
        continue;
      }
      // An unfilled run. Only at the seed's left end can it reach further left: elsewhere the
      // pixel before it is a border pixel, since a filled one would have filled it too.
      const int32_t left = x == seed.left ? RunStart(y, x) : x;
      const int32_t right = RunEnd(y, x);
      FillRun(y, left, right);
      Push(y + seed.direction, left, right, seed.direction);
      Push(y - seed.direction, left, seed.left, -seed.direction);
      Push(y - seed.direction, seed.right, right, -seed.direction);
      x = right;
    }
  }

  Bitmap& page_;
  Rect clip_;
  Pixel border_;
  size_t words_per_row_;
  std::vector<uint64_t>& marks_;
  std::vector<FloodSeed>& seeds_;
  RunFiller filler_;
};

template <typename Fill>
RunFiller FillerOf(Fill& fill) {
  return RunFiller{&fill, [](void* context, int32_t y, int32_t left, int32_t right) {
                     (*static_cast<Fill*>(context))(y, left, right);
                   }};
}

}  // namespace

void FloodFillPage(DeviceContext& page, DeviceContext* window, int32_t x, int32_t y,
                   ColourRef border, RasterScratch& scratch) {
  Bitmap* bitmap = page.bitmap();
  const Rect clip = page.clip_bounds();
  if (bitmap == nullptr || !clip.Contains(x, y) || !BrushPaints(page)) return;
  const uint32_t border_value = page.PixelValue(border);
  auto find = [&](RunFiller filler) {
    if (bitmap->format() == PixelFormat::kIndexed8) {
      if (bitmap->Row8(y)[x] == border_value) return;
      FloodRegion<uint8_t>(*bitmap, clip, border_value, scratch, filler).Fill(x, y);
    } else {
      if (bitmap->Row32(y)[x] == border_value) return;
      FloodRegion<uint32_t>(*bitmap, clip, border_value, scratch, filler).Fill(x, y);
    }
  };
  // The window surface has the page's size and clip, so the page's runs fit it as they are.
  WithBrushWriter(page, [&](const auto& page_writer) {
    if (window != nullptr && window->bitmap() != nullptr && BrushPaints(*window)) {
      WithBrushWriter(*window, [&](const auto& window_writer) {
        auto both = [&](int32_t row, int32_t left, int32_t right) {
          window_writer.Span(row, left, right);
          page_writer.Span(row, left, right);
        };
        find(FillerOf(both));
      });
    } else {
      auto page_only = [&](int32_t row, int32_t left, int32_t right) {
        page_writer.Span(row, left, right);
      };
      find(FillerOf(page_only));
    }
  });
}

}  // namespace lumivex
