/*
 * Drives the SiteChoice dialog logic without any window. Each case fills InstallerDialogParams
 * with a site list, a proposed folder and the licence flag, calls start(), replays clicks and
 * typed texts through Apply, and compares the controls() snapshot with an Expected row. After
 * every case, Check also requires two things: the params' installDir equals the location shown,
 * and the Install button is bold exactly when it is enabled. The later tests call SiteChoice
 * directly for the fonts, the start-up controls and the result, and check ReplaceCaptionFor and
 * SplitDialogPath against their own tables. Every test calls start() before its first event.
 */
#include "ui/SiteChoice.h"

#include "RiRavLib/HostCodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The folder that most cases propose for the default site. Expectations compare against it to tell
// an untouched location from a rewritten one.
const char* const ProposedDefault = "C:\\Program Files\\Corvane Vantrel";

// One tag per user gesture. Apply maps each tag to the matching SiteChoice handler, so a case can
// be written as a plain list of gestures.
enum Action { Licence, ControlPanel, Replace, NewSite, DefaultSite, NamedSite, Location, SiteName, Row, Install, Cancel };

// Only Location, SiteName and Row read the text. The tables pass "" for every other action.
struct Event {
    Action action;
    std::string text;  // typed text, or the row number for Row
};

// Row's text goes through std::stoi, so {Row, "1"} picks the second site. Text that is not a
// number would make std::stoi throw std::invalid_argument, so the tables only ever give digits.
void Apply(SiteChoice& choice, const Event& e)
{
    switch (e.action) {
    case Licence: choice.onLicenceClicked(); break;
    case ControlPanel: choice.onControlPanelClicked(); break;
    case Replace: choice.onReplaceClicked(); break;
    case NewSite: choice.onNewSiteClicked(); break;
    case DefaultSite: choice.onDefaultSiteClicked(); break;
    case NamedSite: choice.onNamedSiteClicked(); break;
    case Location: choice.onLocationTyped(e.text); break;
    case SiteName: choice.onSiteNameTyped(e.text); break;
    case Row: choice.onRowPicked(std::stoi(e.text)); break;
    case Install: choice.onInstallClicked(); break;
    case Cancel: choice.onCancel(); break;
    }
}

// The state a case ends in. Radio letters: R replace, N new, D default,
// M named; a dash for unchecked, in the order R N D M.
struct Expected {
    const char* radios;
    // The expected selectedSite index, with -1 where no row is picked (every case with no sites or
    // a new site, for example).
    int row;
    const char* location;
    const char* siteName;
    // The expected Install button text. Cases with a new site expect "Install"; cases that replace
    // a site expect "Upgrade" or "Replace" as ReplaceCaptionFor gives for that site's version.
    const char* caption;
    // The expected enabled state of Install. Check also uses it to demand that installBold
    // matches.
    bool installEnabled;
};

// Folds the four radio flags into one string in fixed R N D M order, so a single comparison checks
// all four and a failure prints readably. For example, replace and named both checked gives
// "R--M".
std::string Radios(const SiteChoiceControls& c)
{
    std::string r;
    r += c.replaceChecked ? 'R' : '-';
    r += c.newChecked ? 'N' : '-';
    r += c.defaultChecked ? 'D' : '-';
    r += c.namedChecked ? 'M' : '-';
    return r;
}

// One table row: the dialog inputs (sites, proposedDir, acceptEULA), the gestures to replay in
// order, and the state the case must end in.
struct Case {
    const char* what;
    std::vector<SiteInfo> sites;
    std::string proposedDir;
    bool acceptEULA;
    std::vector<Event> events;
    Expected expected;
};

const std::vector<SiteInfo> NoSites;
// DefaultOnly and DefaultNine differ only in the installed version, "4.07" against "4.9". That
// difference alone splits Upgrade from Replace in the opening test.
const std::vector<SiteInfo> DefaultOnly = {{"Vantrel", ProposedDefault, "4.07"}};
const std::vector<SiteInfo> DefaultNine = {{"Vantrel", ProposedDefault, "4.9"}};
// Neither of these sites is the default. The second site's folder ends in "Server B", not in its
// name, so a match by folder can be told apart from a match by name.
const std::vector<SiteInfo> TwoNamed = {{"Vantrel-A", "D:\\Sites\\Vantrel-A", "4.07"},
                                        {"Vantrel-B", "E:\\Apps\\Server B", "4.10"}};
