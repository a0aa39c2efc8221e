#pragma once

#include "core/files/InputFile.h"

namespace quorvelle {

// Whether the source's path no longer leads to what the queued file was read from: another file
// (device and inode), another size or modification time, a file gone, or one come back. One statx;
// blocking.
bool isChangedOnDisk(const InputFile& file);

// The queued file read again from its path, keeping its id: its kind, size, identity and dates as
// they are now, waiting for its probe (FileStatus::probing) when it needs one. A file that is no
// longer there fails with the sentence that says so. Blocking.
InputFile readAgain(const InputFile& file);

// The row's sentence for a listed file that is no longer at its path.
QString movedOrDeletedSentence();

} // namespace quorvelle
