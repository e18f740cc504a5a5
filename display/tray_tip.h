#pragma once
// The tray record's 64-character tip field and the tooltip text shown from it.
#include <string>
#include <string_view>

inline constexpr size_t kTrayTipSize = 64;

// The field for a tip text: the text, one NUL, then blanks up to 64 characters.
// Text too long for the field is cut so that the NUL always stays inside it.
std::string TrayTipField(std::string_view text);

// The tip text of a field: the characters before the first NUL (the whole field
// when there is none), line breaks left as CR LF.
std::string TrayTipText(std::string_view field);

// What the notification area shows for a tip field: the characters before the
// first NUL (the whole field when there is none), with CR LF line breaks as "\n".
std::string TrayTipToolTip(std::string_view field);

// The field with the weather alert's event as its first line (the tip below it, cut
// to fit); the field as it is when event is empty.
std::string TrayTipWithAlert(std::string_view field, std::string_view event);
