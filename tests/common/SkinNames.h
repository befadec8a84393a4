#pragma once

// The skins and accent colours the program ships, for tests that go through
// each of them.
namespace SkinNames {

inline constexpr const char *Skins[] = {"Light", "Dark"};
inline constexpr const char *Accents[] = {"Black", "Blue", "Green", "Pink", "Red", "White", "Yellow"};

} // namespace SkinNames
