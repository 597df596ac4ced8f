#pragma once

#include "common/Json.h"
#include "monitor/dock/MLVarnholtDockManager.h"

#include <string>
#include <vector>

namespace moorline {

// moorlinectl models: the dock model database installed in the model directory, read as the
// monitor reads it: its date, each model with its variants, and what could not be used.
class ModelDatabaseView {
public:
    struct Model {
        std::string name;
        std::vector<MLHardwareEntry> variants;
    };

    // Reads the database at location now.
    explicit ModelDatabaseView(const MLVarnholtDockManager::Location& location);

    bool installed() const { return installed_; }
    const std::string& date() const { return date_; }
    const std::vector<Model>& models() const { return models_; }
    const std::vector<std::string>& problems() const { return problems_; }

    std::string text() const;
    Json json() const;

private:
    std::string directory_;
    bool installed_ = false;
    std::string date_;
    std::vector<Model> models_;
    std::vector<std::string> problems_;
};

} // namespace moorline
