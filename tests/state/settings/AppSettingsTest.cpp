/*
 * Checks how user settings and the welcome sheet's state are read from, and written to, a defaults
 * store. Each test builds the object on fresh defaults, sometimes with a value stored beforehand,
 * and compares getters, change signals and the stored JSON. A second object on a reopened store
 * plays the part of the next launch. The Boolean settings share one table of member pointers, so a
 * single test body runs over them all.
 */
#include "state/settings/AppSettings.h"

#include "StateTesting.h"
#include "state/settings/OnboardingState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// One row names a setting's getter, setter and signal as member pointers, together with its key
// and default. A new Boolean setting needs only a row in allSettings() to get the whole
// persistence test.
struct Setting {
    const char* name;
    QString key;
    bool (AppSettings::*get)() const;
    void (AppSettings::*set)(bool);
    void (AppSettings::*changed)();
    bool initial;
};

// The table is built at the first call, so it does not depend on the order in which static objects
// of different source files are set up.
const std::vector<Setting>& allSettings() {
    static const std::vector<Setting> settings = {
        {"reduce energy use", AppSettings::reduceEnergyUseKey, &AppSettings::reduceEnergyUse,
         &AppSettings::setReduceEnergyUse, &AppSettings::reduceEnergyUseChanged, false},
        {"confirm runs with warnings", AppSettings::confirmRunsWithWarningsKey,
         &AppSettings::confirmRunsWithWarnings, &AppSettings::setConfirmRunsWithWarnings,
         &AppSettings::confirmRunsWithWarningsChanged, true},
        {"show commands", AppSettings::showCommandsKey, &AppSettings::showCommands,
         &AppSettings::setShowCommands, &AppSettings::showCommandsChanged, false},
        {"steps column", AppSettings::showsStepsColumnKey, &AppSettings::showsStepsColumn,
         &AppSettings::setShowsStepsColumn, &AppSettings::showsStepsColumnChanged, false},
        {"library as window", AppSettings::libraryOpensAsWindowKey, &AppSettings::libraryOpensAsWindow,
         &AppSettings::setLibraryOpensAsWindow, &AppSettings::libraryOpensAsWindowChanged, false},
    };
    return settings;
}

// Each setting starts at its default, is written on every assignment (as a Boolean that reads back as
// one after a restart), and tells observers only of a change.
TEST(AppSettings, EachSettingPersistsAndNotifiesOnlyOnChange) {
    for (const Setting& setting : allSettings()) {
        SCOPED_TRACE(setting.name);
        const auto defaults = test::freshDefaults();
        AppSettings settings(defaults);
        EXPECT_EQ((settings.*setting.get)(), setting.initial);
        EXPECT_FALSE(defaults->value(setting.key).has_value()); // nothing written at creation
        QSignalSpy changed(&settings, setting.changed);

        (settings.*setting.set)(setting.initial);
        EXPECT_EQ(changed.count(), 0);
        // Assigning the default again still writes it, so a missing key becomes an explicit value
        // although observers hear nothing.
        EXPECT_EQ(defaults->value(setting.key), QJsonValue(setting.initial));

        (settings.*setting.set)(!setting.initial);
        EXPECT_EQ(changed.count(), 1);
        AppSettings restarted(test::reopened(*defaults));
        EXPECT_EQ((restarted.*setting.get)(), !setting.initial);
        // QJsonValue compares types as well, so a stored 1 would not pass for true.
        EXPECT_EQ(test::reopened(*defaults)->value(setting.key), QJsonValue(!setting.initial));
        // The other settings must keep their defaults; this would catch two settings sharing a key
        // or a row with the wrong setter.
        for (const Setting& other : allSettings()) {
            if (other.key != setting.key) {
                EXPECT_EQ((restarted.*other.get)(), other.initial) << other.name;
            }
        }
    }
}

