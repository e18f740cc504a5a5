#pragma once
// Shared pieces of the commands that talk to the network (now, time): the Qt event
// loop they run on and the reader's time-out.
#include <functional>

class UrlRead;

namespace cli {

// The process's Qt core application, created on first use (the network classes
// need one for their event loop).
void EnsureCoreApplication();

// Sets the reader's transfer time-out to the given whole seconds.
void SetTransferTimeout(UrlRead& reader, int seconds);

// Runs the event loop until done() holds or timeoutMs pass; returns done().  done()
// is asked first and then after each read the reader completes: it must only change
// when a read completes (the command's own completion handlers are connected before
// this is called, so they have run when it is asked).
bool RunEventLoopUntil(UrlRead& reader, const std::function<bool()>& done, int timeoutMs);

}  // namespace cli
