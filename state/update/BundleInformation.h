#pragma once

#include <QString>
#include <QVariantMap>

namespace quorvelle {

// The application's information-property-list values ("CFBundleShortVersionString",
// "CFBundleVersion", "QuorvelleUpdateChannel" and the update feed's keys), as the build wrote them.
using BundleInformation = QVariantMap;

namespace BundleKeys {
inline const QString shortVersion = QStringLiteral("CFBundleShortVersionString");
inline const QString version = QStringLiteral("CFBundleVersion");
inline const QString updateChannel = QStringLiteral("QuorvelleUpdateChannel");
inline const QString updateFeedURL = QStringLiteral("QuorvelleUpdateFeedURL");
inline const QString updatePublicKey = QStringLiteral("QuorvelleUpdatePublicKey");
} // namespace BundleKeys

// This build's values; the update feed's keys are present only when the build was given them.
BundleInformation mainBundleInformation();

} // namespace quorvelle
