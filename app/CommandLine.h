#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

namespace quorvelle {

// What one launch asks of the program: open files (from a file manager's Open With or the command
// line), or add them through the Services entry (`--service`).
struct LaunchRequest {
    enum class Kind { open, service };
    Kind kind = Kind::open;
    // Absolute and cleaned, in the order given, as key texts (core/text/PathNames.h) so that names
    // that are not UTF-8 survive.
    QStringList paths;
    // The launcher's startup notification (X11's DESKTOP_STARTUP_ID, Wayland's XDG_ACTIVATION_TOKEN),
    // so that the running program that takes a later launch's files ends it and raises its window.
    QString startupId = {};
    QString activationToken = {};

    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

struct CommandLineAnswer {
    enum class Kind { usage, version };
    Kind kind;
};

// `quorvelle [FILE…]`, `quorvelle --service FILE…`, `--help`, `--version`; "--" ends the options.
// Arguments are key texts of argv's bytes; relative paths are taken against the launching directory,
// file URLs as their paths. An unknown option or a URL of another scheme is an error sentence.
std::expected<LaunchRequest, QString> parseCommandLine(const QStringList& arguments,
                                                       const QString& workingDirectory);

// The options that print something and end the launch: `--help` and `--version`.
std::optional<CommandLineAnswer> commandLineAnswer(const QStringList& arguments);

QString usageText();

} // namespace quorvelle

Q_DECLARE_METATYPE(quorvelle::LaunchRequest)
