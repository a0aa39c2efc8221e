#pragma once

#include <QByteArray>

namespace quorvelle::test {

// libvips' built-in ICC profiles, for fixtures that must carry a real colour profile.
QByteArray srgbProfile();
QByteArray displayP3Profile(); // the wide-gamut profile of many phone photos

} // namespace quorvelle::test
