#pragma once
// Bodies of the fuzz targets.  The libFuzzer programs and the regression test that
// replays kept inputs share them, so a finding stays covered by the normal test run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Body = int (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;
  Body body;
};

int Decode(const uint8_t* data, size_t size);
int Guidance(const uint8_t* data, size_t size);
int Extract(const uint8_t* data, size_t size);
int Daytime(const uint8_t* data, size_t size);
int SettingsFile(const uint8_t* data, size_t size);
int StationFiles(const uint8_t* data, size_t size);
int EndpointFile(const uint8_t* data, size_t size);
int AlertsReplyBody(const uint8_t* data, size_t size);
int PlacesFile(const uint8_t* data, size_t size);

const std::vector<Target>& Targets();

}  // namespace fuzz
