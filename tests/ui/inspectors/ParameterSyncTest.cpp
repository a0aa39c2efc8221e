/*
 * Tests the link between a step's stored bytes and its controls: setInstance decodes the bytes and
 * shows the record, and edit changes the record and pushes its encoding if that differs. A probe
 * records both callbacks, so what was shown can be told from what was pushed. Pushes go nowhere
 * else, so a test plays the pipeline's echo itself by calling setInstance with the same id.
 */
#include "ui/inspectors/ParameterSync.h"

#include "core/steps/ResizeParameters.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

struct SyncProbe {
    std::vector<QByteArray> pushes;
    std::vector<ResizeParameters> shown;
    // Declared after the two vectors, so they already exist if a callback runs during
    // construction. The callbacks capture this, so a probe must stay where it was built.
    ParameterSync<ResizeParameters> sync{ResizeParameters{},
                                         [this](const QByteArray& data) { pushes.push_back(data); },
                                         [this](const ResizeParameters& p) { shown.push_back(p); }};
};

// Without an id, each call makes a different step. Passing the same id again makes new data of the
// same step, which matters when that data is damaged.
ActionInstance step(const QByteArray& data, QUuid id = QUuid::createUuid()) {
    ActionInstance instance;
    instance.id = id;
    instance.definitionID = QStringLiteral("com.harvik.quorvelle.action.resize-image");
    instance.parameterData = data;
    return instance;
}

// The other fields keep their defaults, which the JSON cases below spell out, such as a height of
// 1600.
ResizeParameters withWidth(std::int64_t width) {
    ResizeParameters p;
    p.width = width;
    return p;
}

TEST(ParameterSync, ShowingAStepShowsItsStoredRecordAndNeverPushes) {
    const struct {
        const char* name;
        QByteArray data;
        ResizeParameters shown;
    } cases[] = {
        {"canonical bytes", *withWidth(800).encodedData(), withWidth(800)},
        {"other key order and spacing",
         R"({ "width": 800, "percentage": 50, "mode": "fitWithin", "neverUpscale": true, "height": 1600 })",
         withWidth(800)},
        {"keys of a newer version",
         R"({"height":1600,"mode":"fitWithin","neverUpscale":true,"percentage":50,"width":800,"future":1})",
         withWidth(800)},
        {"equal to the initial record", *ResizeParameters{}.encodedData(), ResizeParameters{}},
        {"damaged", "{not json", ResizeParameters{}},
        {"empty", "", ResizeParameters{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncProbe probe;
        probe.sync.setInstance(step(c.data));
        EXPECT_EQ(probe.sync.params(), c.shown);
        // The record must be shown even when it equals the initial one. How often is left open, so
        // only the last showing is compared.
        ASSERT_FALSE(probe.shown.empty());
        EXPECT_EQ(probe.shown.back(), c.shown);
        EXPECT_TRUE(probe.pushes.empty());
    }
}

TEST(ParameterSync, AnEditPushesItsCanonicalEncodingOnlyWhenItDiffers) {
    SyncProbe probe;
    probe.sync.setInstance(step("{not json"));
    // Unreadable data is replaced by the edited record, defaults included.
    probe.sync.edit([](ResizeParameters& p) { p.width = 1200; });
    ASSERT_EQ(probe.pushes.size(), 1u);
    EXPECT_EQ(probe.pushes[0], withWidth(1200).encodedData());
    EXPECT_EQ(probe.shown.back(), withWidth(1200));

    // The same value again changes nothing.
    probe.sync.edit([](ResizeParameters& p) { p.width = 1200; });
    EXPECT_EQ(probe.pushes.size(), 1u);

    // An edit back to what is stored byte for byte pushes nothing.
    SyncProbe stored;
    stored.sync.setInstance(step(*withWidth(800).encodedData()));
    stored.sync.edit([](ResizeParameters& p) { p.width = 900; });
    stored.sync.edit([](ResizeParameters& p) { p.width = 800; });
    // 900 differs from the stored 800 and is pushed. No echo came back, so 800 still counts as
    // stored, and returning to it adds no second push.
    ASSERT_EQ(stored.pushes.size(), 1u);
}

TEST(ParameterSync, NewDataOfTheSameStepAndAnotherStep) {
    SyncProbe probe;
    const QUuid id = QUuid::createUuid();
    probe.sync.setInstance(step(*withWidth(800).encodedData(), id));
    probe.sync.edit([](ResizeParameters& p) { p.height = 500; });
    ASSERT_EQ(probe.pushes.size(), 1u);

    // The pipeline stored the push: its echo decodes to the record on screen, nothing more happens.
    const std::size_t shownBefore = probe.shown.size();
    probe.sync.setInstance(step(probe.pushes[0], id));
    EXPECT_EQ(probe.sync.params().height, 500);
    EXPECT_EQ(probe.pushes.size(), 1u);

    // Undo restores the old data: the controls follow, nothing is pushed.
    probe.sync.setInstance(step(*withWidth(800).encodedData(), id));
    EXPECT_EQ(probe.sync.params(), withWidth(800));
    EXPECT_GT(probe.shown.size(), shownBefore);
    EXPECT_EQ(probe.shown.back(), withWidth(800));

    // Damaged new data of the same step keeps the record shown.
    probe.sync.setInstance(step("{", id));
    // For a step with a new id, unreadable data gives the defaults instead, as the "damaged" case
    // above shows.
    EXPECT_EQ(probe.sync.params(), withWidth(800));

    // Another step replaces the record outright.
    probe.sync.setInstance(step(*withWidth(64).encodedData()));
    EXPECT_EQ(probe.sync.params(), withWidth(64));
    // Still the one push from the height edit: none of the four setInstance calls after it added
    // another.
    EXPECT_EQ(probe.pushes.size(), 1u);
}

} // namespace
} // namespace quorvelle::ui
