/*
 * Checks how pipelines, their steps and the output policy are written to and read from JSON, along
 * with filtering by the enabled flag, equality and hashing. Most decoding tests start from one
 * well-formed step, change a single key and decode it again, so a result can be put down to that
 * key. Reading is strict about known keys and lenient about extra ones, and a step that doesn't
 * decode makes its whole pipeline fail.
 */
#include "core/plan/Pipeline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Each call makes a fresh id, so two steps with the same arguments are still unequal. Tests that
// need equal steps copy one instead.
ActionInstance step(bool enabled, QByteArray data = R"({"a":1})") {
    return {QUuid::createUuid(), "com.harvik.quorvelle.action.resize", enabled, 1, std::move(data)};
}

QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// The parameter data is Base64 for the two bytes "{}". The id contains letters, which lets the
// lower-case test produce a text that really differs.
const char* const validStep =
    R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","definitionID":"x","isEnabled":true,
    "parameterVersion":1,"parameterData":"e30="})";

TEST(Pipeline, EnabledActionsKeepOrderAndDropDisabled) {
    const ActionInstance a = step(false), b = step(true), c = step(true), d = step(false);
    // Since ids are unique, comparing with {b, c} checks the order as well as the selection. The
    // extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((Pipeline{{a, b, c, d}}.enabledActions()), (std::vector<ActionInstance>{b, c}));
    EXPECT_TRUE(Pipeline{}.enabledActions().empty());
    EXPECT_TRUE((Pipeline{{a, d}}.enabledActions().empty()));
}

TEST(Pipeline, RoundTripsUnknownKindsAndWritesUpperCaseIds) {
    ActionInstance unknown = step(true);
    unknown.definitionID = "com.harvik.quorvelle.action.fromTheFuture";
    const Pipeline pipeline{{unknown, step(false, {})}};
    const QJsonObject json = pipeline.toJson();
    EXPECT_EQ(Pipeline::fromJson(json), pipeline);
    const QString id = json["actions"].toArray()[0].toObject()["id"].toString();
    EXPECT_EQ(id, id.toUpper());
    // A missing key would also read as an empty string here, but then the round trip above would
    // already have failed, because a step without parameterData doesn't decode.
    EXPECT_EQ(json["actions"].toArray()[1].toObject()["parameterData"].toString(), "");
}

TEST(Pipeline, LowerCaseIdReadsAsTheSameUuid) {
    QJsonObject object = parse(validStep);
    object["id"] = object["id"].toString().toLower();
    const auto action = ActionInstance::fromJson(object);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->toJson()["id"].toString(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

TEST(Pipeline, ExtraKeysAreIgnoredAndDroppedOnWrite) {
    QJsonObject object = parse(validStep);
    // Extra data in a step is tolerated on reading but doesn't survive a read and write cycle.
    object["extra"] = 5;
    const auto action = ActionInstance::fromJson(object);
    ASSERT_TRUE(action);
    EXPECT_FALSE(action->toJson().contains("extra"));
    EXPECT_EQ(action->parameterData, QByteArray("{}"));
}

struct StepCase {
    const char* name;
    const char* key;
    QJsonValue value; // undefined removes the key
};

class UndecodableStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(UndecodableStep, FailsTheStepAndTheWholePipeline) {
    QJsonObject object = parse(validStep);
    // Undefined and null are separate cases: one leaves the key out, the other stores it with a
    // null value. Neither may fall back to a default.
    if (GetParam().value.isUndefined())
        object.remove(GetParam().key);
    else
        object[GetParam().key] = GetParam().value;
    EXPECT_FALSE(ActionInstance::fromJson(object));
    // The valid step comes first, so this shows that decoding doesn't return the steps read before
    // the bad one.
    const QJsonObject pipeline{{"actions", QJsonArray{parse(validStep), object}}};
    EXPECT_FALSE(Pipeline::fromJson(pipeline));
}

INSTANTIATE_TEST_SUITE_P(
    Strictness, UndecodableStep,
    ::testing::Values(StepCase{"missingIsEnabled", "isEnabled", QJsonValue::Undefined},
                      StepCase{"nullIsEnabled", "isEnabled", QJsonValue::Null},
                      StepCase{"stringIsEnabled", "isEnabled", "true"},
                      StepCase{"bracedId", "id", "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"},
                      StepCase{"shortId", "id", "0A1B2C3D"},
                      StepCase{"latinLetterInId", "id", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4\u00AA"},
                      StepCase{"compactId", "id", "0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D"},
                      StepCase{"fractionalVersion", "parameterVersion", 1.5},
                      StepCase{"hugeVersion", "parameterVersion", 1e30},
                      StepCase{"stringVersion", "parameterVersion", "1"},
                      StepCase{"base64OutsideAlphabet", "parameterData", "e3*="},
                      StepCase{"base64Unpadded", "parameterData", "e30"},
                      StepCase{"base64UrlAlphabet", "parameterData", "-_8="},
                      StepCase{"base64LineBreak", "parameterData", "e30=\ne30="},
                      StepCase{"missingData", "parameterData", QJsonValue::Undefined},
                      StepCase{"numberDefinition", "definitionID", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pipeline, MissingOrMistypedActionsFails) {
    EXPECT_FALSE(Pipeline::fromJson(parse("{}")));
    EXPECT_FALSE(Pipeline::fromJson(parse(R"({"actions":{}})")));
    // An empty array is a valid pipeline, unlike a missing or mistyped one.
    EXPECT_EQ(Pipeline::fromJson(parse(R"({"actions":[]})")), Pipeline{});
}

TEST(ActionInstance, EqualityComparesEveryFieldAndEveryByte) {
    const ActionInstance a = step(true);
    ActionInstance sameButId = a;
    sameButId.id = QUuid::createUuid();
    EXPECT_NE(a, sameButId);
    ActionInstance oneByte = a;
    // Index 2 of {"a":1} is the letter a. Writing through the index detaches the shared bytes, so
    // the original keeps its value.
    oneByte.parameterData[2] = '!';
    EXPECT_NE(a, oneByte);
    ActionInstance copy = a;
    EXPECT_EQ(a, copy);
    EXPECT_EQ(qHash(a), qHash(copy));
}

TEST(OutputPolicy, DecodesOnlyAddNumberAndRoundTrips) {
    const auto policy = OutputPolicy::fromJson(
        parse(R"({"collisionBehavior":"addNumber","keepOriginals":false,"outputFolderName":"Done"})"));
    ASSERT_TRUE(policy);
    EXPECT_FALSE(policy->keepOriginals);
    EXPECT_EQ(policy->outputFolderName, "Done");
    EXPECT_EQ(OutputPolicy::fromJson(policy->toJson()), policy);
    EXPECT_FALSE(OutputPolicy::fromJson(
        parse(R"({"collisionBehavior":"replace","keepOriginals":false,"outputFolderName":"Done"})")));
    // The missing folder name isn't filled in with the default checked below; decoding fails
    // instead.
    EXPECT_FALSE(OutputPolicy::fromJson(parse(R"({"collisionBehavior":"addNumber","keepOriginals":false})")));
    EXPECT_EQ(OutputPolicy{}.outputFolderName, "Quorvelle Output");
}

} // namespace
} // namespace quorvelle
