#pragma once

#include "core/steps/PDFToTextParameters.h"
#include "core/steps/RotatePagesParameters.h"
#include "ui/inspectors/ParameterSync.h"
#include "ui/inspectors/StepInspector.h"

class QLabel;

namespace quorvelle::ui {

template <typename E> class ChoiceRow;

// How far the rotate-pages step turns every page.
class RotatePagesInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RotatePagesInspector)

public:
    RotatePagesInspector(Push push, QWidget* parent = nullptr);
    void setInstance(const ActionInstance& instance) override;

private:
    ChoiceRow<PageRotation>* m_rotation;
    ParameterSync<RotatePagesParameters> m_sync;
};

// The compress-PDF step has nothing to set: a caption only, and its stored data is never read.
class CompressPDFInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompressPDFInspector)

public:
    explicit CompressPDFInspector(QWidget* parent = nullptr);
    void setInstance(const ActionInstance&) override {}
};

// The text layout the PDF-to-text step writes.
class PDFToTextInspector final : public StepInspector {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PDFToTextInspector)

public:
    PDFToTextInspector(Push push, QWidget* parent = nullptr);
    void setInstance(const ActionInstance& instance) override;

private:
    void display(const PDFToTextParameters& params);

    ChoiceRow<PDFTextLayout>* m_layout;
    QLabel* m_caption;
    ParameterSync<PDFToTextParameters> m_sync;
};

} // namespace quorvelle::ui
