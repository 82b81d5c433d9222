// The association of the product's settings files (".vrs") with its settings
// editor, made for the default site only.
#pragma once

#include "transaction/FileAssociationStep.h"

#include <memory>
#include <string>
#include <vector>

struct SettingsFileAssociationValues {
    std::string progId;
    std::string extension;
    std::string description;
    std::string icon;
    std::vector<FileVerb> verbs;
};

SettingsFileAssociationValues SettingsFileAssociationFor(const std::string& siteName, const std::string& installDir);

// The token that tells the uninstaller to put the extension's earlier
// association back; appended once the association step has returned.
std::string RestoreFileAssociationToken();

// The step for the transaction's site and install directory (Windows).
std::unique_ptr<FileAssociationStep> CreateSettingsFileAssociation(Transaction& transaction);
