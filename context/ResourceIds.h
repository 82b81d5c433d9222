// The numbers of the installer's resources and of its dialog's controls, the
// one place where the resource scripts (resources/*.rc.in) and the code that
// looks the resources up agree. The resource compiler reads this file through
// the C preprocessor, so it holds #defines and comments and nothing else.
//
// Tools and tests that read the installer file find its resources by these
// numbers as well: a resource keeps its number.
#pragma once

// Resources of type "BINARY".
#define IDR_UNINSTALLER 110  // the uninstaller, one zlib stream
#define IDR_PACKAGE 130      // the package stream

// Resources of type "RTF" (the same number as the package, another type).
#define IDR_LICENCE 129
#define IDR_PACKAGE_CONTENTS 130

// The installer dialog and its window icons.
#define IDD_INSTALLER 103
#define IDI_INSTALLER_LARGE 117
#define IDI_INSTALLER_SMALL 119

// The installer dialog's controls. Install and Cancel are IDOK and IDCANCEL.
#define IDC_LOCATION 1001
#define IDC_WEB_PAGE_LINK 1002
#define IDC_LICENCE_VIEW 1005
#define IDC_LICENCE_ACCEPTED 1006
#define IDC_LOCATION_LINK 1007
#define IDC_PACKAGE_CONTENTS_LINK 1008
#define IDC_LICENCE_LINE 1009
#define IDC_BUTTON_LINE 1010
#define IDC_SITE_NAME_PREFIX 1011
#define IDC_LAUNCH_CONTROL_PANEL 1012
#define IDC_TOP_LINE 1013
#define IDC_SITES_LIST 1014
#define IDC_REPLACE_SITE 1015
#define IDC_NEW_SITE 1016
#define IDC_NEW_DEFAULT_SITE 1017
#define IDC_NEW_NAMED_SITE 1018
#define IDC_SITE_NAME 1019
