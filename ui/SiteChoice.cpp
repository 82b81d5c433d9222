/*
 * Keeps the installer's site-choice panel state in m_c consistent with the InstallerDialogParams
 * it edits. start() seeds that state from the parameters. Each on... handler changes a control
 * value, records what happened in an EventFlags and passes it to followUp. followUp first derives
 * a folder for a newly chosen default or named site, then calls ReconcileSiteChoice.
 * Reconciliation matches the location against the installed sites, chooses between replacing one
 * and making a new one, and sets the install caption and whether Install is enabled. While the
 * derive and reconcile routines run, UpdatingControls raises m_updatingControls, so the changes
 * they make count as programmatic rather than as user input and start no further round.
 * onInstallClicked and onCancel record the outcome in m_result.
 */
#include "ui/SiteChoice.h"

#include "RiRavLib/Path.h"
#include "context/ProductNames.h"

#include <vector>

namespace {

// Sets the flag for the duration of one routine; these routines never nest.
class UpdatingControls {
public:
    // Holds a reference, so the flag must outlive the guard. The destructor clears the flag even
    // when the routine leaves by an exception.
    explicit UpdatingControls(bool& flag) : m_flag(flag) { m_flag = true; }
    ~UpdatingControls() { m_flag = false; }
    UpdatingControls(const UpdatingControls&) = delete;
    UpdatingControls& operator=(const UpdatingControls&) = delete;

private:
    bool& m_flag;
};

}  // namespace

SplitFolder SplitDialogPath(const std::string& path)
{
    // A bare name is the head, with no last component.
    const PathSplit split = SplitAtLastComponent(path);
    // With no separator, last is empty, which both Derive routines take as a cue to join their
    // folder onto the head.
    if (!split.separated)
        return SplitFolder{split.last, std::string()};
    return SplitFolder{split.head, split.last};
}

std::string ReplaceCaptionFor(const std::string& installedVersion)
{
    // Versions compare as strings, character by character. An installed version that sorts before
    // kProductVersion gives "Upgrade"; an equal or later one gives "Replace".
    return installedVersion < std::string(kProductVersion) ? "Upgrade" : "Replace";
}

SiteChoice::SiteChoice(InstallerDialogParams& params) : m_params(params) {}

void SiteChoice::start()
{
    // The list's first row rewrites installDir on its way; the proposal is
    // what the location box finally shows.
    const std::string proposedDir = m_params.installDir;

    m_c.licenceChecked = m_params.acceptEULA;
    m_c.controlPanelChecked = m_params.launchControlPanel;

    // If any installed site bears the default name, the named kind is preselected and the default
    // option is disabled, which also makes onDefaultSiteClicked ignore clicks.
    for (const SiteInfo& site : m_params.sites) {
        if (EqualsIgnoreCase(site.name, kBaseSiteName)) {
            // A second default site cannot be installed.
            selectDefaultPair(false);
            m_c.defaultTabStop = false;
            m_c.defaultEnabled = false;
            break;
        }
    }

    if (m_params.sites.empty()) {
        m_c.sitesListVisible = false;
        m_c.replaceEnabled = false;
    } else {
        // This is not under the guard, so selecting row 0 also checks Replace and sets the
        // location to that site's folder. That location is then reconciled and copied into
        // installDir.
        selectRow(0);
    }

    UpdateInstallButtonState();
    m_c.focusOnLocation = m_params.acceptEULA;
    // This runs as a user edit, so ReconcileSiteChoice(true) stores the proposal back into
    // installDir and re-derives the radio choices and caption from it.
    setLocation(proposedDir);
}

void SiteChoice::UpdateInstallButtonState()
{
    m_c.installEnabled = m_c.licenceChecked;
    // The bold font points at what the user is to do next.
    m_c.installBold = m_c.licenceChecked;
    m_c.licenceBold = !m_c.licenceChecked;
}