// Here the default site is listed second, its name is in lower case and its folder is not
// ProposedDefault, so it can only be found by name, whatever the case and position.
const std::vector<SiteInfo> NamedAndDefault = {{"Vantrel-A", "D:\\Sites\\Vantrel-A", "4.07"},
                                               {"vantrel", "C:\\Old\\Corvane Vantrel", "4.9"}};

// params outlives the dialog and is read again after the events: the installDir expectation
// requires SiteChoice to have written the current location into this same object.
void Check(const Case& c)
{
    InstallerDialogParams params;
    params.sites = c.sites;
    params.installDir = c.proposedDir;
    params.acceptEULA = c.acceptEULA;
    SiteChoice choice(params);
    // start() sets the opening state from the proposal. Cases with an empty event list check
    // exactly that state.
    choice.start();
    for (const Event& e : c.events)
        Apply(choice, e);

    const SiteChoiceControls& s = choice.controls();
    const Expected& x = c.expected;
    // Every expectation streams c.what, so a failure names the table row that produced it.
    EXPECT_EQ(Radios(s), x.radios) << c.what;
    EXPECT_EQ(s.selectedSite, x.row) << c.what;
    EXPECT_EQ(s.location, x.location) << c.what;
    EXPECT_EQ(s.siteName, x.siteName) << c.what;
    EXPECT_EQ(s.installCaption, x.caption) << c.what;
    EXPECT_EQ(s.installEnabled, x.installEnabled) << c.what;
    // The folder shown is the folder installed, after every event.
    EXPECT_EQ(params.installDir, s.location) << c.what;
    // The bold font marks the enabled Install button only.
    EXPECT_EQ(s.installBold, s.installEnabled) << c.what;
}

// The opening choice follows from the proposed folder and the sites. With DefaultOnly and the
// default folder, the dialog opens on replacing row 0 with caption Upgrade. With NamedAndDefault
// and the old default folder, it opens on row 1, found by name. With only named sites and the
// default folder, it opens on a new default site.
TEST(SiteChoice, OpensOnTheChoiceThatTheProposedFolderMeans)
{
    // The sixth row proposes a folder whose last component is the site prefix followed by "Lab".
    // That alone opens the named-site choice with "Lab" already in the name box.
    const Case cases[] = {
        {"no sites: new default site", NoSites, ProposedDefault, false, {},
         {"-ND-", -1, ProposedDefault, "", "Install", false}},
        {"no sites, licence accepted before", NoSites, ProposedDefault, true, {},
         {"-ND-", -1, ProposedDefault, "", "Install", true}},
        {"an existing default site is replaced, older version: Upgrade", DefaultOnly, ProposedDefault, true, {},
         {"R--M", 0, ProposedDefault, "", "Upgrade", true}},
        {"4.9 sorts after 4.10 by characters: Replace", DefaultNine, ProposedDefault, true, {},
         {"R--M", 0, ProposedDefault, "", "Replace", true}},
        {"named sites only, proposal of a new default site", TwoNamed, ProposedDefault, true, {},
         {"-ND-", -1, ProposedDefault, "", "Install", true}},
        {"proposal in a named folder of no site", NoSites, "D:\\x\\Vantrel-Lab", true, {},
         {"-N-M", -1, "D:\\x\\Vantrel-Lab", "Lab", "Install", true}},
        {"default site listed second is found by name, in any case", NamedAndDefault, "C:\\Old\\Corvane Vantrel", true, {},
         {"R--M", 1, "C:\\Old\\Corvane Vantrel", "", "Replace", true}},
    };
    // Each row builds its own dialog, so no state carries from one case to the next.
    for (const Case& c : cases)
        Check(c);
}

