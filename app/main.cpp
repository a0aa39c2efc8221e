#include "app/CommandLine.h"
#include "app/PlatformFailure.h"
#include "app/QuitSignals.h"
#include "app/QuorvelleApp.h"
#include "app/SingleInstance.h"
#include "app/StartupThreads.h"
#include "core/services/TemporaryFolder.h"
#include "core/text/PathNames.h"
#include "ui/kit/AccessibleControls.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

using namespace quorvelle;

namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// argv's bytes as they are, so a file name that is not UTF-8 reaches the queue intact.
QStringList argumentTexts(int argc, char** argv) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << keyText(std::filesystem::path(argv[index]));
    return arguments;
}

// Whether Qt has a platform to open windows on: a display, or one named through Qt's own setting or
// its -platform option.
bool platformNamed(const QStringList& arguments) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return true;
    }
    return false;
}

QtMessageHandler qtHandler = nullptr;
PlatformFailure platformFailure;

// Qt aborts when no platform plugin can open the display it was given; while QApplication is made
// that ends the program with a sentence instead of an abort and a core dump.
void endWhenNoPlatformStarts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    platformFailure.note(message);
    if (type != QtFatalMsg) {
        qtHandler(type, context, message);
        return;
    }
    print(stderr, platformFailure.sentence());
    std::fflush(stderr);
    std::_Exit(2);
}

} // namespace

int main(int argc, char** argv) {
    fitThreadsToAddressSpace();
    // Answered before the GUI starts, so they work without a display.
    const QStringList givenArguments = argumentTexts(argc, argv);
    if (const std::optional<CommandLineAnswer> answer = commandLineAnswer(givenArguments)) {
        print(stdout, answer->kind == CommandLineAnswer::Kind::usage
                          ? usageText()
                          : QStringLiteral("Quorvelle %1\n").arg(QStringLiteral(QUORVELLE_VERSION)));
        return 0;
    }
    if (!platformNamed(givenArguments)) {
        print(stderr, QStringLiteral("quorvelle: there is no display to show Quorvelle on (neither DISPLAY "
                                     "nor WAYLAND_DISPLAY is set).\n"));
        return 2;
    }

    // Read before Qt takes them from the environment: a launch that hands its files over passes them
    // on, for the running program to end the launcher's startup notification with.
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    const QString activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");

    qtHandler = qInstallMessageHandler(endWhenNoPlatformStarts);
    QApplication application(argc, argv); // takes Qt's own options out of argv
    qInstallMessageHandler(qtHandler);
    if (startQtPoolThreads() == 0) {
        std::fputs(noThreadsSentence(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    QApplication::setApplicationName(QStringLiteral("Quorvelle"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVELLE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.harvik.quorvelle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/com.harvik.quorvelle.svg")));
    // Before a screen reader's first question: the application's interface is made once and kept.
    quorvelle::ui::installAccessibleInterfaces();

    const QStringList arguments = argumentTexts(argc, argv);
    const auto request = parseCommandLine(arguments, QDir::currentPath());
    if (!request) {
        print(stderr, request.error() + QStringLiteral("\n\n") + usageText());
        return 2;
    }

    // Once, before anything makes a folder or starts a tool; a TMPDIR passed over is logged here and
    // replaced, so that Qt's own temporary files (its runtime folder, when there is none) go there too.
    if (const TemporaryFolder temporary = TemporaryFolder::current(); temporary.usable && temporary.problem)
        qputenv("TMPDIR", QByteArray::fromStdString(temporary.path.native()));
    SingleInstance instance(SingleInstance::defaultSocketPath());
    LaunchRequest forwarded = *request;
    forwarded.startupId = startupId;
    forwarded.activationToken = activationToken;
    switch (instance.start(forwarded)) {
    case SingleInstance::Outcome::forwarded:
        return 0;
    case SingleInstance::Outcome::failed:
        print(stderr, instance.errorMessage() + QStringLiteral("\n"));
        return 1;
    case SingleInstance::Outcome::primary:
        break;
    }

    ui::SystemUiServices services;
    AppStateEnvironment environment = AppStateEnvironment::standard();
    environment.beep = [&services] { services.services().beep.beep(); };
    QuorvelleApp program(std::move(environment), services.services());
    instance.setTaker([&program](const LaunchRequest& later) { return program.delegate().handle(later); });
    program.start(*request);
    // A logout or a closed terminal ends the program as Stop and Quit does, without asking; nothing
    // waits for Homebrew then, so brew's process group ends with the program rather than outliving it.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &program,
                     [&program](int) { program.appState().endHomebrewAndQuit(); });
    return QApplication::exec();
}
