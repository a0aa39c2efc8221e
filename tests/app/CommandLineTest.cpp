/*
 * Checks the reading of the program's arguments in two ways. The parsing functions are called
 * directly with argument lists and a working folder, and their requests, answers or error
 * sentences are compared. The built program is then started as a separate process without a usable
 * display, and its exit code and both output streams are compared with what each launch should
 * give.
 */
#include "app/CommandLine.h"

#include "support/QtPrinters.h"

#include <QProcess>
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
    // Relative paths are resolved against /work and tidied: "b/../c.png" becomes "/work/c.png" and
    // "." becomes "/work". A file URL is decoded, so "%20" turns into a space. After "--" even
    // "--service" is a file name.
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
        // The error text is printed on failure; the value below may be read only after this has
        // passed.
        ASSERT_TRUE(parsed.has_value()) << parsed.error().toStdString();
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(CommandLine, RefusesUnknownOptionsAndRemoteURLs) {
    // A misspelt option is named in the error and not taken for a file.
    EXPECT_EQ(parseCommandLine({"--servce", "a.jpg"}, "/w").error(),
              QStringLiteral("Unknown option: --servce"));
    EXPECT_EQ(parseCommandLine({"https://example.com/a.jpg"}, "/w").error(),
              QStringLiteral("Only local files can be opened: https://example.com/a.jpg"));
}

TEST(CommandLine, HelpAndVersionEndTheLaunch) {
    // Help is found behind a file argument too, so its position does not matter.
    EXPECT_EQ(commandLineAnswer({"a.jpg", "--help"})->kind, CommandLineAnswer::Kind::usage);
    EXPECT_EQ(commandLineAnswer({"--version"})->kind, CommandLineAnswer::Kind::version);
    // After "--" the same word is a file name, and no answer means that the launch goes on.
    EXPECT_FALSE(commandLineAnswer({"--", "--help"}).has_value());
    EXPECT_FALSE(commandLineAnswer({"a.jpg"}).has_value());
}

// The real program with no display: help and version still print, a launch ends with a sentence and
// exit status 2 rather than Qt's abort, also when the display it is given cannot be opened.
TEST(CommandLine, TheProgramWithoutADisplayAnswersOrSaysSo) {
    struct Case {
        const char* name;
        QStringList arguments;
        QString display;
        // Help and version end with 0, a launch that cannot go on with 2.
        int exitCode;
        QString output;
        QString error;
    };
    const QString noDisplay = QStringLiteral("quorvelle: there is no display to show Quorvelle on (neither "
                                             "DISPLAY nor WAYLAND_DISPLAY is set).\n");
    const std::vector<Case> cases = {
        {"help", {"--help"}, {}, 0, usageText(), {}},
        {"version", {"--version"}, {}, 0, QStringLiteral("Quorvelle " QUORVELLE_VERSION "\n"), {}},
        {"a launch", {}, {}, 2, {}, noDisplay},
        {"a launch with files", {"a.jpg", "b.png"}, {}, 2, {}, noDisplay},
        // Qt's own option names a platform that needs no display: the launch goes on to the arguments.
        {"Qt's platform option",
         {"-platform", "offscreen", "--bogus"},
         {},
         2,
         {},
         QStringLiteral("Unknown option: --bogus\n\n") + usageText()},
        {"a display that is not there",
         {},
         ":987654",
         2,
         {},
         "quorvelle: the display could not be opened to show Quorvelle on.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Whatever display or platform the tests themselves run with would be inherited, so all
        // three variables are removed before a case sets its own.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (!c.display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), c.display);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORVELLE_PROGRAM), c.arguments);
        // A program that hangs fails here after 30 seconds.
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        const QString error = QString::fromUtf8(program.readAllStandardError());
        // An abort would count as a crash exit, so this is checked apart from the code.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << error.toStdString();
        EXPECT_EQ(program.exitCode(), c.exitCode) << error.toStdString();
        EXPECT_EQ(output, c.output);
        // Qt's own warnings about the display may come first; the program's sentence ends the output.
        if (c.error.isEmpty())
            EXPECT_EQ(error, QString());
        else
            EXPECT_TRUE(error.endsWith(c.error)) << error.toStdString();
    }
}

} // namespace
} // namespace quorvelle
