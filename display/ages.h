#pragma once
// How old what the window shows is, and the words for it.  A report carries its own
// day-hour-minute group; the guidance bulletin its issue time in the heading; a radar
// picture the time of its frame.  Ages are measured against the time-server clock, or
// the computer's UTC clock while no server has answered.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Stations report hourly: two hours without one means the report shown is old.
inline constexpr int kObservationStaleMinutes = 120;
// The guidance is issued four times a day.
inline constexpr int kGuidanceStaleMinutes = 12 * 60;
// The radar's frames come every few minutes.
inline constexpr int kRadarStaleMinutes = 30;

// Whole minutes from the report's day-hour-minute group (ddhhmm) to nowUtc (seconds
// since 1970).  The group names no month: the report is taken to be from the latest
// such day at or before now (a few minutes ahead are read as a clock running slow).
// nullopt for a group that is missing or out of range.
std::optional<int> ObservationAgeMinutes(int32_t dtg, int64_t nowUtc);

// The moment of the guidance bulletin's heading ("KBIS   GFS MOS GUIDANCE    8/21/2005  1200 UTC"),
// seconds since 1970; nullopt when the heading does not hold one.
std::optional<int64_t> GuidanceIssued(std::string_view bulletin);

// Whole minutes from then to now, never below 0.
int MinutesBetween(int64_t thenUtc, int64_t nowUtc);

// "just now", "47 min ago", "5 h ago" (from two hours on), "3 days ago" (from two days on).
std::string AgeWords(int minutes);

// The first line of the tray tip for a report of time hhmm ("0856"): "Valid: 0856Z (47 min
// ago)", "Valid: 0856Z" when the age is unknown, "old: no report since 0856Z" when stale.
std::string ValidLine(std::string_view hhmm, std::optional<int> ageMinutes);

// An age is stale when it is over its limit; an unknown age is not called stale.
inline bool IsStale(std::optional<int> ageMinutes, int limitMinutes) {
  return ageMinutes && *ageMinutes > limitMinutes;
}

// " (47 min ago)", " (old: 5 h ago)" past the limit, or "" for an unknown age.
std::string AgeSuffix(std::optional<int> ageMinutes, int limitMinutes);
