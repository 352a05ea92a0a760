// Recordings: taking frames on the program's thread (page shows) or a sampling thread of their
// own (fixed intervals), and writing them on a writer thread.
#include "tooling/recorder.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tool_events.h"
#include "tooling/gif_writer.h"
#include "tooling/quantiser.h"
#include "tooling/shots.h"

namespace lumivex {

namespace {

using Clock = std::chrono::steady_clock;

// Frames taken and not yet written; a program that shows pages faster than they are written
// waits for one to come free.
constexpr size_t kFramesInFlight = 8;

struct Frame {
  ShownPage page;
  Clock::time_point time;
  bool skip_if_unchanged = false;
};

bool SamePicture(const ShownPage& a, const ShownPage& b) {
  if (a.width != b.width || a.height != b.height || a.indexed != b.indexed) return false;
  if (a.indexed) {
    return a.colour_count == b.colour_count &&
           std::memcmp(a.colours.data(), b.colours.data(),
                       static_cast<size_t>(a.colour_count) * sizeof(uint32_t)) == 0 &&
           a.indices == b.indices;
  }
  return a.rgb == b.rgb;
}

class Recording final : public tools::Listener {
 public:
  explicit Recording(const RecordingRequest& request) : request_(request) {}

  bool Start(std::string* error) {
    if (!gif_.Open(request_.path, error)) return false;
    start_ = Clock::now();
    writer_ = std::thread(&Recording::WriterMain, this);
    // Timed frames start with the picture at the start, taken here: the caller (a script step
    // with the program held) knows what it is, however late the sampler's thread first runs.
    if (request_.every_ms > 0) {
      Capture(Take::kFrame);
      start_ += std::chrono::milliseconds(request_.every_ms);
    }
    if (request_.every_ms > 0 || request_.whole_run) {
      sampler_ = std::thread(&Recording::SamplerMain, this);
    }
    uint32_t events = tools::kProgramEnd;
    if (request_.every_ms == 0 || request_.whole_run) events |= tools::kPageShown;
    tools::Listen(this, events, tools::Rank::kRecorder);
    return true;
  }

  bool taking_frames() {
    std::lock_guard<std::mutex> hold(mutex_);
    return !capturing_done_;
  }

  void OnEvent(tools::Event event) override {
    if (event == tools::kProgramEnd) {
      Finish();
      return;
    }
    if (event != tools::kPageShown) return;
    if (request_.whole_run) shown_any_.store(true, std::memory_order_relaxed);
    Capture(Take::kFrame);
  }

  // Takes no more frames, writes those taken and completes the file. Program's thread.
  void Finish() {
    // The whole run ends with the picture the program leaves, also when it drew that after the
    // last sample.
    if (request_.whole_run) Capture(Take::kLast);
    EndCapturing();
    if (sampler_.joinable()) sampler_.join();
    if (writer_.joinable()) writer_.join();
    tools::StopListening(this);
  }

 private:
  // Stops taking frames: from a page-show listener it becomes one for the program's end only.
  void EndCapturing() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (capturing_done_) return;
      capturing_done_ = true;
    }
    changed_.notify_all();
    tools::Listen(this, tools::kProgramEnd, tools::Rank::kRecorder);
  }

  enum class Take {
    kFrame,   // a frame asked for: a page show, or a time of `every`
    kSample,  // the whole run's look at the picture, stored only when it changed
    kLast,    // the whole run's end, stored only when it changed
  };

