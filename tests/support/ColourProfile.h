#pragma once

#include <QByteArray>

namespace quorvelle::test {

// libvips' built-in sRGB ICC profile, for fixtures that must carry a real colour profile.
QByteArray srgbProfile();

} // namespace quorvelle::test
