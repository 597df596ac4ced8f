#pragma once

#include "common/ConfigReader.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/RVLocalizedStringManager.h"
#include "menubar/app/ImageLibrary.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace moorline::test {

// A temporary install root with its settings store, the shipped string table in English and the
// shipped artwork, for the tray application's widgets.
class MenubarFixture : public ::testing::Test {
protected:
    void TearDown() override {
        // Windows handed to the event loop for deletion go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The settings file as it is now (null when there is none).
    Json settingsFile() const {
        const auto file = paths.configurationFile();
        return file ? ConfigReader(*file).readPlist().value_or(Json()) : Json();
    }
    // A boolean of the settings file; none when the file lacks it.
    std::optional<bool> fileBool(const std::string& key) const {
        const Json file = settingsFile();
        if (!file.is_object() || !file.contains(key) || !file[key].is_boolean())
            return std::nullopt;
        return file[key].get<bool>();
    }

    TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    MLConfigurationManager settings{paths, MLConfigurationManager::Variant::Full};
    const RVLocalizedStringManager& strings = RVLocalizedStringManager::sharedInstance();
    ImageLibrary images{ImageLibrary::defaultDirectory(), false};
};

} // namespace moorline::test
