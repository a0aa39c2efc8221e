/*
 * Looks up two bundle keys and tests the stored type instead of converting it, so a number such as
 * 42 gives "?", not "42".
 */
#include "ui/windows/AppVersion.h"

namespace quorvelle::ui {
namespace {

QString textOrUnknown(const BundleInformation& bundle, const QString& key) {
    const QVariant value = bundle.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("?");
}

} // namespace

AppVersion AppVersion::of(const BundleInformation& bundle) {
    return {textOrUnknown(bundle, BundleKeys::shortVersion), textOrUnknown(bundle, BundleKeys::version)};
}

} // namespace quorvelle::ui
