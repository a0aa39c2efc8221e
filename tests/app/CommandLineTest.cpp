#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(CommandLine, ReadsOpensAndServiceRequests) {
    using Kind = LaunchRequest::Kind;
    struct Case {
        const char* name;
        QStringList arguments;
        LaunchRequest expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {Kind::open, {}}},
        {"absolute and relative",
         {"/data/a.jpg", "b/../c.png", "."},
         {Kind::open, {"/data/a.jpg", "/work/c.png", "/work"}}},
        {"service", {"--service", "x.pdf", "/y"}, {Kind::service, {"/work/x.pdf", "/y"}}},
        {"file URL", {"file:///data/with%20space.jpg"}, {Kind::open, {"/data/with space.jpg"}}},
        {"after --", {"--", "--service", "-odd.jpg"}, {Kind::open, {"/work/--service", "/work/-odd.jpg"}}},
        {"a lone dash is a file", {"-"}, {Kind::open, {"/work/-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseCommandLine(c.arguments, QStringLiteral("/work"));
        ASSERT_TRUE(parsed.has_value()) << parsed.error().toStdString();
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(CommandLine, RefusesUnknownOptionsAndRemoteURLs) {
    EXPECT_EQ(parseCommandLine({"--servce", "a.jpg"}, "/w").error(),
              QStringLiteral("Unknown option: --servce"));
    EXPECT_EQ(parseCommandLine({"https://example.com/a.jpg"}, "/w").error(),
              QStringLiteral("Only local files can be opened: https://example.com/a.jpg"));
}

TEST(CommandLine, HelpAndVersionEndTheLaunch) {
    EXPECT_EQ(commandLineAnswer({"a.jpg", "--help"})->kind, CommandLineAnswer::Kind::usage);
    EXPECT_EQ(commandLineAnswer({"--version"})->kind, CommandLineAnswer::Kind::version);
    EXPECT_FALSE(commandLineAnswer({"--", "--help"}).has_value());
    EXPECT_FALSE(commandLineAnswer({"a.jpg"}).has_value());
}

} // namespace
} // namespace quorvelle