// Typing a folder re-derives the choice. A last component made of the prefix and a name (in any
// letter case, even with a trailing backslash) selects a named new site with that name. The prefix
// alone leaves the name empty and Install off. A folder equal to a site's folder, or ending in a
// site's name, selects that site's row for replacement.
TEST(SiteChoice, TypedFolderSelectsTheMatchingChoice)
{
    // In the sixth row no site matches "F:\Plain", but a default site exists, so its row 1 is
    // picked. In the seventh row only named sites exist, so the same folder means a new default
    // site.
    const Case cases[] = {
        {"a named folder fills the site name", NoSites, ProposedDefault, true,
         {{Location, "D:\\Sites\\Vantrel-Lab"}},
         {"-N-M", -1, "D:\\Sites\\Vantrel-Lab", "Lab", "Install", true}},
        {"a named folder with the prefix in another case", NoSites, ProposedDefault, true,
         {{Location, "D:\\Sites\\VANTREL-Lab\\"}},
         {"-N-M", -1, "D:\\Sites\\VANTREL-Lab\\", "Lab", "Install", true}},
        {"the prefix alone names no site", NoSites, ProposedDefault, true,
         {{Location, "D:\\Sites\\Vantrel-"}},
         {"-N-M", -1, "D:\\Sites\\Vantrel-", "", "Install", false}},
        {"a site's folder in another case", TwoNamed, ProposedDefault, true,
         {{Location, "e:\\APPS\\server b"}},
         {"R---", 1, "e:\\APPS\\server b", "", "Replace", true}},
        {"a folder ending in a site's name", TwoNamed, ProposedDefault, true,
         {{Location, "X:\\elsewhere\\vantrel-a"}},
         {"R---", 0, "X:\\elsewhere\\vantrel-a", "", "Upgrade", true}},
        {"a folder of no site while a default site exists picks that site", NamedAndDefault, ProposedDefault, true,
         {{Location, "F:\\Plain"}},
         {"R--M", 1, "F:\\Plain", "", "Replace", true}},
        {"a plain folder means a new default site", TwoNamed, "D:\\Sites\\Vantrel-A", true,
         {{Location, "F:\\Plain"}},
         {"-ND-", -1, "F:\\Plain", "", "Install", true}},
        {"a site's folder, then a plain one: the highlight goes", TwoNamed, ProposedDefault, true,
         {{Location, "D:\\Sites\\Vantrel-A"}, {Location, "F:\\Plain"}},
         {"-ND-", -1, "F:\\Plain", "", "Install", true}},
        {"no backslash: no last component", NoSites, ProposedDefault, true,
         {{Location, "Vantrel-Lab"}},
         {"-ND-", -1, "Vantrel-Lab", "", "Install", true}},
    };
    // Every row starts from a fresh dialog, so only that row's own gestures shape its end state.
    for (const Case& c : cases)
        Check(c);
}

