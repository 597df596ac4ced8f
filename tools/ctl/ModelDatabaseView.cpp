/*
 * Loads the dock model database once, in the constructor, and keeps the result for printing. The
 * constructor reads the index for its date line, then lets a dock manager build the hardware list
 * and groups the entries by model name, while the lines the manager reports are kept as problems.
 * text() and json() only format these stored members, so showing a later state of the disk takes a
 * new object.
 */
#include "tools/ctl/ModelDatabaseView.h"

#include "common/AtomicFile.h"
#include "monitor/dock/MLModelIndex.h"

#include <algorithm>
#include <sstream>

namespace moorline {

ModelDatabaseView::ModelDatabaseView(const MLVarnholtDockManager::Location& location)
    : directory_(location.modelDirectory.value_or("")) {
    std::string index;
    // Only the index decides this: when it has no path or cannot be read, the date, models and
    // problems all stay empty.
    installed_ = location.infoPath && readWholeFile(*location.infoPath, index, nullptr,
                                                    MLVarnholtDockManager::kMaxIndexBytes);
    if (!installed_)
        return;
    date_ = MLModelIndex(index).dateLine();
    // The locator hands back the location given to the constructor, so the manager and the index
    // read above use the same paths.
    const MLVarnholtDockManager manager(
        [location] { return location; },
        [this](const std::string& line) { problems_.push_back(line); });
    const auto list = manager.VarnholtHardwareList();
    // No list at all is treated like an empty one: the view then has a date and perhaps problems,
    // but no models.
    for (const auto& entry : list ? *list : MLHardwareList()) {
        // Entries named A, B, A give model A with two variants, then model B: models keep the
        // order in which they first appear.
        auto model = std::find_if(models_.begin(), models_.end(),
                                  [&entry](const Model& m) { return m.name == entry.modelName; });
        if (model == models_.end())
            model = models_.insert(models_.end(), Model{entry.modelName, {}});
        // Valid after an insertion too, because insert() returns an iterator into the vector as it
        // is after growing.
        model->variants.push_back(entry);
    }
}

std::string ModelDatabaseView::text() const {
    std::ostringstream text;
    if (!installed_) {
        text << "No dock model database installed in " << directory_ << ".\n";
        return text.str();
    }
    text << "Dock model database of " << (date_.empty() ? "(no date)" : date_) << " in "
         << directory_ << ": " << models_.size() << (models_.size() == 1 ? " model" : " models")
         << '\n';
    for (const auto& model : models_) {
        text << "  " << model.name << ":";
        for (std::size_t i = 0; i < model.variants.size(); ++i) {
            const auto& variant = model.variants[i];
            text << (i == 0 ? " " : ", ") << variant.records.size() << " devices"
                 << (variant.isThunderbolt ? " (Thunderbolt)" : "");
        }
        text << '\n';
    }
    if (!problems_.empty()) {
        text << "Not used:\n";
        for (const auto& problem : problems_)
            text << "  " << problem << '\n';
    }
    return text.str();
}

Json ModelDatabaseView::json() const {
    Json models = Json::array();
    for (const auto& model : models_) {
        Json variants = Json::array();
        for (const auto& variant : model.variants)
            variants.push_back(
                {{"devices", variant.records.size()}, {"thunderbolt", variant.isThunderbolt}});
        models.push_back({{"name", model.name}, {"variants", std::move(variants)}});
    }
    // A null date has two causes, no database or an index without a date; "installed" tells them
    // apart.
    return {{"directory", directory_},
            {"installed", installed_},
            {"date", installed_ && !date_.empty() ? Json(date_) : Json(nullptr)},
            {"models", std::move(models)},
            {"problems", problems_}};
}

} // namespace moorline
