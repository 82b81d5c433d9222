// The package-contents window: a modeless tool window beside the installer
// dialog that shows the rich-text description of what the package holds
// (resource "RTF" IDR_PACKAGE_CONTENTS). It has no resource template of its own; its template
// is built in memory when the installer dialog starts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// 190 by 190 dialog units, popup with caption, system menu and sizing
// border, brought to the foreground, a tool window, no controls; titled with
// the product and version; 8-point "MS Shell Dlg".
std::vector<std::uint8_t> PackageContentsTemplate();

// Creates the window, owned by the installer dialog and centred on the mouse
// pointer. When it is destroyed it sends PackageContentsClosedMessage to its
// owner. Null when the window cannot be created.
HWND CreatePackageContentsWindow(HWND owner, const std::vector<std::uint8_t>& dialogTemplate);