// Choosing a kind of site rewrites the folder's last component. For example, named site plus "Lab"
// turns "C:\Program Files\Corvane Vantrel" into "C:\Program Files\Vantrel-Lab". A folder whose
// last component is unrelated gets the new folder appended inside it ("D:\Apps" becomes
// "D:\Apps\Vantrel-X"). Going back to the default site swaps only a prefixed last component for
// the default name.
TEST(SiteChoice, ChoicesRewriteTheFolder)
{
    // The later rows expect more. Emptying the name leaves the bare prefix folder with Install
    // off. A name already taken by a site keeps Install off. NewSite with neither kind ticked
    // keeps row 0 picked and Install off. A name typed while replacing only changes the name box.
    const Case cases[] = {
        {"named site: the default folder becomes the named one", NoSites, ProposedDefault, true,
         {{NamedSite, ""}, {SiteName, "Lab"}},
         {"-N-M", -1, "C:\\Program Files\\Vantrel-Lab", "Lab", "Install", true}},
        {"site-name box emptied: the folder ends in the prefix and Install waits", NoSites, ProposedDefault, true,
         {{NamedSite, ""}, {SiteName, "Lab"}, {SiteName, ""}},
         {"-N-M", -1, "C:\\Program Files\\Vantrel-", "", "Install", false}},
        {"a name typed again enables Install", NoSites, ProposedDefault, true,
         {{NamedSite, ""}, {SiteName, ""}, {SiteName, "Lab2"}},
         {"-N-M", -1, "C:\\Program Files\\Vantrel-Lab2", "Lab2", "Install", true}},
        {"named site under an unrelated folder goes inside it", NoSites, ProposedDefault, true,
         {{Location, "D:\\Apps"}, {NamedSite, ""}, {SiteName, "X"}},
         {"-N-M", -1, "D:\\Apps\\Vantrel-X", "X", "Install", true}},
        {"back to the default site from a named folder", NoSites, ProposedDefault, true,
         {{Location, "D:\\Apps\\Vantrel-X"}, {DefaultSite, ""}},
         {"-ND-", -1, "D:\\Apps\\Corvane Vantrel", "X", "Install", true}},
        {"default site leaves an unrelated folder alone", NoSites, ProposedDefault, true,
         {{Location, "D:\\Apps\\Mine"}, {DefaultSite, ""}},
         {"-ND-", -1, "D:\\Apps\\Mine", "", "Install", true}},
        {"named without a name, then default: the prefix folder is replaced", NoSites, ProposedDefault, true,
         {{Location, "D:\\Apps\\Mine"}, {NamedSite, ""}, {DefaultSite, ""}},
         {"-ND-", -1, "D:\\Apps\\Mine\\Corvane Vantrel", "", "Install", true}},
        {"default site from a site's named folder", TwoNamed, "D:\\Sites\\Vantrel-A", true,
         {{DefaultSite, ""}},
         {"-ND-", -1, "D:\\Sites\\Corvane Vantrel", "", "Install", true}},
        {"named site from a site's named folder keeps the head", TwoNamed, "D:\\Sites\\Vantrel-A", true,
         {{NamedSite, ""}, {SiteName, "C"}},
         {"-N-M", -1, "D:\\Sites\\Vantrel-C", "C", "Install", true}},
        {"a new site cannot take an existing site's name", TwoNamed, ProposedDefault, true,
         {{NamedSite, ""}, {SiteName, "A"}},
         {"-N-M", -1, "C:\\Program Files\\Vantrel-A", "A", "Install", false}},
        {"new site with neither kind ticked waits for one", TwoNamed, "D:\\Sites\\Vantrel-A", true,
         {{NewSite, ""}},
         {"-N--", 0, "D:\\Sites\\Vantrel-A", "", "Install", false}},
        {"site name typed while replacing changes nothing", TwoNamed, "D:\\Sites\\Vantrel-A", true,
         {{SiteName, "Z"}},
         {"R---", 0, "D:\\Sites\\Vantrel-A", "Z", "Upgrade", true}},
    };
    // The rows run independently; a failing row does not stop the others, since they use EXPECT
    // rather than ASSERT.
    for (const Case& c : cases)
        Check(c);
}

// Japanese systems (code page 932): "\x83\x5C" (a katakana So) and
// "\x95\x5C" (the kanji for a table) end in the byte of a backslash;
// "\x83\x41" and "\x83\x61" are two characters whose second bytes differ as
// 'A' and 'a' do.
TEST(SiteChoice, DoubleByteNamesAreReadAsTheSystemReadsThem)
{
    // Every case below relies on the host code page being 932 while it runs. The object lives
    // until the end of the test.
    ScopedHostAnsiCodePage codePage(932);
    // The two names and folders differ only in one second byte, 0x41 against 0x61. The third row
    // expects row 1, so the match must not fold that byte as a letter.
    const std::vector<SiteInfo> twoKatakana = {{"Vantrel-\x83\x41", "D:\\\x95\x5C\\Vantrel-\x83\x41", "4.10"},
                                               {"Vantrel-\x83\x61", "D:\\\x95\x5C\\Vantrel-\x83\x61", "4.10"}};
    // In the first row, the last component ends in a 0x5C second byte yet is not split there, so
    // the name is the whole two-byte character. In the second row, the head ends in such a byte
    // and survives the rename intact.
    const Case cases[] = {
        {"a named folder whose name ends in a 0x5C second byte", NoSites, ProposedDefault, true,
         {{Location, "D:\\\x95\x5C\\Vantrel-\x83\x5C"}},
         {"-N-M", -1, "D:\\\x95\x5C\\Vantrel-\x83\x5C", "\x83\x5C", "Install", true}},
        {"a named site typed under such a folder goes beside the proposed one", NoSites,
         "C:\\\x95\x5C\\Corvane Vantrel", true,
         {{NamedSite, ""}, {SiteName, "\x83\x5C"}},
         {"-N-M", -1, "C:\\\x95\x5C\\Vantrel-\x83\x5C", "\x83\x5C", "Install", true}},
        {"the folder of the second of two sites whose names differ in a second byte's case", twoKatakana,
         ProposedDefault, true,
         {{Location, "X:\\elsewhere\\Vantrel-\x83\x61"}},
         {"R---", 1, "X:\\elsewhere\\Vantrel-\x83\x61", "", "Replace", true}},
        {"a new site may take a name that differs from a site's in a second byte", {twoKatakana[0]},
         ProposedDefault, true,
         {{NamedSite, ""}, {SiteName, "\x83\x61"}},
         {"-N-M", -1, "C:\\Program Files\\Vantrel-\x83\x61", "\x83\x61", "Install", true}},
    };
    // The code page stays 932 for every row, since the scoped object outlives this loop.
    for (const Case& c : cases)
        Check(c);
}

