#pragma once
// What one completed read found, in words: the same judgement the downloader and the
// clock make of a reply, told to the user by `skyticker-cli check` and the main
// window's connection list.
#include <string>
#include <string_view>

struct ReadFinding {
  bool ok = false;    // the reply holds what the program looks for
  std::string words;  // ok: what it found; otherwise why it is of no use
};

// The reply of an observation ("obs-" tag) or guidance ("gfs-" tag) read, judged as
// the downloader extracts it: the report itself, or "bulletin for KBIS".
ReadFinding TextReadFinding(std::string_view tag, std::string_view reply);

// The reply of a daytime read: the UTC time it sets, "2005-08-21 12:56:23 UTC".
ReadFinding DaytimeFinding(std::string_view reply);

// A radar picture read that decoded: "picture 600×550".
ReadFinding PictureFinding(int width, int height);
