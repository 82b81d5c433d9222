// The product's fixed names, shared by the installer, its dialog and the
// uninstaller.
#pragma once

inline constexpr char kProductVersion[] = "4.10";
inline constexpr char kBaseSiteName[] = "Vantrel";
inline constexpr char kProductDisplayPrefix[] = "Corvane Vantrel";
inline constexpr char kProductWebAddress[] = "https://www.corvane.example/vantrel";

// A named site is the base name, a dash and a suffix.
inline constexpr char kNamedSitePrefix[] = "Vantrel-";

// The product whose resources the default site shares; its name is the
// value of the share token of the uninstall record.
inline constexpr char kCompanionProduct[] = "Lanterrow";

// The files in the install directory that the installer names itself: the
// programs it runs or registers, and the uninstaller it writes.
inline constexpr char kMainExeName[] = "Vantrel.exe";
inline constexpr char kUninstallerName[] = "uninst.exe";
inline constexpr char kComServerName[] = "VantrelCfgManip.dll";
inline constexpr char kControlPanelName[] = "hostctrl.exe";
inline constexpr char kSettingsEditorName[] = "hoststgs.exe";