// The binding hands on a character that the ANSI code page lacks as '?'
// (a Cyrillic folder on a Western system): no folder holds one, so such a
// folder or site name never gets as far as the installation.
TEST(SiteChoice, AFolderTheCodePageCannotSpellKeepsInstallOff)
{
    // A '?' anywhere in the location or the name keeps Install off, whatever the licence or the
    // choice. Only picking an existing row, which puts that site's folder in the location,
    // re-enables it.
    const Case cases[] = {
        {"a named folder inside such a folder", NoSites, ProposedDefault, true,
         {{Location, "D:\\????????\\Vantrel-Lab"}},
         {"-N-M", -1, "D:\\????????\\Vantrel-Lab", "Lab", "Install", false}},
        {"a site name typed in such a script", NoSites, ProposedDefault, true,
         {{NamedSite, ""}, {SiteName, "???"}},
         {"-N-M", -1, "C:\\Program Files\\Vantrel-???", "???", "Install", false}},
        {"a plain folder for a new default site", NoSites, ProposedDefault, true,
         {{Location, "F:\\??"}},
         {"-ND-", -1, "F:\\??", "", "Install", false}},
        {"the licence ticked afterwards does not open it", NoSites, ProposedDefault, false,
         {{Location, "F:\\??\\Vantrel-X"}, {Licence, ""}},
         {"-N-M", -1, "F:\\??\\Vantrel-X", "X", "Install", false}},
        {"picking an existing site's row mends it", TwoNamed, ProposedDefault, true,
         {{Location, "F:\\??\\Vantrel-X"}, {Row, "0"}},
         {"R---", 0, "D:\\Sites\\Vantrel-A", "X", "Upgrade", true}},
    };
    // Each row checks the same invariants in Check, including that the location shown is the
    // installDir written.
    for (const Case& c : cases)
        Check(c);
}

// Replace without a picked row keeps Install off until a row is picked, and picking a row from any
// new-site choice switches to replace. Disabled radios ignore clicks: Replace with no sites, and
// DefaultSite once a default site exists. In that last situation, NewSite leads to a named site.
TEST(SiteChoice, ReplaceNeedsAPickedSite)
{
    const Case cases[] = {
        {"replace with no site picked", TwoNamed, ProposedDefault, true,
         {{Replace, ""}},
         {"R-D-", -1, ProposedDefault, "", "Replace", false}},
        {"then a row is picked", TwoNamed, ProposedDefault, true,
         {{Replace, ""}, {Row, "1"}},
         {"R---", 1, "E:\\Apps\\Server B", "", "Replace", true}},
        {"picking a row from a new-site choice switches to replace", TwoNamed, ProposedDefault, true,
         {{Row, "0"}},
         {"R---", 0, "D:\\Sites\\Vantrel-A", "", "Upgrade", true}},
        {"replace with no site picked, default site present", NamedAndDefault, "D:\\x\\Vantrel-Z", true,
         {{Replace, ""}},
         {"R--M", -1, "D:\\x\\Vantrel-Z", "Z", "Replace", false}},
        {"no sites: replace cannot be clicked", NoSites, ProposedDefault, true,
         {{Replace, ""}},
         {"-ND-", -1, ProposedDefault, "", "Install", true}},
        {"an existing default site: new default cannot be clicked", DefaultOnly, ProposedDefault, true,
         {{DefaultSite, ""}},
         {"R--M", 0, ProposedDefault, "", "Upgrade", true}},
        {"an existing default site: new site means a named one", DefaultOnly, ProposedDefault, true,
         {{NewSite, ""}, {SiteName, "Two"}},
         {"-N-M", -1, "C:\\Program Files\\Vantrel-Two", "Two", "Install", true}},
    };
    for (const Case& c : cases)
        Check(c);
}

