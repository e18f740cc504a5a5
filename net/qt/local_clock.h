#pragma once
// The local time of day that seeds the shared random generator whenever a downloader
// or time-server component is created.
#include <QTime>

inline float SecondsSinceMidnight() {
  return static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f;
}
