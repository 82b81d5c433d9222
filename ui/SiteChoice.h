// The installer dialog's site choice as plain state: which radio buttons are
// checked and enabled, the sites list's highlighted row, the site-name and
// location boxes, the licence box and the Install button's caption, state
// and font.
//
// The site that gets installed follows from the folder alone, so every
// choice is turned into a folder in the location box and every folder is
// mapped back onto the choice. The window binding forwards each user action
// to the matching on...() call and then shows the state; where the dialog
// itself changes a control that would notify it (the location box, the
// site-name box, a list row), this model raises that notification itself,
// exactly as the real control does, under the same updatingControls guard.
#pragma once

#include "ui/InstallerDialogParams.h"

#include <string>

struct SiteChoiceControls {
    bool replaceChecked = false;   // "Replace existing Vantrel site:"
    bool replaceEnabled = true;
    bool newChecked = false;       // "Install new Vantrel site:"
    bool defaultChecked = false;   // "Install new default site (Vantrel)"
    bool defaultEnabled = true;
    bool defaultTabStop = true;    // also the group start of its pair
    bool namedChecked = false;     // "Install new named site:"
    bool sitesListVisible = true;
    int selectedSite = -1;         // the one highlighted row, -1 for none
    std::string siteName;          // the box after "Vantrel -"
    std::string location;          // the location box
    bool licenceChecked = false;
    bool licenceBold = false;
    bool controlPanelChecked = false;
    std::string installCaption = "Install";
    bool installEnabled = false;
    bool installBold = false;
    bool focusOnLocation = false;  // else the licence view holds the focus
};

// Head and last component of a folder as the dialog sees it: cut at the last
// backslash, trailing backslashes ignored; without a backslash the whole
// text is head and the last component is empty.
struct SplitFolder {
    std::string head;
    std::string last;
};
SplitFolder SplitDialogPath(const std::string& path);

// "Upgrade" when the installed version sorts before the product's by plain
// character comparison ("4.07" < "4.10"), else "Replace" ("4.9" is not).
std::string ReplaceCaptionFor(const std::string& installedVersion);

class SiteChoice {
public:
    // Result of the dialog: 1 Install, 2 Cancel; 0 while it runs.
    enum Result { Running = 0, Installed = 1, Cancelled = 2 };

    explicit SiteChoice(InstallerDialogParams& params);

    // The dialog's start-up as far as the choice is concerned: check boxes
    // from the parameters, the default-site rule, the list's first row,
    // the Install state, the focus, and finally the proposed folder in the
    // location box, which settles the initial choice.
    void start();

    const SiteChoiceControls& controls() const { return m_c; }
    Result result() const { return m_result; }

    // User actions, each followed by the dialog's follow-up steps. A click
    // on a disabled control does nothing, as it does on the screen. Radio
    // buttons behave as automatic ones: clicking one clears its partner.
    void onLicenceClicked();
    void onControlPanelClicked();
    void onReplaceClicked();
    void onNewSiteClicked();
    void onDefaultSiteClicked();
    void onNamedSiteClicked();
    void onLocationTyped(const std::string& text);
    void onSiteNameTyped(const std::string& text);
    void onRowPicked(int row);   // a row gains the selected state
    void onInstallClicked();
    void onCancel();             // Cancel, Escape or the close box

    // The rules themselves; public so that the binding and the tests can
    // run one on its own. A folder holding '?', which is how the binding
    // hands on a character the ANSI code page lacks, keeps Install disabled.
    void UpdateInstallButtonState();
    void ReconcileSiteChoice(bool userEdited);
    // Each derive step is followed by ReconcileSiteChoice(false), which the
    // follow-up steps do.
    void DeriveDefaultSiteLocation();
    void DeriveNamedSiteLocation();

private:
    // Set during one message; a notification raised meanwhile is a message
    // of its own with its own flags.
    struct EventFlags {
        bool userEditedLocation = false;
        bool defaultSiteChosen = false;
        bool namedSiteChosen = false;
        bool recheck = false;
    };

    void followUp(EventFlags& f);
    void setLocation(const std::string& text);   // raises the change notification
    void setSiteName(const std::string& text);   // likewise
    void selectRow(int row);                     // raises the row pick
    void locationChanged();
    void siteNameChanged();
    void rowSelected(int row);
    void selectReplacePair(bool replace);
    void selectDefaultPair(bool defaultSite);
    void highlightSite(int row);

    InstallerDialogParams& m_params;
    SiteChoiceControls m_c;
    bool m_updatingControls = false;
    Result m_result = Running;
};