// Each Licence click flips acceptEULA. Install is enabled only when the licence is ticked and the
// choice is complete: a row is picked for replace, or there is a non-empty name for a named site.
TEST(SiteChoice, LicenceGatesInstall)
{
    const Case cases[] = {
        {"unticked: Install off whatever the choice", DefaultOnly, ProposedDefault, true,
         {{Licence, ""}},
         {"R--M", 0, ProposedDefault, "", "Upgrade", false}},
        {"unticked on a new default site", NoSites, ProposedDefault, true,
         {{Licence, ""}},
         {"-ND-", -1, ProposedDefault, "", "Install", false}},
        {"ticked with a complete choice", NoSites, ProposedDefault, false,
         {{Licence, ""}},
         {"-ND-", -1, ProposedDefault, "", "Install", true}},
        {"ticked with replace and no site picked", TwoNamed, ProposedDefault, false,
         {{Replace, ""}, {Licence, ""}},
         {"R-D-", -1, ProposedDefault, "", "Replace", false}},
        {"ticked with an empty site name", NoSites, "D:\\x\\Vantrel-", false,
         {{Licence, ""}},
         {"-N-M", -1, "D:\\x\\Vantrel-", "", "Install", false}},
        {"unticked and ticked again on a picked site", TwoNamed, "E:\\Apps\\Server B", true,
         {{Licence, ""}, {Licence, ""}},
         {"R---", 1, "E:\\Apps\\Server B", "", "Replace", true}},
    };
    // The first row starts with the licence accepted, so its one click unticks it; the others
    // start unticked and tick it.
    for (const Case& c : cases)
        Check(c);
}

// The bold font follows the licence. Before acceptance the licence box is bold; after it, the
// Install button is. Unticking restores the first state. Unlike launchControlPanel, acceptEULA
// reaches params at once on each click.
TEST(SiteChoice, BoldFontPointsAtTheNextStep)
{
    InstallerDialogParams params;
    params.installDir = ProposedDefault;
    SiteChoice choice(params);
    choice.start();
    EXPECT_TRUE(choice.controls().licenceBold);
    EXPECT_FALSE(choice.controls().installBold);

    choice.onLicenceClicked();
    EXPECT_TRUE(params.acceptEULA);
    EXPECT_FALSE(choice.controls().licenceBold);
    EXPECT_TRUE(choice.controls().installBold);

    choice.onLicenceClicked();
    EXPECT_FALSE(params.acceptEULA);
    EXPECT_TRUE(choice.controls().licenceBold);
    EXPECT_FALSE(choice.controls().installBold);
}

TEST(SiteChoice, StartUpControls)
{
    // Each row pairs a site list and a licence flag with the control states expected right after
    // start().
    struct {
        const char* what;
        std::vector<SiteInfo> sites;
        bool acceptEULA;
        bool listVisible, replaceEnabled, defaultEnabled, defaultTabStop, focusOnLocation;
    } cases[] = {
        {"no sites", NoSites, false, false, false, true, true, false},
        {"named sites", TwoNamed, true, true, true, true, true, true},
        {"a default site", NamedAndDefault, false, true, true, false, false, false},
    };
    // With no sites the list is hidden and Replace disabled. With a default site, the default
    // radio is disabled, out of the tab order, and the focus is not on the location box.
    for (const auto& c : cases) {
        InstallerDialogParams params;
        params.sites = c.sites;
        params.installDir = ProposedDefault;
        params.acceptEULA = c.acceptEULA;
        // Set to false so that the check on controlPanelChecked shows the box mirrors this flag.
        // With default params (next test) the box starts checked.
        params.launchControlPanel = false;
        SiteChoice choice(params);
        choice.start();
        const SiteChoiceControls& s = choice.controls();
        EXPECT_EQ(s.sitesListVisible, c.listVisible) << c.what;
        EXPECT_EQ(s.replaceEnabled, c.replaceEnabled) << c.what;
        EXPECT_EQ(s.defaultEnabled, c.defaultEnabled) << c.what;
        EXPECT_EQ(s.defaultTabStop, c.defaultTabStop) << c.what;
        EXPECT_EQ(s.focusOnLocation, c.focusOnLocation) << c.what;
        EXPECT_EQ(s.licenceChecked, c.acceptEULA) << c.what;
        EXPECT_FALSE(s.controlPanelChecked) << c.what;
    }
}

