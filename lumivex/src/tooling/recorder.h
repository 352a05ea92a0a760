// Recording what the window shows as an animated GIF: the script's `record` step and
// LUMIVEX_RECORD.
//
// A recording takes the page on show (the picture the window paints) at each page show, or at a
// fixed interval of real time, and hands it to a thread of its own, which writes the GIF through
// giflib: each frame shown for the real time until the next one (in the GIF's units of 10 ms,
// never 0), only the rectangle that changed when that is smaller, in palette mode with the page's
// own colour table, in true colour reduced to 256 colours. The program is not held, except when
// it shows pages faster than the file is written and the frames waiting to be written fill up.
// The file is complete when the recording has all its frames or the program ends; a failure to
// write (a full disk) ends the recording with one message on standard error, never the program.
#pragma once

#include <cstdint>
#include <string>

namespace lumivex {

struct RecordingRequest {
  std::string path;
  // Frames to take; 0 for no bound but the caps below.
  int64_t frames = 0;
  // Milliseconds between frames; 0 for one frame a page show.
  int64_t every_ms = 0;
  // The whole run: one frame a page show, and until the program's first page show the picture
  // every kWholeRunSampleMs while it changes (for programs that draw on the page on show).
  bool whole_run = false;
  // Caps that end the recording with one line on standard error; 0 for none.
  int64_t frame_cap = 0;
  uint64_t byte_cap = 0;
};

inline constexpr int kWholeRunSampleMs = 40;
inline constexpr int64_t kWholeRunFrameCap = 3000;
inline constexpr uint64_t kWholeRunByteCap = 64u << 20;

// Starts a recording; false with the reason when the file cannot be created. Any thread.
bool StartRecording(const RecordingRequest& request, std::string* error);

// LUMIVEX_RECORD=FILE.gif records the whole run, within the caps; a file that cannot be created
// gives one line on standard error and the program runs on.
void StartRecordingFromEnvironment();

// Completes every recording still running (at program end).
void FinishRecordings();

// True while some recording still takes frames.
bool RecordingsTakingFrames();

}  // namespace lumivex