// With userEdited true, the location rewrites installDir, the radio pairs, the highlighted row and
// the caption. With false, only the Install state is recomputed and the user's choices are left
// alone.
void SiteChoice::ReconcileSiteChoice(bool userEdited)
{
    UpdatingControls guard(m_updatingControls);

    if (userEdited)
        m_params.installDir = m_c.location;
    const std::string& dir = m_params.installDir;
    const std::string last = SplitDialogPath(dir).last;
    const std::vector<SiteInfo>& sites = m_params.sites;

    int matchRow = -1;
    int defaultRow = -1;
    // The scan stops at the first row matching either the whole folder or, by site name, its last
    // component. defaultRow only records default-named rows seen before that point, which matters
    // only when nothing matches.
    for (size_t i = 0; i < sites.size(); ++i) {
        if (EqualsIgnoreCase(dir, sites[i].installDir) || EqualsIgnoreCase(last, sites[i].name)) {
            matchRow = static_cast<int>(i);
            break;
        }
        if (defaultRow < 0 && EqualsIgnoreCase(sites[i].name, kBaseSiteName))
            defaultRow = static_cast<int>(i);
    }

    bool keepsReplaceChoice = false;
    if (matchRow >= 0) {
        if (userEdited) {
            selectReplacePair(true);
            selectRow(matchRow);
            m_c.installCaption = ReplaceCaptionFor(sites[matchRow].version);
        }
        // Install stays disabled while the user has highlighted a row other than the one the
        // location points at.
        m_c.installEnabled = matchRow == m_c.selectedSite && m_c.replaceChecked && m_params.acceptEULA;
        keepsReplaceChoice = true;
    } else if (last.size() >= 8 && StartsWithIgnoreCase(last, kNamedSitePrefix)) {
        if (userEdited) {
            selectReplacePair(false);
            selectDefaultPair(false);
            setSiteName(last.substr(8));
            m_c.installCaption = "Install";
        }
        m_c.installEnabled = m_c.newChecked && m_c.namedChecked && m_params.acceptEULA && last.size() > 8;
        highlightSite(-1);
    } else if (defaultRow >= 0) {
        if (userEdited) {
            selectReplacePair(true);
            selectRow(defaultRow);
            m_c.installCaption = ReplaceCaptionFor(sites[defaultRow].version);
        }
        m_c.installEnabled = m_c.replaceChecked && m_params.acceptEULA;
        keepsReplaceChoice = true;
    } else {
        if (userEdited) {
            selectReplacePair(false);
            selectDefaultPair(true);
            m_c.installCaption = "Install";
        }
        m_c.installEnabled = m_c.newChecked && m_c.defaultChecked && m_params.acceptEULA;
        highlightSite(-1);
    }

    // Replacing a site leaves the kind of new site open, unless the default
    // kind is ruled out and the named kind is all there is.
    if (keepsReplaceChoice && m_c.defaultEnabled && !m_c.newChecked) {
        m_c.defaultChecked = false;
        m_c.namedChecked = false;
    }

    // '?' is what the code page makes of a character it lacks, and no folder
    // name holds one: such a folder would be found out only half-way through
    // the installation.
    if (dir.find('?') != std::string::npos)
        m_c.installEnabled = false;

    m_c.installBold = m_c.installEnabled;
}

// Only a last folder that is empty or carries the named-site prefix is swapped for
// kProductDisplayPrefix; a folder the user picked otherwise is kept. setLocation runs under the
// guard, so reconciliation comes from followUp's recheck instead.
void SiteChoice::DeriveDefaultSiteLocation()
{
    UpdatingControls guard(m_updatingControls);
    SplitFolder split = SplitDialogPath(m_params.installDir);
    if (split.last.empty() || StartsWithIgnoreCase(split.last, kNamedSitePrefix)) {
        m_params.installDir = JoinPath(split.head, kProductDisplayPrefix);
        setLocation(m_params.installDir);
    }
}

// The last folder is replaced when it is empty or looks like a default-site folder. Otherwise the
// named folder goes inside the current installDir. The site name is used as typed, so an empty
// name yields the bare prefix.
void SiteChoice::DeriveNamedSiteLocation()
{
    UpdatingControls guard(m_updatingControls);
    const std::string folder = kNamedSitePrefix + m_c.siteName;
    SplitFolder split = SplitDialogPath(m_params.installDir);
    if (split.last.empty() || StartsWithIgnoreCase(split.last, kBaseSiteName) ||
        StartsWithIgnoreCase(split.last, kProductDisplayPrefix))
        m_params.installDir = JoinPath(split.head, folder);
    else
        m_params.installDir = JoinPath(m_params.installDir, folder);
    setLocation(m_params.installDir);
}

void SiteChoice::followUp(EventFlags& f)
{
    // Each derivation runs only if its radio buttons are still checked. The single reconciliation
    // at the end treats the location as user-edited only when it was typed, so derived folders
    // never override the user's radio choices.
    if (f.defaultSiteChosen && m_c.newChecked && m_c.defaultChecked) {
        DeriveDefaultSiteLocation();
        f.recheck = true;
    }
    if (f.namedSiteChosen && m_c.newChecked && m_c.namedChecked) {
        DeriveNamedSiteLocation();
        f.recheck = true;
    }
    if (f.userEditedLocation || f.recheck)
        ReconcileSiteChoice(f.userEditedLocation);
}

