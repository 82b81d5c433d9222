// The installer dialog (dialog resource 103): the licence, the site choice,
// the location, the control-panel option, and the package-contents window.
// The dialog owns no installation logic; it edits the parameters block that
// the main sequence prepared and reads back afterwards.
#pragma once

#include "ui/InstallerDialogParams.h"

// The dialog's controls, as the dialog resource numbers them.
namespace InstallerDialogControl {
enum : int {
    Install = 1,
    Cancel = 2,
    Location = 1001,
    WebPageLink = 1002,
    LicenceView = 1005,
    LicenceAccepted = 1006,
    LocationLink = 1007,
    PackageContentsLink = 1008,
    LicenceLine = 1009,
    ButtonLine = 1010,
    SiteNamePrefix = 1011,
    LaunchControlPanel = 1012,
    TopLine = 1013,
    SitesList = 1014,
    ReplaceSite = 1015,
    NewSite = 1016,
    NewDefaultSite = 1017,
    NewNamedSite = 1018,
    SiteName = 1019,
};
}  // namespace InstallerDialogControl

// The message the package-contents window sends its owner when it is
// destroyed, so that the next click opens a new one.
const unsigned int PackageContentsClosedMessage = 0x0400 + 1;  // WM_USER + 1

// Runs the dialog modally, without owner: 1 when Install was pressed, 2 when
// the dialog was cancelled or closed, anything else when it could not be
// shown (the caller takes that as a cancel). Loads the rich-text library on
// the first call; a missing library throws DllLoader::Err before anything is
// shown. An exception raised while the dialog starts up ends the dialog and
// is thrown again from here.
int ShowInstallerDialog(InstallerDialogParams& params);
