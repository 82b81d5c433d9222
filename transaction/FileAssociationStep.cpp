/*
 * Builds the data of a file association without touching the registry. It covers the display form
 * of a ProgID, the full Classes key path of a name, and the ordered list of writes and uninstall
 * tokens that the step carries out.
 */
#include "transaction/FileAssociationStep.h"

#include "RiRavLib/Path.h"

std::string ProgIdDisplayForm(const std::string& progId)
{
    std::vector<std::string::size_type> dots;
    for (std::string::size_type i = 0; i < progId.size(); ++i)
        if (progId[i] == '.')
            dots.push_back(i);
    // Fewer than three dots leave the ProgID as it is, so "Corvane.Tool.1", with two dots, is
    // returned unchanged.
    if (dots.size() < 3)
        return progId;
    std::string shown = progId;
    shown[dots[0]] = ' ';
    shown[dots[1]] = ' ';
    // With exactly three dots, dots.back() is dots[2]. With four, as in "A.B.C.D.E", the third dot
    // stays and the result is "A B C.D E".
    shown[dots.back()] = ' ';
    return shown;
}

std::string ClassesKeyPath(const std::string& name)
{
    return JoinPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes", name);
}

std::vector<AssociationAction> AssociationActions(const std::string& progId, const std::string& extension,
                                                  const std::string& description, const std::string& icon,
                                                  const std::vector<FileVerb>& verbs)
{
    const std::string extensionKey = ClassesKeyPath(extension);
    const std::string progIdKey = ClassesKeyPath(progId);
    using A = AssociationAction;
    std::vector<A> actions{
        {A::SetDefaultValue, extensionKey, progId},
        {A::AppendDeleteToken, extensionKey, ""},
        {A::SetDefaultValue, progIdKey, description},
        // The icon key goes with the ProgID key; it has no token of its own.
        {A::SetDefaultValue, JoinPath(progIdKey, "DefaultIcon"), icon},
    };
    // Without verbs there are five actions. One verb "open" makes eleven: the Shell key's default
    // naming "open" as the first verb, the verb key and its command key each followed by a token
    // (command first), the Shell token, and last the ProgID token.
    if (!verbs.empty()) {
        const std::string shellKey = JoinPath(progIdKey, "Shell");
        actions.push_back({A::SetDefaultValue, shellKey, verbs.front().name});
        for (const FileVerb& verb : verbs) {
            const std::string verbKey = JoinPath(shellKey, verb.name);
            const std::string commandKey = JoinPath(verbKey, "command");
            actions.push_back({A::SetDefaultValue, verbKey, verb.name});
            actions.push_back({A::SetDefaultValue, commandKey, verb.command});
            actions.push_back({A::AppendDeleteToken, commandKey, ""});
            actions.push_back({A::AppendDeleteToken, verbKey, ""});
        }
        actions.push_back({A::AppendDeleteToken, shellKey, ""});
    }
    actions.push_back({A::AppendDeleteToken, progIdKey, ""});
    return actions;
}
