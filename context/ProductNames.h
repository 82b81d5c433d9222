// The product's fixed names, shared by the installer's driver and its dialog.
#pragma once

inline constexpr char kProductVersion[] = "4.10";
inline constexpr char kBaseSiteName[] = "Vantrel";
inline constexpr char kProductDisplayPrefix[] = "Corvane Vantrel";
inline constexpr char kProductWebAddress[] = "https://www.corvane.example/vantrel";
