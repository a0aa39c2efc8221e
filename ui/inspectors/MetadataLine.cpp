/*
 * Shows one of two child widgets, a spinner with its text or a count, depending on whether the
 * metadata probe is running. Signals from the probe and from the tool state all lead to refresh,
 * which reads the current state again rather than relying on which signal came. The AppState is
 * kept by reference and has to outlive this widget.
 */
#include "ui/inspectors/MetadataLine.h"

#include "state/AppState.h"
#include "state/metadata/MetadataProbeState.h"
#include "state/tools/ToolState.h"
#include "ui/inspectors/InspectorRow.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {

namespace {

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(*label, TextStyle::caption, Tone::secondary);
    return label;
}

} // namespace

MetadataLine::MetadataLine(AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_probing(new QWidget(this)), m_count(captionLabel({}, this)) {
    setObjectName(QStringLiteral("stripMetadataLine"));
    setToolTip(tr("Orientation is handled automatically: when pixels haven't been normalized by an "
                  "earlier Resize or Convert, the orientation tag is kept so photos never appear "
                  "rotated. Available metadata varies by file and format."));

    m_probing->setObjectName(QStringLiteral("stripMetadataProbing"));
    auto* probing = new QHBoxLayout(m_probing);
    probing->setContentsMargins(0, 0, 0, 0);
    probing->setSpacing(6);
    probing->addWidget(new Spinner(Spinner::Size::mini, m_probing), 0, Qt::AlignVCenter);
    QLabel* probingText = captionLabel(tr("Inspecting metadata…"), m_probing);
    probingText->setObjectName(QStringLiteral("stripMetadataProbingText"));
    probing->addWidget(probingText, 0, Qt::AlignVCenter);
    probing->addStretch(1);

    m_count->setObjectName(QStringLiteral("stripMetadataCount"));
    m_count->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    // The 8 matches the spacing between label and controls in InspectorRow, so the text starts
    // where the controls do: at 82 pixels when the label column is 74 wide.
    layout->setContentsMargins(InspectorRow::labelWidth() + 8, 2, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_probing);
    layout->addWidget(m_count);

    const MetadataProbeState& probe = m_appState.metadataProbe();
    connect(&probe, &MetadataProbeState::isProbingChanged, this, &MetadataLine::refresh);
    connect(&probe, &MetadataProbeState::summariesChanged, this, &MetadataLine::refresh);
    connect(&m_appState.toolState(), &ToolState::statusesChanged, this, &MetadataLine::refresh);
    // The signals report only later changes, so the first state is set here; until then neither
    // child has been hidden in favour of the other.
    refresh();
}

QString MetadataLine::countText(int filesWithMetadata) {
    if (filesWithMetadata == 0)
        return tr("No removable metadata found");
    return filesWithMetadata == 1 ? QStringLiteral("Metadata found in 1 file")
                                  : QStringLiteral("Metadata found in %1 files").arg(filesWithMetadata);
}

QString MetadataLine::text() const {
    return isProbingShown() ? m_probing->findChild<QLabel*>()->text() : m_count->text();
}

bool MetadataLine::isProbingShown() const {
    // isHidden reflects what refresh last set on this child. isVisible would also be false
    // whenever a parent isn't on screen.
    return !m_probing->isHidden();
}

void MetadataLine::refresh() {
    setVisible(m_appState.toolState().executableURL(ToolID::exifTool).has_value());
    const MetadataProbeState& probe = m_appState.metadataProbe();
    const bool probing = probe.isProbing();
    m_probing->setVisible(probing);
    m_count->setVisible(!probing);
    // While a probe runs the count keeps its earlier text, out of sight, and is replaced when
    // refresh next finds the probe idle.
    if (!probing)
        m_count->setText(countText(probe.filesWithMetadataCount()));
}

} // namespace quorvelle::ui