// Install only ends the dialog when enabled. The control-panel box is copied into params only when
// Install is pressed, and Cancel leaves params as they were.
TEST(SiteChoice, InstallAndCancelEndTheDialog)
{
    InstallerDialogParams params;
    params.installDir = ProposedDefault;
    SiteChoice choice(params);
    choice.start();
    EXPECT_TRUE(choice.controls().controlPanelChecked);

    // With the licence unticked Install is disabled, so the click leaves the result at Running.
    choice.onInstallClicked();  // disabled: the licence is not accepted
    EXPECT_EQ(choice.result(), SiteChoice::Running);

    choice.onLicenceClicked();
    choice.onControlPanelClicked();
    EXPECT_TRUE(params.launchControlPanel);  // written only when Install is pressed
    choice.onInstallClicked();
    EXPECT_EQ(choice.result(), SiteChoice::Installed);
    // The box was unticked by the earlier click, and Install has now copied that into params.
    EXPECT_FALSE(params.launchControlPanel);
    EXPECT_TRUE(params.acceptEULA);

    InstallerDialogParams other;
    other.installDir = ProposedDefault;
    other.acceptEULA = true;
    SiteChoice cancelled(other);
    cancelled.start();
    cancelled.onControlPanelClicked();
    // Cancel ends the dialog without copying the box, so launchControlPanel keeps the value it
    // held before.
    cancelled.onCancel();
    EXPECT_EQ(cancelled.result(), SiteChoice::Cancelled);
    EXPECT_TRUE(other.launchControlPanel);
}

// The table puts the boundary between "4.1" and "4.10". Every installed version that sorts below
// "4.10" character by character, including "" and "3.99", gets Upgrade; "4.10", "4.10a", "4.9" and
// "5.0" get Replace.
TEST(SiteChoice, CaptionComparesVersionsByCharacters)
{
    struct {
        const char* installed;
        const char* caption;
    } cases[] = {
        {"4.9", "Replace"}, {"4.07", "Upgrade"}, {"4.10", "Replace"}, {"4.1", "Upgrade"},
        {"3.99", "Upgrade"}, {"5.0", "Replace"}, {"", "Upgrade"}, {"4.10a", "Replace"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceCaptionFor(c.installed), c.caption) << c.installed;
}

// Trailing backslashes, one or several, are dropped before the split at the last backslash. "C:\"
// gives head "C:" and an empty last. Text without a backslash stays whole in head.
// "\\server\share" splits into "\\server" and "share".
TEST(SplitDialogPath, HeadAndLastComponent)
{
    struct {
        const char* path;
        const char* head;
        const char* last;
    } cases[] = {
        {"C:\\Program Files\\Corvane Vantrel", "C:\\Program Files", "Corvane Vantrel"},
        {"C:\\Program Files\\Vantrel-A\\", "C:\\Program Files", "Vantrel-A"},
        {"C:\\Program Files\\Vantrel-A\\\\", "C:\\Program Files", "Vantrel-A"},
        {"C:\\", "C:", ""},
        {"Vantrel-A", "Vantrel-A", ""},
        {"", "", ""},
        {"\\\\server\\share", "\\\\server", "share"},
    };
    for (const auto& c : cases) {
        // head and last are compared as strings, with the input path streamed so a failure shows
        // which row it was.
        SplitFolder s = SplitDialogPath(c.path);
        EXPECT_EQ(s.head, c.head) << c.path;
        EXPECT_EQ(s.last, c.last) << c.path;
    }
}

}  // namespace