  // Takes the page on show as the next frame; false when nothing was taken.
  bool Capture(Take take) {
    Frame* frame = nullptr;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold,
                    [&] { return capturing_done_ || !spare_.empty() || made_ < kFramesInFlight; });
      if (capturing_done_) return false;
      if (!spare_.empty()) {
        frame = spare_.back();
        spare_.pop_back();
      } else {
        frames_.push_back(std::make_unique<Frame>());
        frame = frames_.back().get();
        ++made_;
      }
    }
    const bool taken = CaptureShownPage(&frame->page);
    frame->time = Clock::now();
    // Only a frame asked for stands on its own when nothing changed.
    frame->skip_if_unchanged = take != Take::kFrame;
    bool enough = false;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // A sample taken as the program showed its first page is dropped: the show's own frame
      // may already be queued, and frames are written in the order they are queued.
      const bool late_sample =
          take == Take::kSample && request_.whole_run && shown_any_.load(std::memory_order_relaxed);
      if (!taken || capturing_done_ || late_sample) {
        spare_.push_back(frame);
        changed_.notify_all();
        return false;
      }
      queue_.push_back(frame);
      ++taken_;
      enough = request_.frames > 0 && taken_ >= request_.frames;
    }
    changed_.notify_all();
    if (enough) EndCapturing();
    return true;
  }

  void SamplerMain() {
    pthread_setname_np(pthread_self(), "lumivex-sampler");
    const auto interval =
        std::chrono::milliseconds(request_.every_ms > 0 ? request_.every_ms : kWholeRunSampleMs);
    Clock::time_point next = start_;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(mutex_);
        if (changed_.wait_until(hold, next, [&] { return capturing_done_; })) return;
      }
      // The whole run samples only until the program shows pages; each show is a frame then.
      if (request_.whole_run && shown_any_.load(std::memory_order_relaxed)) return;
      Capture(request_.whole_run ? Take::kSample : Take::kFrame);
      const Clock::time_point now = Clock::now();
      while (next <= now)
        next += interval;
    }
  }

  void Recycle(Frame* frame) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      spare_.push_back(frame);
    }
    changed_.notify_all();
  }

  // Takes no more frames, with one line on standard error saying why.
  void Say(const std::string& why) {
    std::fprintf(stderr, "lumivex: recording %s %s\n", request_.path.c_str(), why.c_str());
    EndCapturing();
  }

  // Ends the recording after a failure: nothing more is written but the file's end.
  void Stop(const std::string& why) {
    if (stopped_) return;
    stopped_ = true;
    Say(why);
  }

  int Centiseconds(Clock::time_point t) const {
    return static_cast<int>((t - first_time_ + std::chrono::milliseconds(5)) /
                            std::chrono::milliseconds(10));
  }

  void WriterMain() {
    pthread_setname_np(pthread_self(), "lumivex-recorder");
    Frame* pending = nullptr;  // the last frame taken, waiting for the next to know its delay
    int last_delay = 0;
    for (;;) {
      Frame* frame;
      {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [&] { return !queue_.empty() || capturing_done_; });
        if (queue_.empty()) break;
        frame = queue_.front();
        queue_.pop_front();
      }
      if (stopped_ || capped_) {
        Recycle(frame);
        continue;
      }
      if (pending != nullptr && frame->skip_if_unchanged &&
          SamePicture(frame->page, pending->page)) {
        Recycle(frame);  // the picture did not change: the pending frame is shown longer
        continue;
      }
      if (pending != nullptr) {
        last_delay = std::max(1, Centiseconds(frame->time) - Centiseconds(pending->time));
        WriteFrame(*pending, last_delay);
        Recycle(pending);
        pending = nullptr;
        if (stopped_) {
          Recycle(frame);
          continue;
        }
      } else if (accepted_ == 0) {
        first_time_ = frame->time;
      }
      pending = frame;
      ++accepted_;
      if (request_.frame_cap > 0 && accepted_ >= request_.frame_cap) {
        // The frame just taken is the last; it is still written.
        capped_ = true;
        Say("ends at its cap of " + std::to_string(request_.frame_cap) + " frames");
      }
    }
    if (pending != nullptr && !stopped_) {
      int delay = last_delay;
      if (delay == 0)
        delay = request_.every_ms > 0 ? static_cast<int>((request_.every_ms + 5) / 10) : 10;
      WriteFrame(*pending, std::max(1, delay));
    }
    if (pending != nullptr) Recycle(pending);
    std::string error;
    if (!gif_.Close(&error) && !stopped_) {
      std::fprintf(stderr, "lumivex: recording %s ends: %s\n", request_.path.c_str(),
                   error.c_str());
    }
  }

  // The RGB value of each pixel of a frame, as the window shows it: a true-colour page's own
  // pixels, or a palette page's through its colour table into `buffer`.
  static const uint32_t* FrameRgb(const ShownPage& page, std::vector<uint32_t>* buffer) {
    if (!page.indexed) return page.rgb.data();
    const size_t count = static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
    buffer->resize(count);
    for (size_t i = 0; i < count; ++i)
      (*buffer)[i] = page.colours[page.indices[i]];
    return buffer->data();
  }

  void WriteFrame(Frame& frame, int delay) {
    ShownPage& page = frame.page;
    Rect area;
    const uint32_t* rgb = FrameRgb(page, &next_source_);
    // A frame that covers the screen becomes the picture the GIF shows by trading buffers with
    // source_ once it is written, instead of a copy.
    const bool covers_screen =
        gif_.frames() == 0 || (page.width == screen_width_ && page.height == screen_height_);
    if (gif_.frames() == 0) {
      screen_width_ = page.width;
      screen_height_ = page.height;
      area = Rect{0, 0, page.width, page.height};
    } else {
      // What changed since the last frame, within the screen; the rest of the screen keeps what
      // earlier frames left there.
      const int32_t width = std::min(page.width, screen_width_);
      const int32_t height = std::min(page.height, screen_height_);
      Rect changed;
      for (int32_t y = 0; y < height; ++y) {
        const uint32_t* now = rgb + static_cast<size_t>(y) * static_cast<size_t>(page.width);
        uint32_t* before = source_.data() + static_cast<size_t>(y) * screen_width_;
        if (std::memcmp(now, before, static_cast<size_t>(width) * sizeof(uint32_t)) == 0) continue;
        int32_t left = 0, right = width;
        while (now[left] == before[left])
          ++left;
        while (now[right - 1] == before[right - 1])
          --right;
        changed = changed.Union(Rect{left, y, right, y + 1});
        if (!covers_screen) {
          std::memcpy(before + left, now + left,
                      static_cast<size_t>(right - left) * sizeof(uint32_t));
        }
      }
      // A frame that changes nothing still takes its time: one pixel, as it was.
      area = changed.Empty() ? Rect{0, 0, 1, 1} : changed;
    }
    std::string error;
    bool written;
    const size_t offset = static_cast<size_t>(area.top) * static_cast<size_t>(page.width) +
                          static_cast<size_t>(area.left);
    if (page.indexed) {
      written = gif_.AddFrame(screen_width_, screen_height_, area, page.indices.data() + offset,
                              static_cast<size_t>(page.width),
                              GifColours{page.colour_count, page.colours.data()}, delay, &error);
    } else {
      const int32_t width = area.right - area.left;
      indices_.resize(static_cast<size_t>(width) * static_cast<size_t>(area.bottom - area.top));
      uint32_t palette[256];
      const int count = quantiser_.Quantise(page.rgb.data(), static_cast<size_t>(page.width), area,
                                            indices_.data(), palette);
      written = gif_.AddFrame(screen_width_, screen_height_, area, indices_.data(),
                              static_cast<size_t>(width), GifColours{std::max(count, 2), palette},
                              delay, &error);
    }
    if (covers_screen) std::swap(source_, page.indexed ? next_source_ : page.rgb);
    if (!written) {
      Stop("ends: " + error);
      return;
    }
    if (request_.byte_cap > 0 && gif_.bytes_written() >= request_.byte_cap && !capped_) {
      capped_ = true;
      Say("ends at its cap of " + std::to_string(request_.byte_cap >> 20) + " MiB");
    }
  }

  const RecordingRequest request_;
  Clock::time_point start_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Frame>> frames_;  // every frame made, under mutex_
  size_t made_ = 0;
  std::vector<Frame*> spare_;
  std::deque<Frame*> queue_;
  bool capturing_done_ = false;
  int64_t taken_ = 0;
  // Set by the program's thread at its first page show, read by the sampler.
  std::atomic<bool> shown_any_{false};

  std::thread writer_;
  std::thread sampler_;

  // Writer thread only.
  GifWriter gif_;
  Quantiser quantiser_;
  bool stopped_ = false;
  bool capped_ = false;
  int64_t accepted_ = 0;
  Clock::time_point first_time_;
  int32_t screen_width_ = 0;
  int32_t screen_height_ = 0;
  // The picture the GIF shows so far, before quantising, screen_width_ x screen_height_.
  std::vector<uint32_t> source_;
  std::vector<uint32_t> next_source_;  // a palette frame being written, as RGB
  std::vector<uint8_t> indices_;
};

