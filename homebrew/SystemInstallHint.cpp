/*
 * Turns missing tools into advice on getting them, suited to the distribution. The os-release IDs
 * select a package manager, whose table row gives the install command and a package name per tool.
 * A tool without a package gets its upstream download address instead.
 * missingSystemToolsSentence() builds on the single-tool hints, merging the packaged tools into
 * one command; without a known package manager it points to Homebrew.
 */
#include "homebrew/SystemInstallHint.h"

#include "execution/process/ToolCatalog.h"

#include <QLocale>
#include <QStringList>
#include <array>

namespace quorvelle {

namespace {

struct Packager {
    SystemPackager packager;
    const char* install; // the command up to the package names
    // Per ToolID, in declaration order; empty where the family's own repositories carry no package
    // that does the job (Debian's cjpeg is libjpeg-turbo, which reads neither JPEG nor PNG).
    std::array<const char*, allToolIDs.size()> packages;
};

// packagerRow() and packageOf() index by enum value without a check, so rows must follow the order
// of SystemPackager and names that of ToolID. A new tool needs its entry at the same position in
// every row.
constexpr std::array<Packager, 4> packagers{{
    {SystemPackager::apt,
     "sudo apt install",
     {"imagemagick", "libimage-exiftool-perl", "jpegoptim", "", "", "qpdf", "poppler-utils", "ffmpeg",
      "libjxl-tools", ""}},
    {SystemPackager::dnf,
     "sudo dnf install",
     {"ImageMagick", "perl-Image-ExifTool", "jpegoptim", "oxipng", "", "qpdf", "poppler-utils", "ffmpeg-free",
      "libjxl-utils", ""}},
    {SystemPackager::pacman,
     "sudo pacman -S",
     {"imagemagick", "perl-image-exiftool", "jpegoptim", "oxipng", "", "qpdf", "poppler", "ffmpeg", "libjxl",
      "gifski"}},
    {SystemPackager::zypper,
     "sudo zypper install",
     {"ImageMagick", "exiftool", "jpegoptim", "", "", "qpdf", "poppler-tools", "", "", ""}},
}};

std::optional<SystemPackager> packagerOfID(const QString& id) {
    if (id == QLatin1String("debian") || id == QLatin1String("ubuntu"))
        return SystemPackager::apt;
    if (id == QLatin1String("fedora") || id == QLatin1String("rhel") || id == QLatin1String("centos"))
        return SystemPackager::dnf;
    if (id == QLatin1String("arch"))
        return SystemPackager::pacman;
    // The prefix test covers IDs with a suffix, such as opensuse-leap.
    if (id == QLatin1String("suse") || id == QLatin1String("sles") ||
        id.startsWith(QLatin1String("opensuse")))
        return SystemPackager::zypper;
    return std::nullopt;
}

const Packager& packagerRow(SystemPackager packager) {
    return packagers[static_cast<std::size_t>(packager)];
}

QString packageOf(ToolID tool, SystemPackager packager) {
    return QString::fromLatin1(packagerRow(packager).packages[static_cast<std::size_t>(tool)]);
}

QString listOf(const QStringList& items) {
    return QLocale().createSeparatedList(items);
}

} // namespace

// The distribution's own ID wins over ID_LIKE, whose entries are tried in the order listed. An
// unknown ID with ID_LIKE "ubuntu debian" therefore gives apt at the first entry.
std::optional<SystemPackager> systemPackager(const OsRelease& os) {
    if (auto own = packagerOfID(os.id))
        return own;
    for (const QString& like : os.idLike)
        if (auto family = packagerOfID(like))
            return family;
    return std::nullopt;
}

QString SystemInstallHint::sentence() const {
    return hasCommand() ? QStringLiteral("Install it with ") + command
                        : QStringLiteral("Get it from ") + downloadURL;
}

// Fills either command or downloadURL, and sentence() relies on that to choose its wording.
SystemInstallHint systemInstallHint(ToolID tool, const OsRelease& os) {
    SystemInstallHint hint;
    hint.tool = tool;
    if (const auto packager = systemPackager(os)) {
        hint.package = packageOf(tool, *packager);
        if (!hint.package.isEmpty())
            hint.command = QString::fromLatin1(packagerRow(*packager).install) + u' ' + hint.package;
    }
    // Still empty for two reasons: no known package manager, or an empty package name in its row.
    if (hint.command.isEmpty())
        hint.downloadURL = definition(tool).upstreamURL;
    return hint;
}

// Names all the tools first, then says how to get them. With A packaged as qpdf and B not
// packaged, apt gives "A and B aren't installed. Get B from <address>; install A with sudo apt
// install qpdf".
QString missingSystemToolsSentence(const std::vector<ToolID>& tools, const OsRelease& os) {
    if (tools.empty())
        return {};
    QStringList names;
    for (ToolID tool : tools)
        names << definition(tool).displayName;
    const bool one = tools.size() == 1;
    const auto packager = systemPackager(os);
    if (!packager)
        return listOf(names) + (one ? QStringLiteral(" needs") : QStringLiteral(" need")) +
               QStringLiteral(" Homebrew, which wasn't found.");

    // Each tool lands either in downloads or in both packagedNames and packages.
    QStringList packagedNames, packages, downloads;
    for (ToolID tool : tools) {
        const SystemInstallHint hint = systemInstallHint(tool, os);
        if (hint.hasCommand()) {
            packagedNames << definition(tool).displayName;
            packages << hint.package;
        } else {
            downloads << definition(tool).displayName + QStringLiteral(" from ") + hint.downloadURL;
        }
    }
    const QString pronoun = one ? QStringLiteral("it") : QStringLiteral("them");
    QStringList ways;
    // A single tool was already named in the opening words, so "it" is enough; several downloads
    // each need their name beside their address.
    if (!downloads.isEmpty())
        ways << QStringLiteral("get ") +
                    (packages.isEmpty() && one
                         ? pronoun + QStringLiteral(" from ") + systemInstallHint(tools[0], os).downloadURL
                         : listOf(downloads));
    // The pronoun fits only when every tool is packaged. Beside downloads, "them" would wrongly
    // cover those too, so the packaged tools are named.
    if (!packages.isEmpty())
        ways << QStringLiteral("install ") + (downloads.isEmpty() ? pronoun : listOf(packagedNames)) +
                    QStringLiteral(" with ") + QString::fromLatin1(packagerRow(*packager).install) + u' ' +
                    packages.join(u' ');
    QString way = ways.join(QStringLiteral("; "));
    // Indexing is valid because tools isn't empty and each tool fills one of the groups, so at
    // least one way exists. Only the first way gets a capital; the second follows a semicolon.
    way[0] = way[0].toUpper();
    return listOf(names) +
           (one ? QStringLiteral(" isn't installed. ") : QStringLiteral(" aren't installed. ")) + way;
}

} // namespace quorvelle