void SiteChoice::onLicenceClicked()
{
    EventFlags f;
    m_c.licenceChecked = !m_c.licenceChecked;
    m_params.acceptEULA = m_c.licenceChecked;
    // The licence alone sets the Install state first; reconciliation may then switch Install back
    // off when the site choice is incomplete.
    UpdateInstallButtonState();
    ReconcileSiteChoice(false);
    followUp(f);
}

void SiteChoice::onControlPanelClicked()
{
    m_c.controlPanelChecked = !m_c.controlPanelChecked;
}

void SiteChoice::onReplaceClicked()
{
    // Replace is disabled by start() when there are no installed sites.
    if (!m_c.replaceEnabled)
        return;
    EventFlags f;
    selectReplacePair(true);
    // Here the caption is plain Replace; "Upgrade" only comes from reconciling a user-edited
    // location.
    m_c.installCaption = "Replace";
    if (!m_updatingControls)
        f.recheck = true;
    followUp(f);
}

void SiteChoice::onNewSiteClicked()
{
    EventFlags f;
    selectReplacePair(false);
    m_c.installCaption = "Install";
    // The folder is derived for whichever kind of new site is already checked. With neither kind
    // checked, only the Install state is recomputed.
    if (!m_updatingControls) {
        if (m_c.namedChecked)
            f.namedSiteChosen = true;
        else if (m_c.defaultChecked)
            f.defaultSiteChosen = true;
        else
            f.recheck = true;
    }
    followUp(f);
}

void SiteChoice::onDefaultSiteClicked()
{
    // Disabled by start() when a default site is already installed.
    if (!m_c.defaultEnabled)
        return;
    EventFlags f;
    selectDefaultPair(true);
    selectReplacePair(false);
    m_c.installCaption = "Install";
    if (!m_updatingControls)
        f.defaultSiteChosen = true;
    followUp(f);
}

void SiteChoice::onNamedSiteClicked()
{
    EventFlags f;
    selectDefaultPair(false);
    selectReplacePair(false);
    m_c.installCaption = "Install";
    if (!m_updatingControls)
        f.namedSiteChosen = true;
    followUp(f);
}

void SiteChoice::onLocationTyped(const std::string& text)
{
    m_c.location = text;
    locationChanged();
}

void SiteChoice::onSiteNameTyped(const std::string& text)
{
    m_c.siteName = text;
    siteNameChanged();
}

void SiteChoice::onRowPicked(int row)
{
    // Ignores picks while the list is hidden, and any row outside the installed sites.
    if (!m_c.sitesListVisible || row < 0 || row >= static_cast<int>(m_params.sites.size()))
        return;
    rowSelected(row);
}

void SiteChoice::onInstallClicked()
{
    if (!m_c.installEnabled)
        return;
    // The control-panel choice reaches the parameters only on install, so cancelling leaves
    // launchControlPanel as it was.
    m_params.launchControlPanel = m_c.controlPanelChecked;
    m_result = Installed;
}

void SiteChoice::onCancel()
{
    m_result = Cancelled;
}

void SiteChoice::setLocation(const std::string& text)
{
    m_c.location = text;
    locationChanged();
}

void SiteChoice::setSiteName(const std::string& text)
{
    m_c.siteName = text;
    siteNameChanged();
}

void SiteChoice::selectRow(int row)
{
    rowSelected(row);
}

// Whether the new text counts as a user edit depends only on m_updatingControls, so
// onLocationTyped and setLocation behave alike.
void SiteChoice::locationChanged()
{
    EventFlags f;
    if (!m_updatingControls)
        f.userEditedLocation = true;
    followUp(f);
}

void SiteChoice::siteNameChanged()
{
    EventFlags f;
    if (!m_updatingControls)
        f.namedSiteChosen = true;
    followUp(f);
}

void SiteChoice::rowSelected(int row)
{
    EventFlags f;
    // The list's own selection is dropped at once; only this highlight shows.
    highlightSite(row);
    // Outside the guard, a pick means replacing that site: its folder becomes the location and is
    // reconciled through locationChanged. Under the guard only the highlight moves.
    if (!m_updatingControls) {
        selectReplacePair(true);
        setLocation(m_params.sites[row].installDir);
    }
    followUp(f);
}

// Keeps the two radio buttons of the pair mutually exclusive.
void SiteChoice::selectReplacePair(bool replace)
{
    m_c.replaceChecked = replace;
    m_c.newChecked = !replace;
}

void SiteChoice::selectDefaultPair(bool defaultSite)
{
    m_c.defaultChecked = defaultSite;
    m_c.namedChecked = !defaultSite;
}

void SiteChoice::highlightSite(int row)
{
    m_c.selectedSite = row;
}