// Every recording ever started; they are never freed (the seam may still be calling one), and
// neither is the list: the program's end comes after the destructors of static objects.
constinit std::mutex g_recordings_mutex;
std::vector<Recording*>& Recordings() {
  static auto* recordings = new std::vector<Recording*>();
  return *recordings;
}

}  // namespace

bool StartRecording(const RecordingRequest& request, std::string* error) {
  auto* recording = new Recording(request);
  if (!recording->Start(error)) {
    delete recording;  // never listened: nothing can be calling it
    return false;
  }
  std::lock_guard<std::mutex> hold(g_recordings_mutex);
  Recordings().push_back(recording);
  return true;
}

void StartRecordingFromEnvironment() {
  const char* path = std::getenv("LUMIVEX_RECORD");
  if (path == nullptr || *path == '\0') return;
  RecordingRequest request;
  request.path = path;
  request.whole_run = true;
  request.frame_cap = kWholeRunFrameCap;
  request.byte_cap = kWholeRunByteCap;
  std::string error;
  if (!StartRecording(request, &error)) {
    std::fprintf(stderr, "lumivex: LUMIVEX_RECORD=%s cannot be written (%s); not recording\n", path,
                 error.c_str());
  }
}

bool RecordingsTakingFrames() {
  std::lock_guard<std::mutex> hold(g_recordings_mutex);
  for (Recording* recording : Recordings()) {
    if (recording->taking_frames()) return true;
  }
  return false;
}

void FinishRecordings() {
  std::vector<Recording*> recordings;
  {
    std::lock_guard<std::mutex> hold(g_recordings_mutex);
    recordings = Recordings();
  }
  for (Recording* recording : recordings)
    recording->Finish();
}

}  // namespace lumivex
