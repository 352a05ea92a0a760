// Starting the tools the environment asks for.
#include "tool_events.h"
#include "tooling/pacer.h"
#include "tooling/recorder.h"
#include "tooling/script.h"

namespace lumivex::tools {

void StartFromEnvironment() {
  // The script first: a bad one ends the program before anything else has begun.
  script::StartFromEnvironment();
  pacer::StartFromEnvironment();
  StartRecordingFromEnvironment();
}

}  // namespace lumivex::tools
