#pragma once
// The application icon, built into the program so that it does not depend on the
// current directory.  The same pictures are installed in the hicolor icon theme.
#include <QIcon>
#include <array>

// The desktop entry's and the icon theme's name of the program.
inline constexpr const char* kApplicationId = "org.skyticker.SkyTicker";

// The pixel sizes the icon is drawn at, each a picture of its own.
inline constexpr std::array<int, 8> kApplicationIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// Every size of the application icon; a null icon only if the built-in pictures are missing.
QIcon ApplicationIcon();

// Sets the application icon, which every window without an icon of its own shows.
void SetApplicationIcon();
