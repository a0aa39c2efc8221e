/*
 * Turns the build's preprocessor definitions into the map of bundle values from which the
 * updater's configuration, version text and channel are read.
 */
#include "state/update/BundleInformation.h"

#include "state/update/BuildInformation.h"

namespace quorvelle {

BundleInformation mainBundleInformation() {
    BundleInformation information{
        {BundleKeys::shortVersion, QStringLiteral(QUORVELLE_BUNDLE_SHORT_VERSION)},
        {BundleKeys::version, QStringLiteral(QUORVELLE_BUNDLE_VERSION)},
        {BundleKeys::updateChannel, QStringLiteral(QUORVELLE_UPDATE_CHANNEL)},
    };
    // A blank definition leaves its key out, so readers see it as missing rather than as present
    // but blank.
    if (const QString feed = QStringLiteral(QUORVELLE_UPDATE_FEED_URL); !feed.isEmpty())
        information.insert(BundleKeys::updateFeedURL, feed);
    if (const QString key = QStringLiteral(QUORVELLE_UPDATE_PUBLIC_KEY); !key.isEmpty())
        information.insert(BundleKeys::updatePublicKey, key);
    return information;
}

} // namespace quorvelle