TEST(AppSettings, StoredValuesOfOtherTypesFallBack) {
    struct Case {
        QJsonValue stored;
        bool showCommands;            // the lenient Boolean reading
        bool confirmRunsWithWarnings; // only a stored Boolean turns it off
    };
    // A stored 0 turns both settings off, just as false does, and 1 or 2 turns both on. The text
    // "no" is understood by show commands but leaves the confirmation on. A date or an array is no
    // usable Boolean, so each setting falls back to its own default, false and true.
    const std::vector<Case> cases = {
        {QJsonValue("no"), false, true},
        {QJsonValue("yes"), true, true},
        {QJsonValue(false), false, false},
        {QJsonValue(0), false, false},
        {QJsonValue(1), true, true},
        {QJsonValue(2), true, true},
        {QJsonValue("2024-01-01"), false, true},
        {QJsonValue(QJsonArray{false}), false, true},
    };
    for (const Case& c : cases) {
        // The value is wrapped in an array because a QJsonDocument takes only an array or an
        // object at the top.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.stored}).toJson(QJsonDocument::Compact).toStdString());
        const auto defaults = test::freshDefaults();
        defaults->setValue(AppSettings::showCommandsKey, c.stored);
        defaults->setValue(AppSettings::confirmRunsWithWarningsKey, c.stored);
        const AppSettings settings(defaults);
        EXPECT_EQ(settings.showCommands(), c.showCommands);
        EXPECT_EQ(settings.confirmRunsWithWarnings(), c.confirmRunsWithWarnings);
    }
}

TEST(AppSettings, TheStepsColumnIsShownOnlyWhenExactlyVisible) {
    const auto defaults = test::freshDefaults();
    AppSettings settings(defaults);
    EXPECT_EQ(settings.fileListColumns().steps, FileListColumns::Visibility::hidden);
    QSignalSpy changed(&settings, &AppSettings::showsStepsColumnChanged);
    settings.setFileListColumns({FileListColumns::Visibility::visible});
    EXPECT_TRUE(settings.showsStepsColumn());
    EXPECT_EQ(settings.fileListColumns().steps, FileListColumns::Visibility::visible);
    // Automatic is stored as false, the same as hidden. The later change to hidden is therefore no
    // change, and the count stays at two: on, then off.
    settings.setFileListColumns({FileListColumns::Visibility::automatic});
    EXPECT_FALSE(settings.showsStepsColumn());
    EXPECT_EQ(defaults->value(AppSettings::showsStepsColumnKey), QJsonValue(false));
    settings.setFileListColumns({FileListColumns::Visibility::hidden});
    EXPECT_EQ(changed.count(), 2);
}

TEST(OnboardingState, TheWelcomeSheetShowsUntilItIsCompleted) {
    struct Case {
        const char* name;
        // No value means the key is not stored at all, which differs from a stored 0 although both
        // show the sheet.
        std::optional<QJsonValue> stored;
        bool presented;
    };
    // Only a stored number of at least 1 hides the sheet. The text "1" is not converted, so the
    // sheet shows.
    const std::vector<Case> cases = {
        {"first launch", std::nullopt, true},
        {"completed", QJsonValue(1), false},
        {"completed by a later version", QJsonValue(2), false},
        {"an older version", QJsonValue(0), true},
        {"not a number", QJsonValue("1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto defaults = test::freshDefaults();
        if (c.stored)
            defaults->setValue(OnboardingState::completedVersionKey, *c.stored);
        EXPECT_EQ(OnboardingState(defaults).isPresented(), c.presented);
    }

    const auto defaults = test::freshDefaults();
    OnboardingState onboarding(defaults);
    QSignalSpy changed(&onboarding, &OnboardingState::isPresentedChanged);
    // The sheet is already presented on fresh defaults, so this is no change and gives no signal.
    onboarding.setPresented(true);
    EXPECT_EQ(changed.count(), 0);
    onboarding.complete();
    EXPECT_FALSE(onboarding.isPresented());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(OnboardingState(test::reopened(*defaults)).isPresented());
    // Resetting removes the key instead of storing a lower number, so the next launch looks like a
    // first one.
    onboarding.reset();
    EXPECT_TRUE(onboarding.isPresented());
    EXPECT_FALSE(defaults->value(OnboardingState::completedVersionKey).has_value());
    EXPECT_TRUE(OnboardingState(test::reopened(*defaults)).isPresented());
}

} // namespace
} // namespace quorvelle
