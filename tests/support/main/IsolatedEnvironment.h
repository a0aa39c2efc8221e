#pragma once

#include <QTemporaryDir>

namespace quorvelle::test {

// Points HOME, the XDG folders and TMPDIR at folders of a fresh temporary root, so no test can touch
// the user's settings, Recipes, Trash or other runs' work folders. Invalid when the root could not
// be made.
QTemporaryDir isolateEnvironment();

} // namespace quorvelle::test
