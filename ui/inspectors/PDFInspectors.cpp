/*
 * Builds the settings panels of three PDF steps. In the two that have settings, a menu choice goes
 * through m_sync.edit, which updates the record, shows it again and pushes the new encoding. A
 * stored step enters through setInstance and ends in the same show function, but pushes nothing.
 * The compress panel holds just a caption and has no sync.
 */
#include "ui/inspectors/PDFInspectors.h"

#include "ui/inspectors/Caption.h"
#include "ui/inspectors/ChoiceRow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

// Constructing the layout with the inspector installs it there, and a widget takes one layout
// only, so call this once per inspector.
QVBoxLayout* inspectorStack(QWidget* inspector) {
    auto* layout = new QVBoxLayout(inspector);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    return layout;
}

} // namespace

RotatePagesInspector::RotatePagesInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_rotation(
          new ChoiceRow<PageRotation>(tr("Rotate"), tr("Rotate"), namedChoices(allPageRotations), this))
    , m_sync(RotatePagesParameters{}, std::move(push),
             [this](const RotatePagesParameters& params) { m_rotation->setChoice(params.rotation); }) {
    setObjectName(QStringLiteral("rotatePagesInspector"));
    m_rotation->setObjectName(QStringLiteral("pageRotation"));
    QVBoxLayout* layout = inspectorStack(this);
    layout->addWidget(m_rotation);
    QLabel* caption = makeCaption(tr("Every page turns."), true, this);
    caption->setToolTip(
        tr("Every page in the PDF turns by this amount, on top of any rotation it already has. Page "
           "content is not re-encoded."));
    layout->addWidget(caption);
    // Choosing the rotation the record already has ends inside edit, with nothing shown or pushed.
    m_rotation->onChosen(this, [this](PageRotation rotation) {
        m_sync.edit([rotation](RotatePagesParameters& p) { p.rotation = rotation; });
    });
    // ParameterSync does not call its show function on construction, so the default record is
    // shown by hand. This pushes nothing.
    m_rotation->setChoice(m_sync.params().rotation);
}

void RotatePagesInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

CompressPDFInspector::CompressPDFInspector(QWidget* parent) : StepInspector(parent) {
    setObjectName(QStringLiteral("compressPDFInspector"));
    QLabel* caption = makeCaption(tr("Lossless. Pages look exactly the same."), false, this);
    caption->setToolTip(
        tr("Lossless: qpdf repacks the PDF's internal data. Text, images, and fonts are not "
           "re-encoded, so how much smaller a file gets depends on how it was made. The PDF is "
           "rewritten, which removes fast web view and invalidates digital signatures."));
    inspectorStack(this)->addWidget(caption);
}

PDFToTextInspector::PDFToTextInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_layout(
          new ChoiceRow<PDFTextLayout>(tr("Layout"), tr("Layout"), namedChoices(allPDFTextLayouts), this))
    , m_caption(makeCaption(tr("Writes a .txt file. No OCR."), true, this))
    , m_sync(PDFToTextParameters{}, std::move(push),
             [this](const PDFToTextParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("pdfToTextInspector"));
    m_layout->setObjectName(QStringLiteral("textLayout"));
    QVBoxLayout* layout = inspectorStack(this);
    layout->addWidget(m_layout);
    layout->addWidget(m_caption);
    m_layout->onChosen(this, [this](PDFTextLayout chosen) {
        m_sync.edit([chosen](PDFToTextParameters& p) { p.layout = chosen; });
    });
    // Also gives the caption its first tooltip, which the constructor has not set before this.
    display(m_sync.params());
}

void PDFToTextInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

// Runs at construction, on loads and after edits. The tooltip depends on the layout, so it is
// rebuilt each time: the text for the chosen layout first, then the ending both share. A layout
// other than readingOrder gets the Keep Layout text.
void PDFToTextInspector::display(const PDFToTextParameters& params) {
    m_layout->setChoice(params.layout);
    const QString ending =
        tr(" The output is a plain text file, so PDF steps after this one skip it. A PDF of "
           "scanned pages has no text to save.");
    m_caption->setToolTip(
        (params.layout == PDFTextLayout::readingOrder
             ? tr("Reading Order: text comes out as flowing lines, best for articles and letters.")
             : tr("Keep Layout: spaces keep columns and tables lined up the way they sit on the page.")) +
        ending);
}

} // namespace quorvelle::ui
