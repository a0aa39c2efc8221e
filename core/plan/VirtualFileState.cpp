/*
 * Turns a queued file's name, kind and facts into the starting state of the simulation, and hashes
 * states. Each field's hash seeds the next, so the field order shapes the result, and the hashes
 * cover the same fields that the defaulted equality compares.
 */
#include "core/plan/VirtualFileState.h"

#include "core/files/InputFile.h"
#include "core/text/HashSupport.h"
#include "core/text/PathNames.h"

namespace quorvelle {

VirtualFileState VirtualFileState::initFromInputFile(const InputFile& input) {
    const FileFacts& facts = input.facts;
    VirtualFileState state;
    const QString name = input.namingName();
    state.stem = deletingPathExtension(name);
    state.fileExtension = pathExtension(name);
    state.format = input.fileKind.imageFormat();
    // Each of the three parts is set just for its own kind and stays absent otherwise. A password
    // state that is unknown counts as unlocked.
    if (input.fileKind.is<FileKind::PDF>())
        state.pdf = PDFState{facts.pageCount, facts.isPasswordProtected.value_or(false)};
    // The empty third member is the frame size, which no step has set yet. An unknown
    // videoSizeIsStored makes the size count as unpredictable.
    if (input.fileKind.is<FileKind::Video>())
        state.video =
            VideoState{facts.duration, facts.hasAudio, std::nullopt, facts.videoSizeIsStored.value_or(false)};
    if (input.fileKind.is<FileKind::Audio>())
        state.audio = AudioState{facts.duration};
    state.pixelSize = facts.pixelSize;
    state.hasAlpha = facts.hasAlpha;
    state.frameCount = facts.frameCount;
    state.exactByteCount = input.byteCount;
    // No tag, or a value below 2, counts as upright: 1 gives true, 6 (a quarter turn) gives false.
    state.orientationNormalized = !facts.orientation || *facts.orientation < 2;
    state.isLosslessSourceJPEGXL = state.format == ImageFormat::jxl && facts.isLosslessJPEGXL.value_or(false);
    return state;
}

QString VirtualFileState::fileName() const {
    // Without this case an empty extension would leave a trailing dot, and "notes" would become
    // "notes.".
    if (fileExtension.isEmpty())
        return stem;
    return stem + u'.' + fileExtension;
}

std::size_t qHash(const PDFState& s, std::size_t seed) {
    return qHashMulti(qHashOptional(s.pageCount, seed), s.isLocked);
}

std::size_t qHash(const VideoState& s, std::size_t seed) {
    seed = qHashOptional(s.duration, seed);
    seed = qHashOptional(s.hasAudio, seed);
    seed = qHashOptional(s.pixelSize, seed);
    return qHashMulti(seed, s.sizeIsPredictable);
}

std::size_t qHash(const AudioState& s, std::size_t seed) {
    return qHashOptional(s.duration, seed);
}

std::size_t qHash(const VirtualFileState& s, std::size_t seed) {
    seed = qHashMulti(seed, s.stem, s.fileExtension);
    seed = qHashOptional(s.format, seed);
    seed = qHashOptional(s.pdf, seed);
    seed = qHashOptional(s.video, seed);
    seed = qHashOptional(s.audio, seed);
    seed = qHashOptional(s.pixelSize, seed);
    seed = qHashOptional(s.hasAlpha, seed);
    seed = qHashOptional(s.frameCount, seed);
    seed = qHashOptional(s.exactByteCount, seed);
    return qHashMulti(seed, s.orientationNormalized, s.isLosslessSourceJPEGXL);
}

} // namespace quorvelle
