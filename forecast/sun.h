#pragma once
// Whether the sun counts as up at a station at a UTC date and time.
#include <cstdint>

// month, day, hour, minute: UTC.  latitude, longitude: degrees, north and east positive.
bool SunIsUp(int16_t month, int16_t day, int16_t hour, int16_t minute, double latitude,
             double longitude);

int16_t DayOfYear(int16_t month, int16_t day);
double SunDeclination(int16_t dayNumber);
double DaylightFraction(double declination, double latitude);
double ArcSin(double v);
