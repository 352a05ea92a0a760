// The web display backend: the canvas window drawn in a web page (WebAssembly with threads).
//
// The program runs on a worker; the page's own thread paints a <canvas> element and takes the
// input. They meet only here, through the functions at the end of this file, which the page
// calls (lumivex_page.js):
//
// - Frames. The backend owns a thread of its own, the presenting thread. While a window is
//   shown it looks once per display refresh (or at once when painting wakes it) whether the
//   window surface changed, and if so copies it whole under the surface lock, never while the
//   window thread is repainting it, into a frame of three. The three frames change hands without
//   a lock (a triple buffer): the presenting thread writes the back frame and swaps it with the
//   middle one; the page, on each animation frame, swaps the middle one with its front frame
//   when it is newer and paints that. So the page never sees a half-written frame and neither
//   side waits for the other.
// - Input. The page's events are queued under a small lock and the presenting thread turns them
//   into the window's messages (web_input.h). The page thread never takes a lock that is held
//   while someone waits for something else, so it cannot be held up by drawing.
// - The window. Its title, size and whether it is shown are read by the page under the same
//   small lock, with a serial number that changes with each of them.
// - Standard input. The page hands over lines typed into it; a read of standard input on any
//   thread but the page's waits for them (see lumivex_web_read_stdin).
// - Pictures. A saved picture (a script's shot) is handed to the page at once, which keeps it
//   for whoever reads the page (tests).
#include <emscripten.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/backends/web/web_input.h"
#include "platform/reentrant_lock.h"
#include "platform/window_system.h"

// Given by the page's library (lumivex_library.js), run on the page's thread.
extern "C" void lumivex_web_picture_saved(const char* path);

namespace lumivex {

namespace {

// One frame of the triple buffer: RGBA bytes in memory order, alpha opaque.
struct Frame {
  std::vector<uint32_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
};

// A page event waiting for the presenting thread.
struct PageEvent {
  enum Kind : int32_t { kKey, kMotion, kButtonDown, kButtonUp, kWheel, kClose, kBlur } kind;
  int32_t a = 0, b = 0, c = 0, d = 0;
  double delta = 0;
};

struct WebWindow {
  explicit WebWindow(Window& w) : window(&w), input(w) {}
  Window* window;
  WebInput input;
  bool shown = false;
};

class WebBackend final : public DisplayBackend {
 public:
  WebBackend() : metrics_(VirtualScreen()) {}

  const char* name() const override { return "web"; }
  ScreenMetrics Metrics() override { return metrics_; }
  bool OpenWindow(Window& window) override;
  void ShowWindow(Window& window) override;
  void SurfaceChanged(Window& window) override;
  void CloseWindow(Window& window) override;
  void PictureSaved(const std::string& path) override { lumivex_web_picture_saved(path.c_str()); }

  // Page side (the page's thread).
  void Queue(const PageEvent& event);
  const Frame* TakeFrame();
  uint32_t WindowState(char* title, int32_t capacity, int32_t* info);
  void GiveStdin(const char* bytes, int32_t length, bool end);
  // Any thread but the page's.
  int32_t ReadStdin(char* buffer, int32_t capacity);

 private:
  void Start();
  void ThreadMain();
  void Deliver(WebWindow& window, const PageEvent& event);
  void Present(WebWindow& window);

  const ScreenMetrics metrics_;

  // The small lock: page events, the window's description for the page, standard input. Held
  // for a few instructions, never while taking another lock.
  std::mutex state_mutex_;
  std::condition_variable wake_;
  std::deque<PageEvent> events_;  // written by the page's thread
  bool wake_pending_ = false;     // painting asked for a present
  bool thread_started_ = false;   // written by the window threads
  uint32_t window_serial_ = 0;    // changes with every change below
  bool window_shown_ = false;     // written by the window threads
  std::string window_title_;      //
  int32_t window_width_ = 0, window_height_ = 0;
  std::string stdin_;  // written by the page's thread
  bool stdin_ended_ = false;
  std::condition_variable stdin_arrived_;

  // The windows lock: the windows and their surfaces as the presenting thread reads them;
  // taken by the window threads (opening, showing, closing) and the presenting thread.
  std::mutex windows_mutex_;
  std::vector<std::unique_ptr<WebWindow>> windows_;
  WebWindow* shown_ = nullptr;  // the window the page shows: the last one shown

