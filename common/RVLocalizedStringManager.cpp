#include "common/RVLocalizedStringManager.h"

#include "common/PreferredLocalization.h"

#include <algorithm>
#include <vector>

namespace moorline {

namespace {

constexpr const char* kHeaderKey = "_id";

std::vector<std::string> parts(const std::string& localization) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t dash; (dash = localization.find('-', start)) != std::string::npos; start = dash + 1)
        result.push_back(localization.substr(start, dash - start));
    result.push_back(localization.substr(start));
    return result;
}

} // namespace

RVLocalizedStringManager::RVLocalizedStringManager(LocalizedStringTable localizedStrings,
                                                   std::string preferredLocalization)
    : localizedStrings_(std::move(localizedStrings)),
      preferredLocalization_(std::move(preferredLocalization)), localizationIndex_(kNotFound) {
    const auto header = localizedStrings_.find(kHeaderKey);
    if (header == localizedStrings_.end())
        return;
    const auto& codes = header->second;
    const auto found = std::find(codes.begin(), codes.end(), preferredLocalization_);
    if (found != codes.end())
        localizationIndex_ = found - codes.begin();
}

RVLocalizedStringManager& RVLocalizedStringManager::sharedInstance() {
    static RVLocalizedStringManager manager(
        RVCSVParser::parseCSV(),
        localizationForPreferred(PreferredLocalization::bestLocalization(
            PreferredLocalization::preferredLanguages(),
            std::vector<std::string>(kLocalizations.begin(), kLocalizations.end()))));
    return manager;
}

std::string RVLocalizedStringManager::localizationForPreferred(const std::string& localization) {
    const auto split = parts(localization);
    const auto has = [&](const char* part) {
        return std::find(split.begin(), split.end(), part) != split.end();
    };
    // Every test that succeeds replaces the choice, in this order.
    std::string choice = "en";
    const std::pair<const char*, const char*> single[] = {
        {"fr", "fr"}, {"de", "de"}, {"it", "it"}, {"pt", "pt-PT"}, {"es", "es"}, {"nl", "nl"}};
    for (const auto& [part, code] : single)
        if (has(part))
            choice = code;
    if (has("zh") && has("Hans"))
        choice = "zh-Hans";
    if (has("zh") && has("Hant"))
        choice = "zh-Hant";
    if (has("ja"))
        choice = "ja";
    if (has("ko"))
        choice = "ko";
    return choice;
}

std::int64_t RVLocalizedStringManager::localizationIndex() const {
    return localizationIndex_;
}

std::string RVLocalizedStringManager::localizedStringAtKey(const std::string& key) const {
    const auto record = localizedStrings_.find(key);
    if (record == localizedStrings_.end() || record->second.empty())
        return key;
    const auto& texts = record->second;
    const std::int64_t index = localizationIndex_ == kNotFound ? 0 : localizationIndex_;
    std::string text =
        index < static_cast<std::int64_t>(texts.size()) ? texts[static_cast<size_t>(index)] : "";
    if (text.empty())
        text = texts.front();
    return text.empty() ? key : text;
}

} // namespace moorline
