// The installer dialog (dialog resource IDD_INSTALLER): the licence, the site choice,
// the location, the control-panel option, and the package-contents window.
// The dialog owns no installation logic; it edits the parameters block that
// the main sequence prepared and reads back afterwards.
#pragma once

#include "context/ResourceIds.h"
#include "ui/InstallerDialogParams.h"

// The dialog's controls, as the dialog resource numbers them.
namespace InstallerDialogControl {
enum : int {
    Install = 1,  // IDOK
    Cancel = 2,   // IDCANCEL
    Location = IDC_LOCATION,
    WebPageLink = IDC_WEB_PAGE_LINK,
    LicenceView = IDC_LICENCE_VIEW,
    LicenceAccepted = IDC_LICENCE_ACCEPTED,
    LocationLink = IDC_LOCATION_LINK,
    PackageContentsLink = IDC_PACKAGE_CONTENTS_LINK,
    LicenceLine = IDC_LICENCE_LINE,
    ButtonLine = IDC_BUTTON_LINE,
    SiteNamePrefix = IDC_SITE_NAME_PREFIX,
    LaunchControlPanel = IDC_LAUNCH_CONTROL_PANEL,
    TopLine = IDC_TOP_LINE,
    SitesList = IDC_SITES_LIST,
    ReplaceSite = IDC_REPLACE_SITE,
    NewSite = IDC_NEW_SITE,
    NewDefaultSite = IDC_NEW_DEFAULT_SITE,
    NewNamedSite = IDC_NEW_NAMED_SITE,
    SiteName = IDC_SITE_NAME,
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
