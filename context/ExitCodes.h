// The exit codes of the two programs, the only results their callers see.
// Scripts that run the installer unattended tell its failures apart by these
// numbers, and the installer reads the uninstaller's when it removes an
// existing site: a code, once shipped, keeps its number.
#pragma once

// The installer. A non-zero exit code of the server's "-install" command is
// passed through as it is, so codes outside this list occur as well.
constexpr int ExitSuccess = 0;
constexpr int ExitIntegrityCheckFailed = 90;
// The directory step's three codes do not map one to one onto causes: the
// same cause ends with a different code in interactive and unattended mode.
constexpr int ExitDirectoryUnusable = 101;   // unattended: not a directory; interactive: not created
constexpr int ExitDirectoryNotCreated = 102; // unattended only
constexpr int ExitDirectoryRefused = 103;    // interactive: not a directory; a non-empty one declined
constexpr int ExitFileExists = 104;          // overwriting declined or not forced
constexpr int ExitShortcutFailed = 105;
constexpr int ExitProductKeyFailed = 106;
constexpr int ExitExistingSiteNotRemoved = 107;
constexpr int ExitServiceFailed = 110;
constexpr int ExitComServerFailed = 111;
constexpr int ExitFileAssociationFailed = 112;
constexpr int ExitUninstallerRegistrationFailed = 113;
constexpr int ExitUnsupportedWindows = 130;
constexpr int ExitNotAdministrator = 131;
constexpr int ExitLicenceNotAccepted = 140;
constexpr int ExitUnexpectedException = 150;
constexpr int ExitHelp = 200;
constexpr int ExitCommandLineError = 201;
constexpr int ExitDialogClosed = 202;

// Both programs: another installation or removal changes the machine
// (context/ChangeLock.h); nothing was changed. The number deployment tools
// already read as "another installation is in progress, retry later".
constexpr int ExitAnotherChangeRunning = 1618;

// The uninstaller ("uninst.exe"). Any other non-zero code counts as a failure
// for whoever ran it.
constexpr int UninstallSucceeded = 0;
constexpr int UninstallResultPending = 1;   // a relaunched copy delivers the result later
constexpr int UninstallLoadingFailed = 12;  // no entry or no "UninstallParam"
constexpr int UninstallPartlyFailed = 13;   // what could go is gone; the entry stays
