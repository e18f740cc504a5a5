#pragma once
// A test seam of SaveSettings: the hook runs after the temporary file has been written
// and closed and before it is renamed over the settings file, so a test can end the
// process at exactly that moment.  Not for production use; nullptr removes it.
#include <string>

using SettingsBeforeRenameHook = void (*)(const std::string& tempPath);
void SetSettingsBeforeRenameHook(SettingsBeforeRenameHook hook);