  // The triple buffer. `middle_` holds the middle frame's number, with kFresh when the
  // presenting thread put it there after the page last took one.
  static constexpr uint32_t kFresh = 4;
  std::array<Frame, 3> frames_;
  std::atomic<uint32_t> middle_{1};
  uint32_t back_ = 0;         // the presenting thread's
  uint32_t front_ = 2;        // the page's
  bool present_due_ = false;  // the presenting thread's
};

bool WebBackend::OpenWindow(Window& window) {
  Start();
  std::lock_guard<std::mutex> hold(windows_mutex_);
  windows_.push_back(std::make_unique<WebWindow>(window));
  window.backend_data = windows_.back().get();
  return true;
}

void WebBackend::ShowWindow(Window& window) {
  {
    std::lock_guard<std::mutex> hold(windows_mutex_);
    auto* web_window = static_cast<WebWindow*>(window.backend_data);
    if (web_window == nullptr) return;
    web_window->shown = true;
    shown_ = web_window;
    present_due_ = true;
  }
  std::lock_guard<std::mutex> hold(state_mutex_);
  ++window_serial_;
  window_shown_ = true;
  window_title_ = window.title();
  window_width_ = window.placement().client_width;
  window_height_ = window.placement().client_height;
  wake_pending_ = true;
  wake_.notify_one();
}

void WebBackend::SurfaceChanged(Window&) {
  // Painting wakes the presenting thread; mirrored drawing is found by its look each refresh.
  std::lock_guard<std::mutex> hold(state_mutex_);
  wake_pending_ = true;
  wake_.notify_one();
}

void WebBackend::CloseWindow(Window& window) {
  bool was_shown;
  {
    std::lock_guard<std::mutex> hold(windows_mutex_);
    auto* web_window = static_cast<WebWindow*>(window.backend_data);
    if (web_window == nullptr) return;
    was_shown = shown_ == web_window;
    if (was_shown) shown_ = nullptr;
    std::erase_if(windows_, [&](const auto& w) { return w.get() == web_window; });
    window.backend_data = nullptr;
  }
  if (!was_shown) return;
  std::lock_guard<std::mutex> hold(state_mutex_);
  ++window_serial_;
  window_shown_ = false;
}

void WebBackend::Start() {
  {
    std::lock_guard<std::mutex> hold(state_mutex_);
    if (thread_started_) return;
    thread_started_ = true;
  }
  // Lives to the process's end, like the page.
  std::thread(&WebBackend::ThreadMain, this).detach();
}

void WebBackend::ThreadMain() {
  const auto refresh = std::chrono::microseconds(1000000 / std::max(1, metrics_.refresh_hz));
  std::deque<PageEvent> events;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(state_mutex_);
      wake_.wait_for(hold, refresh, [this] { return wake_pending_ || !events_.empty(); });
      wake_pending_ = false;
      events.swap(events_);
    }
    std::lock_guard<std::mutex> hold(windows_mutex_);
    for (const PageEvent& event : events) {
      if (shown_ != nullptr) Deliver(*shown_, event);
    }
    events.clear();
    if (shown_ != nullptr) Present(*shown_);
  }
}

void WebBackend::Deliver(WebWindow& window, const PageEvent& event) {
  WebInput& input = window.input;
  const auto modifiers = static_cast<uint32_t>(event.d);
  switch (event.kind) {
    case PageEvent::kKey:
      input.OnKey(static_cast<uint32_t>(event.a), (event.b & 1) != 0, (event.b & 2) != 0,
                  static_cast<uint32_t>(event.c));
      break;
    case PageEvent::kMotion:
      input.OnMotion(event.a, event.b, static_cast<uint32_t>(event.c), modifiers);
      break;
    case PageEvent::kButtonDown:
    case PageEvent::kButtonUp:
      input.OnButton(static_cast<uint32_t>(event.c), event.kind == PageEvent::kButtonDown, event.a,
                     event.b, modifiers);
      break;
    case PageEvent::kWheel: {
      // The wheel message carries the pointer in screen coordinates: the client area's corner
      // on the virtual screen plus the canvas point.
      const WindowPlacement& p = window.window->placement();
      const int32_t frame = (p.outer_width - p.client_width) / 2;
      const int32_t left = p.x + frame;
      const int32_t top = p.y + p.outer_height - p.client_height - frame;
      input.OnWheel(event.delta, left + event.a, top + event.b, modifiers);
      break;
    }
    case PageEvent::kClose:
      input.OnClose();
      break;
    case PageEvent::kBlur:
      input.OnFocusLost();
      break;
  }
}

void WebBackend::Present(WebWindow& window) {
  Bitmap& surface = window.window->surface();
  if (surface.TakeChanged()) present_due_ = true;
  if (!present_due_) return;
  ReentrantLock* lock = window.window->surface_lock();
  if (lock == nullptr) return;  // not painted yet
  Frame& frame = frames_[back_];
  {
    std::lock_guard<ReentrantLock> hold(*lock);
    if (window.window->surface_painting()) return;  // tried again at the next refresh
    window.window->BringSurfaceUpToDate();
    frame.width = surface.width();
    frame.height = surface.height();
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    frame.pixels.resize(count);
    if (count != 0) std::memcpy(frame.pixels.data(), surface.Row32(0), count * sizeof(uint32_t));
  }
  // The surface holds red in the low byte: in memory R, G, B and a byte the page needs opaque.
  for (uint32_t& pixel : frame.pixels)
    pixel |= 0xFF000000u;
  present_due_ = false;
  back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3;
}

const Frame* WebBackend::TakeFrame() {
  if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) return nullptr;
  front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3;
  return &frames_[front_];
}

void WebBackend::Queue(const PageEvent& event) {
  std::lock_guard<std::mutex> hold(state_mutex_);
  if (events_.size() >= 4096) return;  // a page far ahead of the program loses input
  events_.push_back(event);
  wake_.notify_one();
}

uint32_t WebBackend::WindowState(char* title, int32_t capacity, int32_t* info) {
  std::lock_guard<std::mutex> hold(state_mutex_);
  if (capacity > 0) {
    const size_t length = std::min(window_title_.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(title, window_title_.data(), length);
    title[length] = '\0';
  }
  info[0] = window_shown_ ? 1 : 0;
  info[1] = window_width_;
  info[2] = window_height_;
  return window_serial_;
}

void WebBackend::GiveStdin(const char* bytes, int32_t length, bool end) {
  std::lock_guard<std::mutex> hold(state_mutex_);
  if (length > 0) stdin_.append(bytes, static_cast<size_t>(length));
  if (end) stdin_ended_ = true;
  stdin_arrived_.notify_all();
}

int32_t WebBackend::ReadStdin(char* buffer, int32_t capacity) {
  std::unique_lock<std::mutex> hold(state_mutex_);
  stdin_arrived_.wait(hold, [this] { return !stdin_.empty() || stdin_ended_; });
  const size_t count = std::min(stdin_.size(), static_cast<size_t>(std::max(capacity, 0)));
  std::memcpy(buffer, stdin_.data(), count);
  stdin_.erase(0, count);
  return static_cast<int32_t>(count);
}

// The process's one web backend, made on first use by whichever side comes first; never
// destroyed, as the page may call in while the process ends.
WebBackend& TheWebBackend() {
  static WebBackend* backend = new WebBackend();
  return *backend;
}

}  // namespace

DisplayBackend* MakeWebBackend() {
  return &TheWebBackend();
}

}  // namespace lumivex

// Emscripten's C library declares thread names but has none; the library's threads name
// themselves for debuggers, which in a page do without.
extern "C" int pthread_setname_np(pthread_t, const char*) {
  return 0;
}

// What the page calls.
using lumivex::PageEvent;
using lumivex::TheWebBackend;

extern "C" {

EMSCRIPTEN_KEEPALIVE void lumivex_web_key(int32_t virtual_key, int32_t flags, int32_t modifiers) {
  TheWebBackend().Queue({PageEvent::kKey, virtual_key, flags, modifiers});
}

// kind: 0 move, 1 button down, 2 button up, 3 wheel (delta in 120ths of a notch).
EMSCRIPTEN_KEEPALIVE void lumivex_web_mouse(int32_t kind, int32_t x, int32_t y, int32_t buttons,
                                            int32_t modifiers, double delta) {
  if (kind < 0 || kind > 3) return;
  static constexpr PageEvent::Kind kKinds[] = {PageEvent::kMotion, PageEvent::kButtonDown,
                                               PageEvent::kButtonUp, PageEvent::kWheel};
  PageEvent event{kKinds[kind], x, y, buttons, modifiers};
  event.delta = delta;
  TheWebBackend().Queue(event);
}

EMSCRIPTEN_KEEPALIVE void lumivex_web_close() {
  TheWebBackend().Queue({PageEvent::kClose});
}

EMSCRIPTEN_KEEPALIVE void lumivex_web_blur() {
  TheWebBackend().Queue({PageEvent::kBlur});
}

// The newest frame when it is newer than the one taken last, else null; info gets its width and
// height. The frame stays the page's until its next call.
EMSCRIPTEN_KEEPALIVE const uint32_t* lumivex_web_take_frame(int32_t* info) {
  const lumivex::Frame* frame = TheWebBackend().TakeFrame();
  if (frame == nullptr || frame->pixels.empty()) return nullptr;
  info[0] = frame->width;
  info[1] = frame->height;
  return frame->pixels.data();
}

// The window's serial number; the title (cut to capacity) and info: shown, width, height.
EMSCRIPTEN_KEEPALIVE uint32_t lumivex_web_window(char* title, int32_t capacity, int32_t* info) {
  return TheWebBackend().WindowState(title, capacity, info);
}

// Bytes for standard input; end: no more will come.
EMSCRIPTEN_KEEPALIVE void lumivex_web_stdin(const char* bytes, int32_t length, int32_t end) {
  TheWebBackend().GiveStdin(bytes, length, end != 0);
}

// A read of standard input (the page's library sends them here): waits for bytes from the page
// and returns how many it put in the buffer, 0 at the end.
EMSCRIPTEN_KEEPALIVE int32_t lumivex_web_read_stdin(char* buffer, int32_t capacity) {
  return TheWebBackend().ReadStdin(buffer, capacity);
}

}  // extern "C"
